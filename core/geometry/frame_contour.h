#pragma once
#include <cstdint>

#include "core/geometry/stroke.h"

// A frame around a width x height drawable as 12 control points (24
// doubles): each corner three times, top-left, top-right, bottom-right,
// bottom-left, so the sides are straight.
StrokePoints frame_contour(uint32_t width, uint32_t height);

#pragma once
// Host side of the edge map: the drawable's pixels as intensities.

#include <libgimp/gimp.h>

#include <optional>

#include "core/image/grid.h"

// Flattens a layer with alpha first (in the image itself), then reads every
// pixel's mean channel byte, truncated. The handle given still records the
// bytes per pixel with alpha, so after flattening the pixels are read through
// a fresh handle. No grid for an indexed drawable, and nothing allocated.
std::optional<IntGrid> read_intensity(GimpDrawable* drawable);

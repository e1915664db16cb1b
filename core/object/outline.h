#pragma once
// Between coverage masks and polygons: tracing a mask into rings and filling
// rings back into a mask. Orientation as in object_select.h.

#include <cstdint>

#include "core/object/object_select.h"

namespace vilo::object {

// Shoelace sum of the ring as given: negative for outer rings, positive for
// holes.
double ring_area(const Ring& ring);

// Every part and every hole of the region value >= 128, as rings through the
// level 127.5 between pixel centres (linear interpolation, so antialiased
// masks give sub-pixel rings; a hard mask gives its pixel edges with the
// corners cut). Pixels outside the mask count as 0. Diagonal touches join
// (two inside pixels meeting at a corner are one part when the corner's mean
// is inside). A hard mask's corner means 127.5, on the level: split_ties
// parts them (parts 4-connected), join_ties joins them (parts 8-connected,
// holes 4-connected, as clean_mask counts them). Points on straight runs are
// dropped.
enum class Diagonals { split_ties, join_ties };
ObjectOutline trace_mask(const ByteMask& mask, Diagonals diagonals = Diagonals::split_ties);

// Antialiased fill of the rings (non-zero winding with the orientation above,
// so holes cut out): each value is the area of the pixel covered, exact across
// a row and sampled on 16 lines down it.
ByteMask rasterise_outline(const ObjectOutline& outline, int32_t width, int32_t height);

// Hard fill at pixel centres, keeping only where the rings wind positively
// (counter-clockwise on screen): a loop that a moving contour twisted inside
// out drops away. 1 inside, 0 outside.
std::vector<uint8_t> fill_positive(const std::vector<Ring>& rings, int32_t width, int32_t height);

}  // namespace vilo::object

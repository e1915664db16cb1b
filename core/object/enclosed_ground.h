#pragma once
// Pieces of a decision that its own terms put on the ground side and that
// the object encloses: where a ring or a hollow frame holds the ground of
// its hole. The contour stage fills every hole, so the cut's rounds start
// with the hole inside, learn the inside from it and read it as neither
// side; such a piece is where a hole may have been learned shut.

#include <cstdint>
#include <vector>

#include "core/object/plane.h"

namespace vilo::object {

// Per pixel, 1 in a piece: 4-connected pixels of `mask` (1 object) whose
// `unary` is below 0 and whose `hint` is 0, none of them beside a pixel
// outside the mask or at the copy's edge, at least `least` of them.
std::vector<uint8_t> enclosed_ground(const std::vector<uint8_t>& mask, const Plane& unary,
                                     const std::vector<int8_t>& hint, int32_t width, int32_t height,
                                     int64_t least);

}  // namespace vilo::object

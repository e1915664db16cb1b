#pragma once
// Topology clean-up on 0/1 masks: drop specks, fill pin-holes.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vilo::object {

// Removes parts (8-connected) smaller than min_part pixels and fills holes
// (4-connected background not reaching the border) smaller than max_hole
// pixels. Returns the remaining area.
int64_t clean_mask(std::vector<uint8_t>& mask, int32_t width, int32_t height, int64_t min_part,
                   int64_t max_hole);

// The pixels of the largest part (8-connected, as clean_mask counts parts)
// of a 0/1 mask; 0 when it has none.
int64_t largest_part(const std::vector<uint8_t>& mask, int32_t width, int32_t height);

}  // namespace vilo::object

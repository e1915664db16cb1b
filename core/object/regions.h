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

// The parts of a start (8-connected, as clean_mask counts parts) and, for
// every pixel, the part nearest to it (in 8-neighbour steps; the first found
// where two are as near).
struct StartParts {
  std::vector<int32_t> nearest;  // per pixel: index into area
  std::vector<int64_t> area;     // per part: its pixels
  int64_t area_at(size_t i) const { return area[nearest[i]]; }
};
StartParts start_parts(const std::vector<uint8_t>& start, int32_t width, int32_t height);

// Puts back, as drawn, every part of the start with no pixel of `mask`
// nearer to it than to another part.
void restore_lost_parts(std::vector<uint8_t>& mask, const std::vector<uint8_t>& start,
                        const StartParts& parts);

}  // namespace vilo::object

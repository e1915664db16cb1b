#pragma once
// Topology clean-up on 0/1 masks: drop specks, fill pin-holes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vilo::object {

// Removes parts (8-connected) smaller than min_part pixels and fills holes
// (4-connected background not reaching the border) smaller than max_hole
// pixels. Returns the remaining area.
int64_t clean_mask(std::vector<uint8_t>& mask, int32_t width, int32_t height, int64_t min_part,
                   int64_t max_hole);

// The parts of a start (8-connected, as clean_mask counts parts) and, for
// every pixel, the part nearest to it (in 8-neighbour steps; the first found
// where two are as near). Specks and pin-holes are measured by that part: a
// start of many parts outlines many objects, and a small object inside a
// small part is no speck beside a large part elsewhere.
struct StartParts {
  std::vector<int32_t> nearest;  // per pixel: index into area
  std::vector<int64_t> area;     // per part: its pixels
  int64_t area_at(size_t i) const { return area[nearest[i]]; }
};
StartParts start_parts(const std::vector<uint8_t>& start, int32_t width, int32_t height);

// As start_parts, for a start whose pixels each name the part drawn they
// belong to (-1 outside the start, see drawn_cells.h): a part is the
// 8-connected pixels of one name, so parts drawn apart stay apart where
// they touch on a coarse copy. All of one name, the same as start_parts.
StartParts start_parts(const std::vector<int32_t>& drawn, int32_t width, int32_t height);

// Puts back, as drawn, every part of the start with no pixel of `mask`
// nearer to it than to another part.
void restore_lost_parts(std::vector<uint8_t>& mask, const std::vector<uint8_t>& start,
                        const StartParts& parts);

// Specks are parts under 1/500 of the start part they are measured by,
// pin-holes holes under 1/2000 of it; never under 9 pixels either way.
inline int64_t least_part(int64_t part_area) { return std::max<int64_t>(9, part_area / 500); }
inline int64_t least_hole(int64_t part_area) { return std::max<int64_t>(9, part_area / 2000); }

// clean_mask with each part and pin-hole measured by the start part nearest
// to it (by the largest of them where it is near to several); every hole is
// filled when all_holes.
int64_t clean_mask(std::vector<uint8_t>& mask, int32_t width, int32_t height, const StartParts& by,
                   bool all_holes);

}  // namespace vilo::object

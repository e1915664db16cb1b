#pragma once
// Whether a selection holds a pixel, as both hosts decide it for a snake
// result: one pixel selected at least half, where GIMP draws its outline.
// An outline that encloses no pixel still leaves a faint antialiased sliver
// along it; that selects nothing a user can see, so it counts as empty.

#include <algorithm>
#include <cstddef>
#include <cstdint>

// `values` are the mask's own linear values at 8 bits ("Y u8").
inline bool mask_selects_a_pixel(const uint8_t* values, size_t count) {
  return std::any_of(values, values + count, [](uint8_t v) { return v >= 128; });
}

/*
 * Both functions line up a crop-sized mask with a larger one by adding the crop's corner to each
 * coordinate; neither clips, so the crop must lie wholly inside the larger mask.
 */
#include "core/object/merged_parts.h"

#include <algorithm>

namespace vilo::object {

bool paste_max(ByteMask& into, const ByteMask& piece, Rect at) {
  bool both = false;
  for (int32_t y = 0; y < at.height; ++y)
    for (int32_t x = 0; x < at.width; ++x) {
      uint8_t& to = into.values[static_cast<size_t>(at.y + y) * into.width + at.x + x];
      const uint8_t v = piece.values[static_cast<size_t>(y) * at.width + x];
      // Tested before the max overwrites the old value; anything above 0 counts, so 1 over 1 is an
      // overlap.
      both = both || (to > 0 && v > 0);
      to = std::max(to, v);
    }
  return both;
}

ByteMask apart_from(const ByteMask& piece, const ByteMask& drawn, const ByteMask& result, Rect at) {
  const int32_t w = at.width, h = at.height;
  ByteMask out{w, h, std::vector<uint8_t>(piece.values.size(), 0)};
  for (size_t i = 0; i < piece.values.size(); ++i) out.values[i] = piece.values[i] >= 128 ? 255 : 0;
  const auto covered = [&](int32_t x, int32_t y) {
    return result.values[static_cast<size_t>(at.y + y) * result.width + at.x + x] >= 128;
  };
  // Each piece walked from its first pixel, dropped whole when it leaves
  // the drawn part or overlaps or touches the result; 1 marks a piece
  // kept, 2 one dropped.
  std::vector<size_t> queue;
  for (size_t s = 0; s < out.values.size(); ++s) {
    if (out.values[s] != 255) continue;
    queue.assign(1, s);
    out.values[s] = 1;
    bool meets = false;
    // The walk goes on after meets turns true: stopped early, the unvisited rest would start a
    // piece of its own and could be kept.
    for (size_t k = 0; k < queue.size(); ++k) {
      const int32_t x = static_cast<int32_t>(queue[k] % w), y = static_cast<int32_t>(queue[k] / w);
      meets = meets || drawn.values[queue[k]] < 128;
      for (int32_t v = std::max(0, y - 1); v <= std::min(h - 1, y + 1); ++v)
        for (int32_t u = std::max(0, x - 1); u <= std::min(w - 1, x + 1); ++u) {
          const size_t j = static_cast<size_t>(v) * w + u;
          // Asked before the skip below, so ground neighbours count too: a result pixel diagonally
          // beside the piece drops it.
          meets = meets || covered(u, v);
          if (out.values[j] != 255) continue;
          out.values[j] = 1;
          queue.push_back(j);
        }
    }
    // The verdict holds only once the walk ends, so the whole piece is marked again.
    for (size_t j : queue) out.values[j] = meets ? 2 : 1;
  }
  for (uint8_t& v : out.values) v = v == 1 ? 255 : 0;
  return out;
}

}  // namespace vilo::object

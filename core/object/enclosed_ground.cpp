/*
 * Flood-fills 4-connected pieces of unhinted mask pixels whose unary is negative, and marks those
 * of at least `least` pixels that touch neither the image edge nor a pixel outside the mask.
 * Touching is judged over the four side neighbours, so a diagonal gap does not open a piece.
 */
#include "core/object/enclosed_ground.h"

namespace vilo::object {

std::vector<uint8_t> enclosed_ground(const std::vector<uint8_t>& mask, const Plane& unary,
                                     const std::vector<int8_t>& hint, int32_t width, int32_t height,
                                     int64_t least) {
  const size_t n = static_cast<size_t>(width) * height;
  auto leaning = [&](size_t i) { return mask[i] && unary.v[i] < 0 && hint[i] == 0; };
  std::vector<uint8_t> out(n, 0), seen(n, 0);
  std::vector<size_t> stack, piece;
  for (size_t s = 0; s < n; ++s) {
    if (seen[s] || !leaning(s)) continue;
    piece.clear();
    stack.assign(1, s);
    seen[s] = 1;
    bool enclosed = true;
    while (!stack.empty()) {
      const size_t i = stack.back();
      stack.pop_back();
      piece.push_back(i);
      const int32_t x = static_cast<int32_t>(i % width), y = static_cast<int32_t>(i / width);
      const int32_t nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
      for (int k = 0; k < 4; ++k) {
        if (nx[k] < 0 || ny[k] < 0 || nx[k] >= width || ny[k] >= height) {
          // The walk goes on once the piece is open: pixels left unseen would start a later piece
          // that could pass as enclosed.
          enclosed = false;
          continue;
        }
        const size_t j = static_cast<size_t>(ny[k]) * width + nx[k];
        if (!mask[j]) enclosed = false;
        // Marked when pushed, so a pixel enters the piece once and its size is a true area.
        if (!seen[j] && leaning(j)) seen[j] = 1, stack.push_back(j);
      }
    }
    if (enclosed && static_cast<int64_t>(piece.size()) >= least)
      for (size_t i : piece) out[i] = 1;
  }
  return out;
}

}  // namespace vilo::object

#include "core/object/empty_parts.h"

#include <algorithm>
#include <cmath>

namespace vilo::object {
namespace {

// A part's working pixels' box, widened by a margin, in drawable pixels.
struct Box {
  int32_t x0, y0, x1, y1;  // x1, y1 past the end
};

std::vector<Box> part_boxes(const Work& wk, const StartParts& parts,
                            const std::vector<uint8_t>& start, int32_t margin, int32_t W,
                            int32_t H) {
  std::vector<Box> b(parts.area.size(), Box{wk.w, wk.h, -1, -1});
  for (int32_t y = 0; y < wk.h; ++y)
    for (int32_t x = 0; x < wk.w; ++x) {
      const size_t i = static_cast<size_t>(y) * wk.w + x;
      if (!start[i]) continue;
      Box& p = b[parts.nearest[i]];
      p.x0 = std::min(p.x0, x), p.y0 = std::min(p.y0, y);
      p.x1 = std::max(p.x1, x), p.y1 = std::max(p.y1, y);
    }
  for (Box& p : b) {
    if (p.x1 < 0) {  // a part with no pixel of its own: nothing to look at
      p = Box{0, 0, 0, 0};
      continue;
    }
    p.x0 = std::max(0, wk.crop.x + static_cast<int32_t>(std::floor((p.x0 - margin) / wk.sx)));
    p.y0 = std::max(0, wk.crop.y + static_cast<int32_t>(std::floor((p.y0 - margin) / wk.sy)));
    p.x1 = std::min(W, wk.crop.x + static_cast<int32_t>(std::ceil((p.x1 + 1 + margin) / wk.sx)));
    p.y1 = std::min(H, wk.crop.y + static_cast<int32_t>(std::ceil((p.y1 + 1 + margin) / wk.sy)));
  }
  return b;
}

// The part nearest to drawable pixel (x, y)'s working pixel.
int32_t part_at(const Work& wk, const StartParts& parts, int32_t x, int32_t y) {
  const int32_t u =
      std::clamp(static_cast<int32_t>(std::floor((x - wk.crop.x + 0.5) * wk.sx)), 0, wk.w - 1);
  const int32_t v =
      std::clamp(static_cast<int32_t>(std::floor((y - wk.crop.y + 0.5) * wk.sy)), 0, wk.h - 1);
  return parts.nearest[static_cast<size_t>(v) * wk.w + u];
}

}  // namespace

std::vector<uint8_t> empty_parts(const ByteMask& result, const std::vector<Ring>& rings,
                                 const Work& wk, const StartParts& parts,
                                 const std::vector<uint8_t>& start, int32_t margin) {
  const int32_t W = result.width, H = result.height;
  std::vector<uint8_t> empty(parts.area.size(), 1);
  // A ring's points lie between pixel centres, next to a pixel of the part
  // they are traced from: a cheap look that settles the parts found.
  for (const Ring& r : rings)
    for (const Point& q : r.points)
      empty[part_at(wk, parts, static_cast<int32_t>(std::floor(q.x)),
                    static_cast<int32_t>(std::floor(q.y)))] = 0;
  const std::vector<Box> boxes = part_boxes(wk, parts, start, margin, W, H);
  for (size_t p = 0; p < boxes.size(); ++p)
    for (int32_t y = boxes[p].y0; y < boxes[p].y1 && empty[p]; ++y)
      for (int32_t x = boxes[p].x0; x < boxes[p].x1; ++x)
        if (result.values[static_cast<size_t>(y) * W + x] >= 128 &&
            part_at(wk, parts, x, y) == static_cast<int32_t>(p)) {
          empty[p] = 0;
          break;
        }
  return empty;
}

ByteMask drawn_parts(const ByteMask& drawn, const std::vector<Hint>* hints, const Work& wk,
                     const StartParts& parts, const std::vector<uint8_t>& start,
                     const std::vector<uint8_t>& which, int32_t margin) {
  const int32_t W = drawn.width, H = drawn.height;
  ByteMask out{W, H, std::vector<uint8_t>(drawn.values.size(), 0)};
  const std::vector<Box> boxes = part_boxes(wk, parts, start, margin, W, H);
  for (size_t p = 0; p < boxes.size(); ++p) {
    if (!which[p]) continue;
    for (int32_t y = boxes[p].y0; y < boxes[p].y1; ++y)
      for (int32_t x = boxes[p].x0; x < boxes[p].x1; ++x) {
        const size_t i = static_cast<size_t>(y) * W + x;
        if (drawn.values[i] >= 128 && !(hints && (*hints)[i] == Hint::background) &&
            part_at(wk, parts, x, y) == static_cast<int32_t>(p))
          out.values[i] = 255;
      }
  }
  return out;
}

}  // namespace vilo::object

#include "core/object/empty_parts.h"

#include <algorithm>
#include <cmath>

namespace vilo::object {
namespace {

// The part nearest to drawable pixel (x, y)'s working pixel.
int32_t part_at(const Work& wk, const StartParts& parts, int32_t x, int32_t y) {
  const int32_t u =
      std::clamp(static_cast<int32_t>(std::floor((x - wk.crop.x + 0.5) * wk.sx)), 0, wk.w - 1);
  const int32_t v =
      std::clamp(static_cast<int32_t>(std::floor((y - wk.crop.y + 0.5) * wk.sy)), 0, wk.h - 1);
  return parts.nearest[static_cast<size_t>(v) * wk.w + u];
}

}  // namespace

std::vector<Rect> part_boxes(const Work& wk, const StartParts& parts,
                             const std::vector<uint8_t>& start, int32_t margin, int32_t W,
                             int32_t H) {
  struct Cells {
    int32_t x0, y0, x1, y1;
  };
  std::vector<Cells> b(parts.area.size(), Cells{wk.w, wk.h, -1, -1});
  for (int32_t y = 0; y < wk.h; ++y)
    for (int32_t x = 0; x < wk.w; ++x) {
      const size_t i = static_cast<size_t>(y) * wk.w + x;
      if (!start[i]) continue;
      Cells& p = b[parts.nearest[i]];
      p.x0 = std::min(p.x0, x), p.y0 = std::min(p.y0, y);
      p.x1 = std::max(p.x1, x), p.y1 = std::max(p.y1, y);
    }
  std::vector<Rect> out(b.size());
  for (size_t k = 0; k < b.size(); ++k) {
    const Cells& p = b[k];
    if (p.x1 < 0) continue;  // a part with no pixel of its own: nothing to look at
    const int32_t x0 =
        std::max(0, wk.crop.x + static_cast<int32_t>(std::floor((p.x0 - margin) / wk.sx)));
    const int32_t y0 =
        std::max(0, wk.crop.y + static_cast<int32_t>(std::floor((p.y0 - margin) / wk.sy)));
    const int32_t x1 =
        std::min(W, wk.crop.x + static_cast<int32_t>(std::ceil((p.x1 + 1 + margin) / wk.sx)));
    const int32_t y1 =
        std::min(H, wk.crop.y + static_cast<int32_t>(std::ceil((p.y1 + 1 + margin) / wk.sy)));
    out[k] = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  }
  return out;
}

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
  const std::vector<Rect> boxes = part_boxes(wk, parts, start, margin, W, H);
  for (size_t p = 0; p < boxes.size(); ++p)
    for (int32_t y = boxes[p].y; y < boxes[p].y + boxes[p].height && empty[p]; ++y)
      for (int32_t x = boxes[p].x; x < boxes[p].x + boxes[p].width; ++x)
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
  const std::vector<Rect> boxes = part_boxes(wk, parts, start, margin, W, H);
  for (size_t p = 0; p < boxes.size(); ++p) {
    if (!which[p]) continue;
    for (int32_t y = boxes[p].y; y < boxes[p].y + boxes[p].height; ++y)
      for (int32_t x = boxes[p].x; x < boxes[p].x + boxes[p].width; ++x) {
        const size_t i = static_cast<size_t>(y) * W + x;
        if (drawn.values[i] >= 128 && !(hints && (*hints)[i] == Hint::background) &&
            part_at(wk, parts, x, y) == static_cast<int32_t>(p))
          out.values[i] = 255;
      }
  }
  return out;
}

ByteMask drawn_part(const ByteMask& drawn, const Work& wk, const StartParts& parts, int32_t part,
                    Rect crop) {
  ByteMask out{crop.width, crop.height,
               std::vector<uint8_t>(static_cast<size_t>(crop.width) * crop.height, 0)};
  for (int32_t y = 0; y < crop.height; ++y)
    for (int32_t x = 0; x < crop.width; ++x)
      if (drawn.values[static_cast<size_t>(crop.y + y) * drawn.width + crop.x + x] >= 128 &&
          part_at(wk, parts, crop.x + x, crop.y + y) == part)
        out.values[static_cast<size_t>(y) * crop.width + x] = 255;
  return out;
}

}  // namespace vilo::object

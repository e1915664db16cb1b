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

std::vector<uint8_t> empty_parts(const ByteMask& result, const ByteMask& drawn, const Work& wk,
                                 const StartParts& parts, const std::vector<uint8_t>& start,
                                 int32_t margin) {
  const int32_t W = result.width, H = result.height;
  const auto at = [W](int32_t x, int32_t y) { return static_cast<size_t>(y) * W + x; };
  std::vector<uint8_t> empty(parts.area.size(), 1);
  // What the result covers of a part's drawn pixels (which lie within a
  // working pixel of its own) is the part's.
  const std::vector<Rect> own = part_boxes(wk, parts, start, 1, W, H);
  for (size_t p = 0; p < own.size(); ++p)
    for (int32_t y = own[p].y; y < own[p].y + own[p].height && empty[p]; ++y)
      for (int32_t x = own[p].x; x < own[p].x + own[p].width; ++x)
        if (result.values[at(x, y)] >= 128 && drawn.values[at(x, y)] >= 128 &&
            part_at(wk, parts, x, y) == static_cast<int32_t>(p)) {
          empty[p] = 0;
          break;
        }
  // Near a part and nearest to it, a piece of the result that covers no
  // drawn pixel is the part's too; one joined to drawn pixels is the
  // object of the part it covers, which reaches past the middle between the
  // two by as much as the reach. Per pixel of the pieces looked at: 1 joined
  // to drawn pixels, 2 not, 3 being looked at. A look stops at the first
  // drawn pixel (a large object is not walked whole), so a piece joined to
  // drawn pixels may be marked only in part; one not is marked whole.
  std::vector<uint8_t> piece;
  std::vector<size_t> queue;
  const auto joined = [&](int32_t x0, int32_t y0) {
    if (piece.empty()) piece.assign(result.values.size(), 0);
    if (piece[at(x0, y0)]) return piece[at(x0, y0)] == 1;
    queue.assign(1, at(x0, y0));
    piece[queue[0]] = 3;
    bool to_drawn = false;
    for (size_t k = 0; k < queue.size() && !to_drawn; ++k) {
      const int32_t x = static_cast<int32_t>(queue[k] % W), y = static_cast<int32_t>(queue[k] / W);
      to_drawn = drawn.values[queue[k]] >= 128;
      for (int32_t v = std::max(0, y - 1); v <= std::min(H - 1, y + 1); ++v)
        for (int32_t u = std::max(0, x - 1); u <= std::min(W - 1, x + 1); ++u) {
          const size_t j = at(u, v);
          if (result.values[j] < 128 || piece[j] == 3) continue;
          to_drawn = to_drawn || piece[j] == 1;  // met a piece found joined before
          if (piece[j]) continue;
          piece[j] = 3;
          queue.push_back(j);
        }
    }
    for (size_t j : queue) piece[j] = to_drawn ? 1 : 2;
    return to_drawn;
  };
  const std::vector<Rect> near = part_boxes(wk, parts, start, margin, W, H);
  for (size_t p = 0; p < near.size(); ++p)
    for (int32_t y = near[p].y; y < near[p].y + near[p].height && empty[p]; ++y)
      for (int32_t x = near[p].x; x < near[p].x + near[p].width; ++x)
        if (result.values[at(x, y)] >= 128 && part_at(wk, parts, x, y) == static_cast<int32_t>(p) &&
            !joined(x, y)) {
          empty[p] = 0;
          break;
        }
  return empty;
}

std::vector<uint8_t> within_larger_parts(const ByteMask& result, const ByteMask& drawn,
                                         const Work& wk, const StartParts& parts,
                                         const std::vector<uint8_t>& start,
                                         const std::vector<uint8_t>& look) {
  const int32_t W = result.width, H = result.height;
  const auto at = [W](int32_t x, int32_t y) { return static_cast<size_t>(y) * W + x; };
  std::vector<uint8_t> within(parts.area.size(), 0);
  // Per pixel of the pieces walked: 1 reaches a larger part's drawn pixels
  // (walked only so far), 2 does not (walked whole), 3 being walked; per
  // look, as "larger" is the looking part's own measure.
  std::vector<uint8_t> piece;
  std::vector<size_t> queue, walked;
  const std::vector<Rect> own = part_boxes(wk, parts, start, 1, W, H);
  for (size_t p = 0; p < own.size(); ++p) {
    if (!look[p]) continue;
    if (piece.empty()) piece.assign(result.values.size(), 0);
    bool covered = false, of_its_own = false;
    for (int32_t y = own[p].y; y < own[p].y + own[p].height && !of_its_own; ++y)
      for (int32_t x = own[p].x; x < own[p].x + own[p].width && !of_its_own; ++x) {
        const size_t s = at(x, y);
        if (result.values[s] < 128 || drawn.values[s] < 128 ||
            part_at(wk, parts, x, y) != static_cast<int32_t>(p))
          continue;
        covered = true;
        if (piece[s] == 1) continue;  // walked from another of its pixels
        queue.assign(1, s);
        piece[s] = 3;
        bool larger = false;
        for (size_t k = 0; k < queue.size() && !larger; ++k) {
          const int32_t qx = static_cast<int32_t>(queue[k] % W);
          const int32_t qy = static_cast<int32_t>(queue[k] / W);
          larger = drawn.values[queue[k]] >= 128 &&
                   parts.area[part_at(wk, parts, qx, qy)] > parts.area[p];
          for (int32_t v = std::max(0, qy - 1); v <= std::min(H - 1, qy + 1); ++v)
            for (int32_t u = std::max(0, qx - 1); u <= std::min(W - 1, qx + 1); ++u) {
              const size_t j = at(u, v);
              if (result.values[j] < 128 || piece[j] == 3) continue;
              larger = larger || piece[j] == 1;
              if (piece[j]) continue;
              piece[j] = 3;
              queue.push_back(j);
            }
        }
        for (size_t j : queue) piece[j] = larger ? 1 : 2;
        walked.insert(walked.end(), queue.begin(), queue.end());
        of_its_own = !larger;
      }
    within[p] = covered && !of_its_own;
    for (size_t j : walked) piece[j] = 0;
    walked.clear();
  }
  return within;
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

#include "core/object/regions.h"

#include <algorithm>

namespace vilo::object {
namespace {

// A horizontal run [x0, x1) of equal pixels in row y.
struct Run {
  int32_t y, x0, x1;
};

// The connected parts of the pixels equal to `value`, found on runs: each run
// joins the runs of the row above that it touches, through a union-find over
// runs, so the work follows the number of runs rather than of pixels.
struct Parts {
  std::vector<Run> runs;
  std::vector<int32_t> part;    // per run: its part
  std::vector<int64_t> size;    // per part: pixels
  std::vector<uint8_t> border;  // per part: touches the mask's border
};

int32_t root(std::vector<int32_t>& up, int32_t i) {
  while (up[i] != i) i = up[i] = up[up[i]];
  return i;
}

// The connected parts of the pixels that `wanted` picks, joined only where
// `same` says two pixels of them belong together.
template <class Wanted, class Same>
Parts find_parts_by(int32_t w, int32_t h, bool diagonal, const Wanted& wanted, const Same& same) {
  Parts p;
  std::vector<int32_t> up;
  size_t above = 0, above_end = 0;         // runs of the previous row
  const int32_t reach = diagonal ? 1 : 0;  // corners touch when diagonal
  for (int32_t y = 0; y < h; ++y) {
    const size_t row = static_cast<size_t>(y) * w;
    const size_t row_start = p.runs.size();
    for (int32_t x = 0; x < w;) {
      if (!wanted(row + x)) {
        ++x;
        continue;
      }
      const int32_t x0 = x;
      while (x < w && wanted(row + x) && same(row + x, row + x0)) ++x;
      const int32_t id = static_cast<int32_t>(p.runs.size());
      p.runs.push_back({y, x0, x});
      up.push_back(id);
      // Runs above are sorted by x: skip those ending before this one starts.
      while (above < above_end && p.runs[above].x1 + reach <= x0) ++above;
      for (size_t a = above; a < above_end && p.runs[a].x0 < x + reach; ++a) {
        if (!same(static_cast<size_t>(p.runs[a].y) * w + p.runs[a].x0, row + x0)) continue;
        const int32_t ra = root(up, static_cast<int32_t>(a)), rb = root(up, id);
        if (ra != rb) up[std::max(ra, rb)] = std::min(ra, rb);
      }
    }
    above = row_start;
    above_end = p.runs.size();
  }
  p.part.resize(p.runs.size());
  for (size_t r = 0; r < p.runs.size(); ++r) {
    const int32_t top = root(up, static_cast<int32_t>(r));
    if (top == static_cast<int32_t>(r)) {
      p.part[r] = static_cast<int32_t>(p.size.size());
      p.size.push_back(0);
      p.border.push_back(0);
    } else {
      p.part[r] = p.part[top];  // roots are the lowest run of a part, seen first
    }
    const Run& run = p.runs[r];
    p.size[p.part[r]] += run.x1 - run.x0;
    if (run.y == 0 || run.y == h - 1 || run.x0 == 0 || run.x1 == w) p.border[p.part[r]] = 1;
  }
  return p;
}

Parts find_parts(const std::vector<uint8_t>& mask, int32_t w, int32_t h, uint8_t value,
                 bool diagonal) {
  return find_parts_by(
      w, h, diagonal, [&](size_t i) { return mask[i] == value; },
      [](size_t, size_t) { return true; });
}

void fill_run(std::vector<uint8_t>& mask, int32_t w, const Run& r, uint8_t v) {
  std::fill(mask.begin() + static_cast<ptrdiff_t>(r.y) * w + r.x0,
            mask.begin() + static_cast<ptrdiff_t>(r.y) * w + r.x1, v);
}

// Drops the parts of the object under their least size and fills the holes
// (not touching the border) under theirs; `least(parts, holes)` gives the
// least size of each part, or of each hole.
template <class Least>
int64_t clean_with(std::vector<uint8_t>& mask, int32_t w, int32_t h, Least least) {
  const Parts in = find_parts(mask, w, h, 1, true);
  const std::vector<int64_t> in_least = least(in, false);
  for (size_t r = 0; r < in.runs.size(); ++r)
    if (in.size[in.part[r]] < in_least[in.part[r]]) fill_run(mask, w, in.runs[r], 0);
  const Parts out = find_parts(mask, w, h, 0, false);
  const std::vector<int64_t> out_least = least(out, true);
  for (size_t r = 0; r < out.runs.size(); ++r)
    if (!out.border[out.part[r]] && out.size[out.part[r]] < out_least[out.part[r]])
      fill_run(mask, w, out.runs[r], 1);
  int64_t area = 0;
  for (uint8_t v : mask) area += v;
  return area;
}

// The start parts of `in`, and for every pixel the part nearest to it.
StartParts nearest_parts(const Parts& in, size_t pixels, int32_t w, int32_t h) {
  StartParts sp;
  sp.area = in.size;
  sp.nearest.assign(pixels, -1);
  for (size_t r = 0; r < in.runs.size(); ++r)
    std::fill_n(sp.nearest.begin() + static_cast<ptrdiff_t>(in.runs[r].y) * w + in.runs[r].x0,
                in.runs[r].x1 - in.runs[r].x0, in.part[r]);
  // Breadth first from every start pixel, in pixel order.
  std::vector<size_t> queue;
  queue.reserve(pixels);
  for (size_t i = 0; i < pixels; ++i)
    if (sp.nearest[i] >= 0) queue.push_back(i);
  for (size_t q = 0; q < queue.size(); ++q) {
    const size_t i = queue[q];
    const int32_t x = static_cast<int32_t>(i % w), y = static_cast<int32_t>(i / w);
    for (int32_t v = std::max(0, y - 1); v <= std::min(h - 1, y + 1); ++v)
      for (int32_t u = std::max(0, x - 1); u <= std::min(w - 1, x + 1); ++u) {
        const size_t j = static_cast<size_t>(v) * w + u;
        if (sp.nearest[j] >= 0) continue;
        sp.nearest[j] = sp.nearest[i];
        queue.push_back(j);
      }
  }
  return sp;
}

}  // namespace

int64_t clean_mask(std::vector<uint8_t>& mask, int32_t w, int32_t h, int64_t min_part,
                   int64_t max_hole) {
  return clean_with(mask, w, h, [&](const Parts& p, bool holes) {
    return std::vector<int64_t>(p.size.size(), holes ? max_hole : min_part);
  });
}

StartParts start_parts(const std::vector<uint8_t>& start, int32_t w, int32_t h) {
  return nearest_parts(find_parts(start, w, h, 1, true), start.size(), w, h);
}

StartParts start_parts(const std::vector<int32_t>& drawn, int32_t w, int32_t h) {
  const Parts in = find_parts_by(
      w, h, true, [&](size_t i) { return drawn[i] >= 0; },
      [&](size_t i, size_t j) { return drawn[i] == drawn[j]; });
  return nearest_parts(in, drawn.size(), w, h);
}

void restore_lost_parts(std::vector<uint8_t>& mask, const std::vector<uint8_t>& start,
                        const StartParts& parts) {
  std::vector<uint8_t> kept(parts.area.size(), 0);
  for (size_t i = 0; i < mask.size(); ++i)
    if (mask[i]) kept[parts.nearest[i]] = 1;
  for (size_t i = 0; i < mask.size(); ++i)
    if (start[i] && !kept[parts.nearest[i]]) mask[i] = 1;
}

int64_t clean_mask(std::vector<uint8_t>& mask, int32_t w, int32_t h, const StartParts& by,
                   bool all_holes) {
  return clean_with(mask, w, h, [&](const Parts& p, bool holes) {
    std::vector<int64_t> least(p.size.size(), holes && all_holes ? INT64_MAX : 0);
    if (holes && all_holes) return least;
    // Per part of p: the largest start part nearest to any of its pixels.
    for (size_t r = 0; r < p.runs.size(); ++r) {
      int64_t& most = least[p.part[r]];
      const size_t row = static_cast<size_t>(p.runs[r].y) * w;
      for (int32_t x = p.runs[r].x0; x < p.runs[r].x1; ++x)
        most = std::max(most, by.area_at(row + x));
    }
    for (int64_t& v : least) v = holes ? least_hole(v) : least_part(v);
    return least;
  });
}

}  // namespace vilo::object

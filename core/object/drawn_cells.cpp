#include "core/object/drawn_cells.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace vilo::object {
namespace {

constexpr uint64_t kTops = 0x8080808080808080ull;

uint64_t word(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

int32_t root(std::vector<int32_t>& up, int32_t i) {
  while (up[i] != i) i = up[i] = up[up[i]];
  return i;
}

}  // namespace

std::vector<int32_t> drawn_cells(const ByteMask& drawn, const Work& wk) {
  const int32_t W = drawn.width;
  const Rect c = wk.crop;
  // The drawn parts within the crop (the start lies inside it), on runs.
  struct Run {
    int32_t y, x0, x1;
  };
  std::vector<Run> runs;
  std::vector<int32_t> up;
  size_t above = 0, above_end = 0;
  for (int32_t y = c.y; y < c.y + c.height; ++y) {
    const uint8_t* row = &drawn.values[static_cast<size_t>(y) * W];
    const size_t row_start = runs.size();
    const int32_t end = c.x + c.width;
    for (int32_t x = c.x; x < end;) {
      // A value is 128 or more when its top bit is set: eight at a time
      // through the long stretches outside and inside.
      while (x + 8 <= end && !(word(row + x) & kTops)) x += 8;
      if (x == end) break;
      if (row[x] < 128) {
        ++x;
        continue;
      }
      const int32_t x0 = x;
      while (x + 8 <= end && (word(row + x) & kTops) == kTops) x += 8;
      while (x < end && row[x] >= 128) ++x;
      const int32_t id = static_cast<int32_t>(runs.size());
      runs.push_back({y, x0, x});
      up.push_back(id);
      while (above < above_end && runs[above].x1 + 1 <= x0) ++above;
      for (size_t a = above; a < above_end && runs[a].x0 < x + 1; ++a) {
        const int32_t ra = root(up, static_cast<int32_t>(a)), rb = root(up, id);
        if (ra != rb) up[std::max(ra, rb)] = std::min(ra, rb);
      }
    }
    above = row_start;
    above_end = runs.size();
  }
  std::vector<int32_t> part(runs.size());
  int32_t parts = 0;
  for (size_t r = 0; r < runs.size(); ++r) {
    const int32_t top = root(up, static_cast<int32_t>(r));
    part[r] = top == static_cast<int32_t>(r) ? parts++ : part[top];
  }
  if (parts <= 1) return {};
  // Each drawn pixel counts for the working pixel its centre lies in.
  std::vector<int32_t> label(wk.size(), -1);
  std::vector<int64_t> count(wk.size(), 0);
  std::map<std::pair<size_t, int32_t>, int64_t> mixed;  // a second part's pixels in one
  const auto cell = [](int32_t v, int32_t from, double s, int32_t n) {
    return std::clamp(static_cast<int32_t>(std::floor((v - from + 0.5) * s)), 0, n - 1);
  };
  for (size_t r = 0; r < runs.size(); ++r) {
    const size_t row = static_cast<size_t>(cell(runs[r].y, c.y, wk.sy, wk.h)) * wk.w;
    for (int32_t x = runs[r].x0; x < runs[r].x1;) {
      const int32_t u = cell(x, c.x, wk.sx, wk.w);
      int32_t end = x + 1;  // the pixels of the run in column u
      while (end < runs[r].x1 && cell(end, c.x, wk.sx, wk.w) == u) ++end;
      const size_t i = row + u;
      if (label[i] < 0 || label[i] == part[r]) {
        label[i] = part[r];
        count[i] += end - x;
      } else {
        mixed[{i, part[r]}] += end - x;
      }
      x = end;
    }
  }
  // The part of most pixels in each shared working pixel, compared in turn
  // with the largest so far (the lower part on a tie).
  for (const auto& [at, n] : mixed)
    if (n > count[at.first] || (n == count[at.first] && at.second < label[at.first])) {
      label[at.first] = at.second;
      count[at.first] = n;
    }
  for (size_t i = 0; i < wk.size(); ++i) {
    if (!wk.start[i]) {
      label[i] = -1;
    } else if (label[i] < 0) {
      return {};
    }
  }
  return label;
}

}  // namespace vilo::object

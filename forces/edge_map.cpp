/*
 * Finds edges in two passes over the intensities and scales them to the range 0 to 1. The first
 * pass stores each cell's local contrast together with the sign of its Laplacian; the second keeps
 * the contrast only where that sign changes between neighbours. They can't be merged, because the
 * second needs the largest contrast of the whole grid and the signs of cells further on.
 */
#include "forces/edge_map.h"

#include <algorithm>

namespace {

// S holds the strength A, plus this flag when the Laplacian is not positive.
constexpr uint32_t NON_POSITIVE = 128;

// Each pass fills half the bar: row 50 of 100 in the second pass reports 0.5 + 0.25 = 0.75.
void report_row(Progress& progress, int32_t y, int32_t height, double base) {
  if (y % 10 == 0) progress.update(base + 0.5 * y / height);
}

}  // namespace

IntGrid laplace_edge_map(const IntGrid& intensity, Progress& progress) {
  progress.init(EDGE_MAP_TITLE);
  const int32_t width = intensity.width();
  const int32_t height = intensity.height();
  IntGrid signed_strength(width, height);
  IntGrid edges(width, height);

  uint32_t largest = 0;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t c = intensity.cell(x, y);
      const uint32_t cross[4] = {intensity.clamped(x, y - 1), intensity.clamped(x, y + 1),
                                 intensity.clamped(x - 1, y), intensity.clamped(x + 1, y)};
      uint32_t mn = c;
      uint32_t mx = c;
      for (uint32_t v : cross) {
        mn = std::min(mn, v);
        mx = std::max(mx, v);
      }
      const uint32_t d = std::max(mx - c, c - mn);
      // For intensities up to 255 this is at most 127 (127.5 truncated), so it stays below the
      // flag and the two can be separated again.
      const auto strength = static_cast<uint32_t>(0.5 * d);
      if (strength > largest) largest = strength;

      int64_t laplacian = 0;
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
          if (dx != 0 || dy != 0) laplacian += intensity.clamped(x + dx, y + dy);
      laplacian -= 8 * static_cast<int64_t>(c);
      signed_strength.cell(x, y) = laplacian > 0 ? strength : strength + NON_POSITIVE;
    }
    report_row(progress, y, height, 0.0);
  }

  // Divided first, multiplied afterwards: a strength equal to the largest
  // gives 254 for some largest values (25, 50, ...). Never used when 0.
  const double scale = 255.0 / largest;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t v = signed_strength.cell(x, y);
      uint32_t e = 0;
      // Lets through the positive side, plus 128 itself, which is strength 0 with the flag. A
      // neighbour counts only above 128, so it needs the flag and a strength of at least 1. If the
      // largest strength is 0 no cell passes, which keeps the infinite scale out of use.
      if (v <= NON_POSITIVE) {
        bool crossing = false;
        for (int32_t dy = -1; dy <= 1 && !crossing; ++dy)
          for (int32_t dx = -1; dx <= 1 && !crossing; ++dx)
            if ((dx != 0 || dy != 0) && signed_strength.clamped(x + dx, y + dy) > NON_POSITIVE)
              crossing = true;
        if (crossing) {
          const uint32_t strength = v < NON_POSITIVE ? v : v - NON_POSITIVE;
          // With a largest strength of 10 the scale is 25.5, so strength 4 becomes 102.
          e = static_cast<uint32_t>(scale * strength);
        }
      }
      edges.cell(x, y) = e;
    }
    report_row(progress, y, height, 0.5);
  }
  return edges;
}

RealGrid edge_map(const IntGrid& intensity, Progress& progress) {
  const IntGrid edges = laplace_edge_map(intensity, progress);
  RealGrid map = RealGrid::uninitialized(edges.width(), edges.height());
  for (int32_t x = 0; x < edges.width(); ++x)
    for (int32_t y = 0; y < edges.height(); ++y)
      map.cell(x, y) = static_cast<double>(edges.cell(x, y)) / 255.0;
  return map;
}

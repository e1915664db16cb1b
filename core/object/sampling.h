#pragma once
// Training samples from the working copy: every step-th pixel, in scan
// order, of those a rule picks. Rows are counted and gathered on threads;
// each row knows how many picked pixels precede it, so the samples are those
// of a serial pass for every thread count.

#include <cstdint>
#include <vector>

#include "core/object/features.h"
#include "core/object/parallel.h"

namespace vilo::object {

// How many pixels of each row take(i) picks.
template <class Take>
std::vector<int64_t> picked_per_row(int32_t width, int32_t height, int threads, const Take& take) {
  std::vector<int64_t> rows(height, 0);
  parallel_bands(threads, height, [&](int b, int e) {
    for (int y = b; y < e; ++y) {
      int64_t n = 0;
      for (size_t i = static_cast<size_t>(y) * width; i < static_cast<size_t>(y + 1) * width; ++i)
        n += take(i) ? 1 : 0;
      rows[y] = n;
    }
  });
  return rows;
}

// The features of picked pixels number 0, step, 2 step, ... (counted in scan
// order), as rows of f.dims() values; `rows` from picked_per_row.
template <class Take>
std::vector<float> every_step(const Features& f, const std::vector<int64_t>& rows, int64_t step,
                              int threads, const Take& take) {
  const int32_t width = f.width, height = static_cast<int32_t>(rows.size());
  const int d = f.dims();
  std::vector<int64_t> before(height + 1, 0);
  for (int32_t y = 0; y < height; ++y) before[y + 1] = before[y] + rows[y];
  const int64_t total = before[height];
  std::vector<float> out(static_cast<size_t>((total + step - 1) / step) * d);
  parallel_bands(threads, height, [&](int b, int e) {
    for (int y = b; y < e; ++y) {
      int64_t seen = before[y];
      int64_t next = (seen + step - 1) / step * step;  // the next picked pixel's number
      for (size_t i = static_cast<size_t>(y) * width; i < static_cast<size_t>(y + 1) * width; ++i) {
        if (!take(i)) continue;
        if (seen == next) f.gather(i, &out[static_cast<size_t>(seen / step) * d]), next += step;
        ++seen;
      }
    }
  });
  return out;
}

}  // namespace vilo::object

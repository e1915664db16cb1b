#pragma once
// The per-point terms of one snake iteration and the scalar rules around
// them. Neighbour indices wrap around: the contour is closed.

#include <cstdint>

#include "core/geometry/contour.h"

// Index k taken modulo count (count > 0), also for negative k.
inline int32_t wrapped(int32_t k, int32_t count) {
  const int32_t r = k % count;
  return r < 0 ? r + count : r;
}

// Tension at point j: (P[j+1] + P[j-1]) - 2 P[j], per component.
inline ContourPoint second_difference(const ContourPoint* p, int32_t count, int32_t j) {
  const ContourPoint& prev = p[wrapped(j - 1, count)];
  const ContourPoint& here = p[j];
  const ContourPoint& next = p[wrapped(j + 1, count)];
  return {(next.x + prev.x) - 2 * here.x, (next.y + prev.y) - 2 * here.y};
}

// Rigidity at point j: D[j-1] - 2 D[j] + D[j+1] with
// D[k] = (P[k-1] - 2 P[k]) + P[k+1]; it enters the step with a plus sign,
// like the tension.
inline ContourPoint fourth_difference(const ContourPoint* p, int32_t count, int32_t j) {
  const auto d = [p, count](int32_t k) -> ContourPoint {
    const ContourPoint& prev = p[wrapped(k - 1, count)];
    const ContourPoint& here = p[wrapped(k, count)];
    const ContourPoint& next = p[wrapped(k + 1, count)];
    return {(prev.x - 2 * here.x) + next.x, (prev.y - 2 * here.y) + next.y};
  };
  const ContourPoint before = d(j - 1);
  const ContourPoint at = d(j);
  const ContourPoint after = d(j + 1);
  return {before.x - 2 * at.x + after.x, before.y - 2 * at.y + after.y};
}

// Divisor of the internal terms on a strong edge: 1 up to the edge value 0.6
// (inclusive), then growing linearly to 10 at 1. Never 0.
inline double edge_stop_weight(double value) { return value > 0.6 ? 10 - (1 - value) * 22.5 : 1; }

// The pixel column (or row) that holds a position: truncated toward zero and
// bounded to [0, size - 1], so a point on the right border (x = width) reads
// the last column. A NaN position reads 0; the bound comes before the
// conversion, so no position converts out of range.
inline int32_t edge_stop_index(double position, int32_t size) {
  if (!(position > 0)) return 0;
  if (position >= size) return size - 1;
  return static_cast<int32_t>(position);
}

// The decaying step factor 2(N - 1) / ((N - 1) + i) for N > 1 iterations:
// 2 at i = 0, 1 at i = N - 1. Evaluated in double, where every count an int32
// can hold is exact and (N - 1) + i cannot overflow.
inline double iterations_force_factor(int32_t iterations, int32_t i) {
  const double span = static_cast<double>(iterations) - 1;
  return 2 * span / (span + i);
}

#include "core/geometry/contour.h"

#include <algorithm>
#include <cmath>

namespace {

int32_t shorter_count(const Contour& a, const Contour& b) { return std::min(a.count, b.count); }

// Below 0 becomes 0, then above bound becomes bound. Returns 1 on a change.
int32_t clamp_coordinate(double& value, double bound) {
  int32_t changed = 0;
  if (value < 0) {
    value = 0;
    changed = 1;
  }
  if (value > bound) {
    value = bound;
    changed = 1;
  }
  return changed;
}

}  // namespace

void contour_init(Contour& contour, int32_t capacity) {
  // Zeroed so that reading past count (a caller's bug) is at least
  // deterministic; this is paid once per contour, never per iteration.
  contour.points = std::make_unique<ContourPoint[]>(static_cast<size_t>(capacity));
  contour.capacity = capacity;
  contour.count = 0;
}

Contour contour_new() {
  Contour contour;
  contour_init(contour);
  return contour;
}

void contour_clear(Contour& contour) { contour.count = 0; }

int32_t contour_append(Contour& contour, double x, double y) {
  if (contour.count >= contour.capacity) return 0;
  contour.points[contour.count] = {x, y};
  ++contour.count;
  return 1;
}

int32_t contour_copy(Contour& destination, const Contour& source) {
  destination.count = std::min(source.count, destination.capacity);
  std::copy_n(source.points.get(), destination.count, destination.points.get());
  return 1;
}

void contour_add(Contour& destination, const Contour& source) {
  const int32_t count = shorter_count(destination, source);
  ContourPoint* to = destination.points.get();
  const ContourPoint* from = source.points.get();
  for (int32_t i = 0; i < count; ++i) {
    to[i].x += from[i].x;
    to[i].y += from[i].y;
  }
}

void contour_scale(Contour& contour, double factor) {
  ContourPoint* p = contour.points.get();
  for (int32_t i = 0; i < contour.count; ++i) {
    p[i].x = p[i].x * factor;
    p[i].y = p[i].y * factor;
  }
}

int32_t contour_divide_by(Contour& contour, double divisor) {
  if (divisor == 0) return 0;
  // A true division, not a product with the reciprocal: the results are
  // fixed to the last bit.
  ContourPoint* p = contour.points.get();
  for (int32_t i = 0; i < contour.count; ++i) {
    p[i].x = p[i].x / divisor;
    p[i].y = p[i].y / divisor;
  }
  return 1;
}

void contour_divide(Contour& destination, const Contour& divisors) {
  const int32_t count = shorter_count(destination, divisors);
  ContourPoint* to = destination.points.get();
  const ContourPoint* by = divisors.points.get();
  for (int32_t i = 0; i < count; ++i) {
    if (by[i].x != 0) to[i].x = to[i].x / by[i].x;
    if (by[i].y != 0) to[i].y = to[i].y / by[i].y;
  }
}

int32_t contour_clamp(Contour& contour, int32_t width, int32_t height) {
  // The bounds are the drawable's size itself, not its last pixel, and the
  // comparisons are strict: a point on a bound is not a change.
  const double right = static_cast<double>(width);
  const double bottom = static_cast<double>(height);
  int32_t changed = 0;
  ContourPoint* p = contour.points.get();
  for (int32_t i = 0; i < contour.count; ++i) {
    changed |= clamp_coordinate(p[i].x, right);
    changed |= clamp_coordinate(p[i].y, bottom);
  }
  return changed;
}

double contour_distance(const Contour& a, const Contour& b) {
  const int32_t count = shorter_count(a, b);
  double sum = 0;
  for (int32_t i = 0; i < count; ++i) {
    sum += point_length({a.points[i].x - b.points[i].x, a.points[i].y - b.points[i].y});
  }
  return sum;
}

int32_t contour_count_within(const Contour& contour, double limit) {
  int32_t within = 0;
  for (int32_t i = 0; i < contour.count; ++i) {
    if (point_length(contour.points[i]) <= limit) ++within;
  }
  return within;
}

double point_length(const ContourPoint& point) {
  return std::sqrt(point.x * point.x + point.y * point.y);
}

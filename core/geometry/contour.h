#pragma once
// The bounded point list: the snake's only container. Every contour has room
// for exactly CONTOUR_CAPACITY points, allocated once by contour_init; no
// operation reallocates. Two-list operations work over the shorter count.
// The one exception to the capacity is the Bezier list of a finished contour
// (run/stroke.h), which needs three points per contour point.

#include <cstdint>
#include <memory>

constexpr int32_t CONTOUR_CAPACITY = 2000;

struct ContourPoint {
  double x;
  double y;
};

struct Contour {
  std::unique_ptr<ContourPoint[]> points;
  int32_t capacity = 0;
  int32_t count = 0;
};

// Allocates room for capacity points (CONTOUR_CAPACITY unless a Bezier list
// is being set up); count = 0.
void contour_init(Contour& contour, int32_t capacity = CONTOUR_CAPACITY);
// A contour already set up by contour_init.
Contour contour_new();
// count = 0; the storage stays.
void contour_clear(Contour& contour);
// Returns 1 and appends the point when count < capacity; otherwise returns 0
// and leaves the contour unchanged.
int32_t contour_append(Contour& contour, double x, double y);
// destination.count = source.count and that many points are copied. Always 1.
// Only a Bezier source can hold more than the destination has room for; it is
// then cut at the destination's capacity.
int32_t contour_copy(Contour& destination, const Contour& source);
// destination[i] += source[i] below the shorter count.
void contour_add(Contour& destination, const Contour& source);
void contour_scale(Contour& contour, double factor);
// Returns 0 and changes nothing when divisor == 0; else divides and returns 1.
int32_t contour_divide_by(Contour& contour, double divisor);
// Per component below the shorter count; a zero divisor component leaves
// that component as it is.
void contour_divide(Contour& destination, const Contour& divisors);
// x < 0 -> 0, then x > width -> width (likewise y); strict comparisons, so a
// coordinate equal to a bound is unchanged. Returns 1 if anything changed.
int32_t contour_clamp(Contour& contour, int32_t width, int32_t height);
// Sum of point_length(a[i] - b[i]) below the shorter count.
double contour_distance(const Contour& a, const Contour& b);
// Points whose length is <= limit.
int32_t contour_count_within(const Contour& contour, double limit);
double point_length(const ContourPoint& point);

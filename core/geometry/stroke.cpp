/*
 * Converts between the host's flat strokes and the snake's contours, and tests or moves strokes as
 * they are. The host lists an anchor's in-handle first, while contours begin at the anchor, so
 * points are rotated by one place on the way in and rotated back on the way out. The conversions
 * build new objects and leave their input untouched; only the shift writes into the strokes it is
 * given.
 */
#include "core/geometry/stroke.h"

#include <algorithm>
#include <cstddef>

namespace {

void append_control_point(Contour& contour, const double* coords, int64_t index) {
  contour_append(contour, coords[2 * index], coords[2 * index + 1]);
}

}  // namespace

Contour contour_from_stroke(const StrokePoints& stroke) {
  Contour contour = contour_new();
  const int32_t n = stroke.length / 2;
  if (n <= 0) return contour;
  const double* coords = stroke.coords.get();

  if (n <= LONG_STROKE_LIMIT) {
    // With a single control point the loop is skipped and point 0 alone is appended.
    for (int32_t k = 1; k < n; ++k) append_control_point(contour, coords, k);
    append_control_point(contour, coords, 0);
    return contour;
  }

  // Thinned evenly over the rotated order 1, 2, ..., n-1, 0 with both of its
  // ends kept, so the outline still closes where the stroke does instead of
  // with a chord across the object.
  const int64_t span = n - 1;
  for (int64_t i = 0; i < LONG_STROKE_KEPT; ++i) {
    // The first i gives rotated 0, hence point 1; i = 1994 gives n - 1, which wraps to point 0.
    // The product is taken in 64 bits because it can exceed 32 for a long stroke.
    const int64_t rotated = i * span / (LONG_STROKE_KEPT - 1);
    append_control_point(contour, coords, (rotated + 1) % n);
  }
  return contour;
}

Contour contour_to_bezier(const Contour& contour) {
  Contour bezier;
  contour_init(bezier, BEZIER_CAPACITY);
  const int32_t n = contour.count;
  const ContourPoint* p = contour.points.get();
  for (int32_t j = 1; j <= n; ++j) {
    const ContourPoint& a = p[j % n];
    const ContourPoint& b = p[j - 1];
    const ContourPoint& c = p[(j + 1) % n];
    // For x values b = 0, a = 6, c = 18 the anchor is 42 / 6 = 7 and the handles are 10 and 14.
    contour_append(bezier, ((a.x * 4 + b.x) + c.x) / 6, ((a.y * 4 + b.y) + c.y) / 6);
    contour_append(bezier, (a.x * 2 + c.x) / 3, (a.y * 2 + c.y) / 3);
    contour_append(bezier, (c.x * 2 + a.x) / 3, (c.y * 2 + a.y) / 3);
  }
  return bezier;
}

StrokePoints stroke_from_contour(const Contour& contour) {
  const int32_t n = contour.count;
  StrokePoints stroke;
  stroke.length = 2 * n;
  if (n <= 0) return stroke;
  stroke.coords.reset(new double[2 * static_cast<std::size_t>(n)]);
  double* out = stroke.coords.get();
  // The list ends with the in-handle of its first anchor; the host wants each
  // anchor's in-handle before it.
  const ContourPoint* p = contour.points.get();
  *out++ = p[n - 1].x;
  *out++ = p[n - 1].y;
  for (int32_t k = 0; k < n - 1; ++k) {
    *out++ = p[k].x;
    *out++ = p[k].y;
  }
  return stroke;
}

StrokePoints stroke_copy_of(const double* coords, int32_t length) {
  StrokePoints stroke;
  if (coords == nullptr || length <= 0) return stroke;
  stroke.length = length;
  stroke.coords.reset(new double[static_cast<std::size_t>(length)]);
  std::copy_n(coords, length, stroke.coords.get());
  return stroke;
}

bool strokes_reach_into(const std::vector<StrokePoints>& strokes, double width, double height) {
  for (const StrokePoints& stroke : strokes) {
    bool any = false;
    // These zeros never enter the box: the first point replaces them, and without a complete pair
    // any stays false.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int32_t i = 0; i + 1 < stroke.length; i += 2) {
      const double x = stroke.coords[i], y = stroke.coords[i + 1];
      x0 = any ? std::min(x0, x) : x, x1 = any ? std::max(x1, x) : x;
      y0 = any ? std::min(y0, y) : y, y1 = any ? std::max(y1, y) : y;
      any = true;
    }
    // Strict comparisons, so a box that merely touches a border, such as x1 == 0, does not count.
    if (any && x0 < width && x1 > 0 && y0 < height && y1 > 0) return true;
  }
  return false;
}

void shift_strokes(std::vector<StrokePoints>& strokes, double dx, double dy) {
  for (StrokePoints& stroke : strokes) {
    // An odd last double has no partner and is left unshifted.
    for (int32_t i = 0; i + 1 < stroke.length; i += 2) {
      stroke.coords[i] += dx;
      stroke.coords[i + 1] += dy;
    }
  }
}

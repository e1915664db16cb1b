/*
 * Converts between points and a stroke's flat array of alternating x and y values.
 */
#pragma once
// Strokes written as rows of control points, and read back for comparison.

#include "core/geometry/stroke.h"
#include "tests/unit/contour_rows.h"

inline StrokePoints stroke_of(const Points& points) {
  StrokePoints stroke;
  // Length counts doubles, not points, so three points give 6.
  stroke.length = 2 * static_cast<int32_t>(points.size());
  stroke.coords.reset(new double[2 * points.size()]);
  for (size_t k = 0; k < points.size(); ++k) {
    stroke.coords[2 * k] = points[k].x;
    stroke.coords[2 * k + 1] = points[k].y;
  }
  return stroke;
}

inline Points points_of(const StrokePoints& stroke) {
  Points points;
  // Testing k + 1 skips an unpaired last double: length 5 gives two points, zero or less gives
  // none.
  for (int32_t k = 0; k + 1 < stroke.length; k += 2) {
    points.push_back({stroke.coords[k], stroke.coords[k + 1]});
  }
  return points;
}

/*
 * Helpers for the contour tests: contour_of builds a contour through contour_append, points_of
 * copies the points in use back out, and the operators let gtest compare and print points.
 */
#pragma once
// Contours written as rows of points, and read back for comparison.

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <vector>

#include "core/geometry/contour.h"

using Points = std::vector<ContourPoint>;

inline bool operator==(const ContourPoint& a, const ContourPoint& b) {
  return a.x == b.x && a.y == b.y;
}

inline std::ostream& operator<<(std::ostream& out, const ContourPoint& p) {
  return out << "(" << p.x << ", " << p.y << ")";
}

inline Contour contour_of(const Points& points) {
  Contour contour = contour_new();
  // The result is ignored, so points beyond the contour's capacity would be dropped without a
  // failure.
  for (const ContourPoint& p : points) contour_append(contour, p.x, p.y);
  return contour;
}

inline Points points_of(const Contour& contour) {
  return Points(contour.points.get(), contour.points.get() + contour.count);
}

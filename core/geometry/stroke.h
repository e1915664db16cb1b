#pragma once
// Host strokes and snake contours. A stroke is a flat array of control
// points x0, y0, x1, y1, ... in the host's order: in-handle, anchor,
// out-handle for each anchor. The hosts copy their own arrays in and out,
// so the core owns its blocks with plain new[].

#include <cstdint>
#include <memory>
#include <vector>

#include "core/geometry/contour.h"

struct StrokePoints {
  int32_t length = 0;  // number of doubles in coords
  std::unique_ptr<double[]> coords;
};

// Moves every control point by (dx, dy): paths live in image coordinates,
// the engines in the drawable's pixels.
void shift_strokes(std::vector<StrokePoints>& strokes, double dx, double dy);

// Whether some stroke reaches into the drawable, 0..width x 0..height,
// with more than its edge: the box of one stroke's control points overlaps
// it. A Bezier stroke stays within the hull of its control points, so
// strokes of which none does enclose no pixel of the drawable, and a snake
// started from them only finds the drawable's edge.
bool strokes_reach_into(const std::vector<StrokePoints>& strokes, double width, double height);

// A stroke holding a copy of `length` doubles (none when length <= 0 or
// coords is null).
StrokePoints stroke_copy_of(const double* coords, int32_t length);

// A stroke longer than this many control points is thinned to
// LONG_STROKE_KEPT of them.
constexpr int32_t LONG_STROKE_LIMIT = CONTOUR_CAPACITY;
constexpr int32_t LONG_STROKE_KEPT = 1995;
// Room for the whole Bezier list of a full contour: three control points per
// contour point.
constexpr int32_t BEZIER_CAPACITY = 3 * CONTOUR_CAPACITY;

// The snake's starting contour, a new contour the caller owns: control points
// 1 .. n-1, then 0 (so it starts at the first anchor). A stroke of more than
// LONG_STROKE_LIMIT control points keeps LONG_STROKE_KEPT of them, spread
// evenly over the whole stroke, in the same rotated order: control point 1
// first, control point 0 last. An odd last double is ignored; an empty or
// negative length gives an empty contour.
Contour contour_from_stroke(const StrokePoints& stroke);
// Bezier control points of the closed uniform cubic B-spline whose control
// polygon is the contour: anchor, out-handle, next in-handle per point,
// starting with point 1 and ending with the in-handle of point 1's anchor.
// The result has BEZIER_CAPACITY, so it holds all 3n points of any contour
// of up to CONTOUR_CAPACITY points.
Contour contour_to_bezier(const Contour& contour);
// The control points in the host's order: the last point moves to the front.
// length = 2 * count; the caller owns coords (null when the contour is empty).
StrokePoints stroke_from_contour(const Contour& contour);

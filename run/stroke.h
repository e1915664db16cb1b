#pragma once
// Host strokes and snake contours. A stroke is a flat array of control
// points x0, y0, x1, y1, ... in the host's order: in-handle, anchor,
// out-handle for each anchor. Its coords are a GLib block, since the host
// hands such blocks in and takes them back.

#include <glib.h>

#include <cstdint>
#include <memory>

#include "snake/contour.h"

struct GFreeDeleter {
  void operator()(double* block) const { g_free(block); }
};

struct StrokePoints {
  int32_t length = 0;  // number of doubles in coords
  std::unique_ptr<double[], GFreeDeleter> coords;
};

// The snake's starting contour: control points 1 .. n-1, then 0 (so it starts
// at the first anchor).
Contour contour_from_stroke(const StrokePoints& stroke);
// Bezier control points of the closed uniform cubic B-spline whose control
// polygon is the contour: anchor, out-handle, next in-handle per point.
Contour contour_to_bezier(const Contour& contour);
// The control points in the host's order: the last point moves to the front.
StrokePoints stroke_from_contour(const Contour& contour);

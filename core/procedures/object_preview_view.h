#pragma once
// The host-neutral parts of the object dialog's preview: its size and zoom
// steps, the start outline as drawn, the picture and the hints tint in
// cairo's pixel layouts, and the draw timings. The hosts own the widgets
// and the drawing calls.

#include <chrono>
#include <cstdint>
#include <vector>

#include "core/object/object_select.h"
#include "core/procedures/object_hints_brush.h"

// The view's size; the whole drawable fits into it at the "fit" zoom.
constexpr int PREVIEW_VIEW_WIDTH = 520;
constexpr int PREVIEW_VIEW_HEIGHT = 400;
constexpr int PREVIEW_VIEW_MARGIN = 8;  // frame and shadow around the picture
constexpr double PREVIEW_MAX_ZOOM = 8;
// The brush's radius in view pixels, whatever the zoom: a stroke is as wide
// on screen as the user sees it painted.
constexpr double PREVIEW_BRUSH_RADIUS = 6;

// View pixels per drawable pixel that show the whole drawable (at most 1).
double preview_fit(int width, int height);
// The next zoom from `scale`: powers of two in (+1) or out (-1), as in
// GIMP's own previews; 0 is the fit. Kept within fit..PREVIEW_MAX_ZOOM.
double preview_zoom_step(double scale, double fit, int direction);

// The start as the user drew it, in drawable pixels, traced on a copy at
// the fit scale: the line only has to look right at that scale and is
// ready at once. The frame for a frame start.
vilo::object::ObjectOutline preview_start_outline(const vilo::object::ObjectStart& start, int width,
                                                  int height, double fit, int threads);

// The drawable reduced to `scale` (< 1) for drawing.
vilo::object::ObjectImage preview_picture_copy(const vilo::object::ObjectImage& image, double scale,
                                               int threads);
// The picture as cairo's RGB24 (0x00RRGGBB per pixel, rows `stride` bytes
// apart); transparent parts over GIMP's grey checks.
void preview_picture_rgb24(const vilo::object::ObjectImage& image, uint8_t* data, int stride);

// Premultiplied ARGB32 tint of a hint: sure object green, sure background
// red, nothing clear.
uint32_t preview_tint_of(vilo::object::Hint hint);
// Tints the part of a copy at `copy_scale` (copy pixels per drawable pixel,
// copy_width x copy_height, ARGB32 rows `stride` bytes apart) that shows
// drawable pixels [x0, x1) x [y0, y1), from the brush's hints.
void preview_tint_area(const HintsBrush& brush, int width, int height, double copy_scale,
                       int copy_width, int copy_height, uint8_t* data, int stride, int x0, int y0,
                       int x1, int y1);

// Draw times for VILO_PREVIEW_TIMING: when the dialog opened, when it first
// drew, and the gaps between redraws while a contour was moving; written to
// standard error.
struct PreviewTiming {
  bool enabled = false;
  std::chrono::steady_clock::time_point opened;
  bool drawn = false;
  std::chrono::steady_clock::time_point last_draw;
  bool last_moving = false;
  std::vector<double> moving_gaps;  // milliseconds
  void drew(bool moving);
  void report(int width, int height) const;
};

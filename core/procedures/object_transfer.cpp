/*
 * Converts between image or canvas coordinates and the drawable's own pixels, in both directions.
 * On the way in, area offsets are subtracted from strokes; on the way out they are added to path
 * points and used to place the coverage on the canvas. The selection and the verdict share one
 * clipping step, so what is judged as found is exactly what could be selected.
 */
#include "core/procedures/object_transfer.h"

#include <algorithm>

#include "core/object/outline.h"
#include "core/procedures/object_settings.h"
#include "core/translatable.h"

using vilo::object::ByteMask;
using vilo::object::Hint;
using vilo::object::ObjectOutline;
using vilo::object::Ring;

ObjectHints hints_of_bytes(const ByteMask& bytes) {
  auto hints = std::make_shared<std::vector<Hint>>(bytes.values.size());
  std::transform(bytes.values.begin(), bytes.values.end(), hints->begin(), hint_of_byte);
  return hints;
}

ByteMask stroke_coverage(const double* xy, std::size_t values, const ObjectArea& area) {
  Ring ring;
  // Testing i + 1 drops an odd trailing number: of 5 values, two pairs are read. It also avoids
  // subtracting from an unsigned count of 0. A null pointer leaves the ring empty.
  for (std::size_t i = 0; xy != nullptr && i + 1 < values; i += 2) {
    ring.points.push_back({xy[i] - area.x, xy[i + 1] - area.y});
  }
  // A ring wound as a hole is turned round.
  if (vilo::object::ring_area(ring) > 0) std::reverse(ring.points.begin(), ring.points.end());
  ObjectOutline outline;
  outline.rings.push_back(std::move(ring));
  return vilo::object::rasterise_outline(outline, area.width, area.height);
}

vilo::object::ObjectStart frame_start(const ObjectArea& area) {
  vilo::object::ObjectStart start;
  start.frame = true;
  start.inside.width = area.width;
  start.inside.height = area.height;
  // The cast makes the product a size_t; 50000 by 50000 would overflow an int.
  start.inside.values.assign(static_cast<size_t>(area.width) * area.height, 255);
  return start;
}

std::vector<double> ring_controls(const Ring& ring, const ObjectArea& area) {
  std::vector<double> controls;
  controls.reserve(ring.points.size() * 6);
  for (const vilo::object::Point& p : ring.points) {
    // Handle, anchor and handle share one point, which keeps the segments straight. With the area
    // at (10, 20), corner (2, 3) is written as 12, 23 three times.
    for (int k = 0; k < 3; ++k) {
      controls.push_back(p.x + area.x);
      controls.push_back(p.y + area.y);
    }
  }
  return controls;
}

std::vector<std::vector<double>> result_strokes(const vilo::object::ObjectResult& result,
                                                const ObjectArea& area) {
  std::vector<std::vector<double>> strokes;
  for (const vilo::object::Ring& ring : result.outline.rings)
    if (ring.points.size() >= 3) strokes.push_back(ring_controls(ring, area));
  return strokes;
}

namespace {

// The coverage's rows [y0, y1) and columns [x0, x1) that lie on the canvas,
// in canvas pixels.
struct OnCanvas {
  int x0, x1, y0, y1;
};
// A layer 100 wide at x = -30 on a canvas 50 wide gives columns 0 to 50. One at x = 60 gives x0 =
// 60 and x1 = 50, so callers must test for an empty span before using it.
OnCanvas on_canvas(const ByteMask& coverage, const ObjectArea& area, int canvas_width,
                   int canvas_height) {
  return {std::max(0, area.x), std::min(canvas_width, area.x + coverage.width), std::max(0, area.y),
          std::min(canvas_height, area.y + coverage.height)};
}

// The coverage's part of canvas row y (which must lie on the canvas).
const uint8_t* coverage_row(const ByteMask& coverage, const ObjectArea& area, const OnCanvas& c,
                            int y) {
  // Offsets turn back into coverage pixels here: with the layer at x = -30 and x0 = 0, the first
  // 30 columns are skipped.
  return coverage.values.data() + static_cast<size_t>(y - area.y) * coverage.width +
         (c.x0 - area.x);
}

}  // namespace

std::vector<uint8_t> canvas_selection(const ByteMask& coverage, const ObjectArea& area,
                                      int canvas_width, int canvas_height) {
  std::vector<uint8_t> values(static_cast<size_t>(canvas_width) * canvas_height, 0);
  const OnCanvas c = on_canvas(coverage, area, canvas_width, canvas_height);
  // An empty row span ends the loop by itself, but columns need their own test: x0 past x1 would
  // give the copy a reversed range.
  for (int y = c.y0; y < c.y1 && c.x0 < c.x1; ++y) {
    const uint8_t* row = coverage_row(coverage, area, c, y);
    std::copy(row, row + (c.x1 - c.x0),
              values.begin() + static_cast<ptrdiff_t>(y) * canvas_width + c.x0);
  }
  return values;
}

ObjectVerdict object_verdict(const vilo::object::ObjectResult& result, const ObjectArea& area,
                             int canvas_width, int canvas_height) {
  switch (result.status) {
    case vilo::object::ObjectStatus::cancelled:
      return {CallStatus::cancel, nullptr};
    case vilo::object::ObjectStatus::refused:
      return {CallStatus::execution_error,
              result.reason != nullptr ? result.reason : N_("The object could not be selected.")};
    case vilo::object::ObjectStatus::done:
      break;
  }
  // Only what lies on the canvas can be selected.
  const OnCanvas c = on_canvas(result.coverage, area, canvas_width, canvas_height);
  bool any = false;
  // Coverage off the canvas does not count, while a single pixel of any value above 0 on it is
  // enough and ends the search.
  for (int y = c.y0; y < c.y1 && c.x0 < c.x1 && !any; ++y) {
    const uint8_t* row = coverage_row(result.coverage, area, c, y);
    any = std::any_of(row, row + (c.x1 - c.x0), [](uint8_t v) { return v != 0; });
  }
  if (!any) {
    return {CallStatus::execution_error,
            N_("No object was found inside the start outline: the selection is unchanged.")};
  }
  return {};
}

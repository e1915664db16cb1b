#pragma once
// What passes between a host's image and the object engine, in the
// drawable's pixels: the start found in the image, the hints of a channel,
// the result as a path's control points and as the canvas-sized selection,
// and what a finished run means for the call. Host-neutral, so every host
// starts, reads and writes alike; the hosts only move the bytes.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/object/object_select.h"
#include "core/procedures/run_plan.h"

// Where a drawable lies in its image.
struct ObjectArea {
  int x = 0, y = 0;  // the layer's offsets
  int width = 0, height = 0;
};

using ObjectHints = std::shared_ptr<const std::vector<vilo::object::Hint>>;

// A hints channel's bytes over the area as the engine's hints (see
// hint_of_byte for the encoding).
ObjectHints hints_of_bytes(const vilo::object::ByteMask& bytes);

// The area one stroke encloses, from the host's flattened stroke: x, y
// pairs in image coordinates (`values` numbers). An open stroke counts as
// closed by its last segment, and either direction of drawing encloses the
// same area.
vilo::object::ByteMask stroke_coverage(const double* xy, std::size_t values,
                                       const ObjectArea& area);

// Where a run starts when neither a selection nor a path says: the
// drawable's frame.
vilo::object::ObjectStart frame_start(const ObjectArea& area);

// One closed polygon stroke of a Bezier path for a ring, in image
// coordinates: each corner an anchor with both handles on it (x, y per
// control point, three control points per corner).
std::vector<double> ring_controls(const vilo::object::Ring& ring, const ObjectArea& area);
// ring_controls for every ring of the result that has a corner to turn at
// (three points or more): the strokes of the path a run keeps.
std::vector<std::vector<double>> result_strokes(const vilo::object::ObjectResult& result,
                                                const ObjectArea& area);

// The selection for a whole canvas: `coverage` (drawable pixels) placed at
// the area's offsets, nothing selected elsewhere; only the part of the
// layer on the canvas can be selected.
std::vector<uint8_t> canvas_selection(const vilo::object::ByteMask& coverage,
                                      const ObjectArea& area, int canvas_width, int canvas_height);

// What a finished run means for the call: applied (success), or the status
// and the untranslated message it ends with, the image left as it was.
struct ObjectVerdict {
  CallStatus status = CallStatus::success;
  const char* message = nullptr;  // null on success and on cancel
};
// A run that found nothing on the canvas is refused: the selection is never
// emptied by it. `area` places the result's coverage on the canvas.
ObjectVerdict object_verdict(const vilo::object::ObjectResult& result, const ObjectArea& area,
                             int canvas_width, int canvas_height);

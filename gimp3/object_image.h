#pragma once
// One object run on a GIMP 3 image: its inputs read through GEGL (every
// precision, grey, indexed through its colormap, alpha), the engine on a
// worker thread with GIMP's progress bar, and the result made the selection
// (and, when asked, a path) in one undo group. Nothing in the image changes
// before the result is there, so a failed, refused or cancelled run leaves
// the image as it was.

#include <libgimp/gimp.h>

#include <memory>

#include "core/object/object_select.h"
#include "core/procedures/object_settings.h"
#include "core/procedures/object_transfer.h"
#include "core/procedures/object_worker.h"
#include "core/procedures/run_plan.h"
#include "gimp3/run_target.h"

// What a run looks at, read once (a dialog's preview runs share it). The
// start is the selection's own bytes (every part and hole), else the area
// the first stroke of the first path encloses, else the drawable's frame.
struct ObjectInputs {
  GimpImage* image = nullptr;
  GimpDrawable* drawable = nullptr;
  ObjectArea area;
  RunTarget target;  // the layer as read, checked before the result is applied
  vilo::object::ObjectStart start;
  std::shared_ptr<const vilo::object::ObjectImage> pixels;
};
ObjectInputs read_object_inputs(GimpImage* image, GimpDrawable* drawable);

// The hints of a channel over the drawable's area; null for none.
ObjectHints read_object_hints(GimpChannel* channel, const ObjectArea& area);

// Runs the engine with GIMP's progress bar and applies its result.
// `*message` is set (translated) on anything but success.
CallStatus run_object_selection(const ObjectInputs& inputs, const ObjectHints& hints,
                                const ObjectSettings& settings, const char** message);

// Waits for a run already going with GIMP's progress bar, then applies its
// result as run_object_selection does.
CallStatus finish_object_run(const ObjectInputs& inputs, ObjectWorker& worker,
                             const ObjectSettings& settings, const char** message);

#pragma once
// One object run on the image: its inputs read from the image, the engine on
// a worker thread with the host's progress bar, and the result made the
// selection (and, when asked, a path) in one undo group. Nothing in the
// image changes before the result is there, so a failed, refused or
// cancelled run leaves the image as it was.

#include <libgimp/gimp.h>

#include <memory>
#include <vector>

#include "core/object/object_select.h"
#include "core/procedures/object_settings.h"
#include "core/procedures/run_plan.h"
#include "gimp2/object_pixels.h"
#include "gimp2/run_target.h"

// What a run looks at, read once (a dialog's preview runs share it).
struct ObjectInputs {
  gint32 image = -1;
  gint32 drawable = -1;
  DrawableArea area;
  RunTarget target;  // the layer as read, checked before the result is applied
  vilo::object::ObjectStart start;
  std::shared_ptr<const vilo::object::ObjectImage> pixels;
};
ObjectInputs read_object_inputs(gint32 image, gint32 drawable);

// The hints of a channel over the drawable's area; null for -1.
ObjectHints read_hints(gint32 channel, const DrawableArea& area);

// Runs the engine with the host's progress bar and applies its result.
// `*message` is set (translated) on anything but success.
CallStatus run_object_selection(const ObjectInputs& inputs, const ObjectHints& hints,
                                const ObjectSettings& settings, const char** message);
// As above for inputs no longer needed: their start moves into the run, so
// the plug-in does not hold a second drawable-size copy of it meanwhile.
CallStatus run_object_selection(ObjectInputs&& inputs, const ObjectHints& hints,
                                const ObjectSettings& settings, const char** message);

// Makes a finished result the selection (and the path when the settings
// keep one), in one undo group. An empty result is refused: the selection
// is not emptied by a run that found nothing.
CallStatus apply_object_result(const ObjectInputs& inputs, const vilo::object::ObjectResult& result,
                               const ObjectSettings& settings, const char** message);

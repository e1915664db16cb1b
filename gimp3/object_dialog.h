#pragma once
// The object procedure's dialog on GIMP 3: the options bound to the
// procedure's config (GIMP's last values, reset and presets), a live
// preview that runs the engine as they change, and hints painted on it.

#include <libgimp/gimp.h>

#include "core/procedures/object_transfer.h"
#include "core/procedures/run_plan.h"
#include "gimp3/object_image.h"

// Shows the dialog; OK applies the outline its preview settled on (or runs
// again when a change came after the last preview started) and leaves the
// settings in the config. Cancel leaves the image as it was.
CallStatus object_dialog(GimpProcedure* procedure, GimpProcedureConfig* config,
                         const ObjectInputs& inputs, const ObjectHints& hints,
                         const char** message);

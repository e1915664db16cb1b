#pragma once
// The object procedure's dialog with its live preview.

#include "core/procedures/object_settings.h"
#include "core/procedures/run_plan.h"
#include "gimp2/object_driver.h"

// Shows the dialog; on OK applies the outline its preview showed (or, when
// the preview looked at a reduced copy, runs at full size) and leaves the
// chosen settings in `settings`. Cancel or closing: CallStatus::cancel and
// nothing changed.
CallStatus object_dialog(const ObjectInputs& inputs, const ObjectHints& hints,
                         ObjectSettings& settings, const char** message);

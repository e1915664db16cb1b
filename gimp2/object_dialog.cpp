#include "gimp2/object_dialog.h"

// Placeholder until the preview dialog lands: runs with the settings given.
CallStatus object_dialog(const ObjectInputs& inputs, const ObjectHints& hints,
                         ObjectSettings& settings, const char** message) {
  return run_object_selection(inputs, hints, settings, message);
}

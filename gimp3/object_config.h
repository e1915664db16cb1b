#pragma once
// The object procedure's arguments as GIMP 3 holds them: named ('-'), in
// the order, ranges and defaults of OBJECT_ARGUMENTS, the hints a channel
// of the image (or none) and keep-path a boolean. GIMP fills the config
// from the call or from the last values and keeps it as the next last
// values; the run and the dialog read it here.

#include <libgimp/gimp.h>

#include "core/procedures/object_settings.h"

// Adds the settings, the hints and keep-path (GIMP adds run mode, image and
// drawables itself).
void add_object_arguments(GimpProcedure* procedure);

// The settings the config holds (keep-path as 0 or 1).
ObjectSettings object_settings_from_config(GimpProcedureConfig* config);

// The hints channel the config holds; null for none. The caller owns a
// reference.
GimpChannel* object_hints_from_config(GimpProcedureConfig* config);

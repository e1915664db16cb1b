#pragma once
#include <libgimp/gimp.h>

#include "plugin/procedures.h"
#include "plugin/settings.h"

// The sixteen arguments shared by both procedures.
extern const GimpParamDef PROCEDURE_ARGUMENTS[ARGUMENT_COUNT];

// Copies arguments 3 to 15 of a non-interactive call into the settings,
// without range checks. `tension` (7) and `flexure` (8) cross over: scripts
// written for this plug-in rely on the crossing, so it stays.
void settings_from_arguments(const GimpParam* params, SnakeSettings& settings);

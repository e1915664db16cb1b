#pragma once
#include <libgimp/gimp.h>

#include "core/procedures/arguments.h"

// The sixteen arguments shared by both procedures, as the host's table.
extern const std::array<GimpParamDef, ARGUMENT_COUNT> PROCEDURE_ARGUMENTS;

// Copies arguments 3 to 15 of a non-interactive call into the settings
// (see settings_from_values: the 7th and 8th cross over).
void settings_from_arguments(const GimpParam* params, SnakeSettings& settings);

#pragma once
// The settings record and GIMP's procedure config, which holds the sixteen
// arguments by name ('-' in place of '_'). GIMP fills the config from the
// call's arguments or from the last values before the run starts, and keeps
// it as the next last values afterwards.

#include <libgimp/gimp.h>

#include <string>

#include "core/procedures/arguments.h"

// The name an argument is registered and looked up under.
std::string argument_property(const ArgumentSpec& spec);

// Adds arguments 3 to 15 to an image procedure (GIMP adds run mode, image
// and drawables itself), in their order, defaults from the defaults record.
// Ranges are the whole range of each type: the 2.10 procedures take any
// value, and scripts written for them must not start failing.
void add_setting_arguments(GimpProcedure* procedure);

// The record a run uses, read from the config (7th and 8th crossed as on
// 2.10; see settings_from_values).
SnakeSettings settings_from_config(GimpProcedureConfig* config);

#pragma once
#include "core/procedures/settings.h"

// Shows the options of the advanced procedure, editing the settings in
// place. Returns 1 when the user confirmed with OK, else 0; the record holds
// the user's edits either way.
int options_dialog(SnakeSettings* settings);

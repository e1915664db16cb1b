#pragma once
#include <libgimp/gimp.h>

// Shows the options of the advanced procedure, editing the config in place.
// True when the user confirmed with OK.
bool options_dialog(GimpProcedure* procedure, GimpProcedureConfig* config);

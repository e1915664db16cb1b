#pragma once
// What every GIMP 3 procedure of the plug-in checks and hands back alike.

#include <libgimp/gimp.h>

#include "core/procedures/run_plan.h"

// The return values of a call that did not succeed; `message` (translated,
// may be null) becomes the GError GIMP shows and scripts raise.
GimpValueArray* procedure_failure(GimpProcedure* procedure, CallStatus status, const char* message);

// How many drawables the NULL-terminated array holds (0 for none at all).
int drawable_count(GimpDrawable** drawables);

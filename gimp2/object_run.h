#pragma once
#include <libgimp/gimp.h>

#include "core/procedures/run_plan.h"

// Carries out one call of the object procedure. `*message` is set
// (translated) when the call fails with something to say.
CallStatus run_object_procedure(gint nparams, const GimpParam* param, const char** message);

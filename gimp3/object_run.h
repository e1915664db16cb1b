#pragma once
// The run function of vilo-plug-in-object: checks the call, reads the
// image, shows the dialog in interactive runs, runs the engine and makes
// its result the selection.

#include <libgimp/gimp.h>

GimpValueArray* run_object_procedure(GimpProcedure* procedure, GimpRunMode run_mode,
                                     GimpImage* image, GimpDrawable** drawables,
                                     GimpProcedureConfig* config, gpointer data);

#pragma once
#include <libgimp/gimp.h>

// Carries out one call of the snake procedures (basic or advanced) and
// returns exactly one status, with a message on failure.
GimpValueArray* run_snake_procedure(GimpProcedure* procedure, GimpRunMode run_mode,
                                    GimpImage* image, GimpDrawable** drawables,
                                    GimpProcedureConfig* config, gpointer run_data);

#pragma once
#include <libgimp/gimp.h>

// Carries out one call of either procedure and reports exactly one status.
void run(const gchar* name, gint nparams, const GimpParam* param, gint* nreturn_vals,
         GimpParam** return_vals);

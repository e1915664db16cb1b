#pragma once
#include <libgimp/gimp.h>

#include "core/procedures/settings.h"

// One selection run on the image: finds the initial outline, moves it as a
// snake over a working copy of the drawable and replaces the selection with
// the result, all in one undo group. Reports nothing to its caller.
void select_object(gint32 image, GimpDrawable* drawable, const SnakeSettings& settings);

#pragma once
#include <libgimp/gimp.h>

#include "core/procedures/settings.h"

// One selection run on the image: finds the initial outline (the selection
// traced by GIMP, else the first stroke of the first path, else a frame
// around the drawable), moves it as a snake over the drawable's pixels and
// replaces the selection with the result, all in one undo group. The layer
// stack is never touched.
void select_object(GimpImage* image, GimpDrawable* drawable, const SnakeSettings& settings);

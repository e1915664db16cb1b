#pragma once
#include <libgimp/gimp.h>

#include "core/procedures/settings.h"

// How a run ended. A run that could not make a selection leaves the image
// as it was and says why.
struct RunOutcome {
  bool failed = false;
  const char* message = nullptr;  // why, translated; set only when failed
  bool cancelled = false;         // failed because the user cancelled it: no message
};

// One selection run on the image: finds the initial outline (every closed
// part of the selection as GIMP traces it, else the first stroke of the
// first path, else a frame around the drawable), moves it as a snake over
// the drawable's pixels and replaces the selection with the result, all in
// one undo group. The layer stack is never touched, and the image not until
// the result is ready (the traced path lives only while its points are read).
RunOutcome select_object(GimpImage* image, GimpDrawable* drawable, const SnakeSettings& settings);

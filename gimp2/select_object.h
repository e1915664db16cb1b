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

// One selection run on the image: finds the initial outline, moves it as a
// snake over the drawable's pixels and replaces the selection with the
// result, all in one undo group. The image is not touched until the result
// is ready (a host-made path of the selection lives only while its points
// are read), so a run that is cancelled or crashes leaves it as it was.
RunOutcome select_object(gint32 image, gint32 drawable, const SnakeSettings& settings);

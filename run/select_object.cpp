#include "run/select_object.h"

// Placeholder until the selection run lands: the call succeeds and leaves
// the image as it was.
void select_object(gint32, GimpDrawable*, const SnakeSettings&) {}

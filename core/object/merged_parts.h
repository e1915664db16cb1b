#pragma once
// Laying the coverage of a part run on its own onto a run's result.

#include "core/object/object_select.h"
#include "core/object/scale.h"

namespace vilo::object {

// `piece` (at.width * at.height) onto `into` at `at`, by max. True when a
// pixel is covered by both: the two outlines then overlap there, and their
// rings side by side, filled even-odd as GIMP fills a path, leave a hole.
bool paste_max(ByteMask& into, const ByteMask& piece, Rect at);

}  // namespace vilo::object

#pragma once
// Laying the coverage of a part run on its own onto a run's result.

#include "core/object/object_select.h"
#include "core/object/scale.h"

namespace vilo::object {

// `piece` (at.width * at.height) onto `into` at `at`, by max. True when a
// pixel is covered by both: the two outlines then overlap there, and their
// rings side by side, filled even-odd as GIMP fills a path, leave a hole.
bool paste_max(ByteMask& into, const ByteMask& piece, Rect at);

// The coverage (at.width * at.height, at `at` in `result`'s pixels) of a
// part run on its own, only its pieces (8-connected, >= 128) that lie
// wholly on `drawn` (>= 128, the part as drawn, at.width * at.height) and
// neither overlap nor touch what `result` covers (>= 128), as 255 or 0:
// for a part found only within a larger part's object, whose own run, its
// start half on that object and its bands on both, finds ground beside
// the object as readily as what the part holds apart from it (a plain box
// drawn over a disc's rim came back with 12000 px of ground around it).
ByteMask apart_from(const ByteMask& piece, const ByteMask& drawn, const ByteMask& result, Rect at);

}  // namespace vilo::object

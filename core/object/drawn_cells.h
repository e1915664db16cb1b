#pragma once
// Which part of the start as drawn each working pixel of the start belongs
// to. On a copy coarser than the drawable, two parts drawn a few pixels
// apart can share a working pixel and join there into one part: a small
// box 4 px from a large one on a 12 MP layer was measured, specks and all,
// as the large part, and its coin dropped as the large part's speck.

#include <cstdint>
#include <vector>

#include "core/object/object_select.h"
#include "core/object/working_copy.h"

namespace vilo::object {

// Per working pixel: for one inside wk.start, the drawn part (8-connected
// pixels >= 128 of `drawn`) most of whose pixels there have their centres
// in it; -1 outside wk.start. Empty when the start is drawn in one part,
// or when a working pixel of the start holds no drawn pixel's centre (its
// part is not known).
std::vector<int32_t> drawn_cells(const ByteMask& drawn, const Work& wk);

}  // namespace vilo::object

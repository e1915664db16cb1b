#pragma once
// The parts of a start of many parts that a run's result has nothing in,
// and those parts as drawn. A one-part start with nothing found is kept as
// drawn; a part beside others that found something must be too, not
// dropped while the run says it succeeded.

#include <cstdint>
#include <vector>

#include "core/object/object_select.h"
#include "core/object/regions.h"
#include "core/object/working_copy.h"

namespace vilo::object {

// Per part of `parts` (on wk's grid): 1 when `result` (drawable size, >= 128
// object) has nothing of the part's: none of its drawn pixels (>= 128 in
// `drawn`, whose working pixel is nearest to the part), and no piece that
// covers no drawn pixel within `margin` working pixels of the part's box
// whose pixels are nearest to it. A piece joined to drawn pixels is the
// object of the part it covers, though it may reach, by as much as the
// reach, nearer to another part. The result never lies further from the
// start than the reach, so margin = the reach in working pixels looks at
// all of it.
std::vector<uint8_t> empty_parts(const ByteMask& result, const ByteMask& drawn, const Work& wk,
                                 const StartParts& parts, const std::vector<uint8_t>& start,
                                 int32_t margin);

// Per part of `parts`: 1 when `look` marks it and the result has something
// of it, but only where a larger part's object covers it: every piece of
// `result` that covers the part's drawn pixels covers a larger part's drawn
// pixels too (a box drawn over a large disc's rim, the disc's result
// under a corner of it). What the part itself held (a coin beside the rim)
// was decided by looks learned mostly from the larger part, and may not be
// in the result. Parts not marked in `look` are 0: each look walks pieces
// of the result as far as a larger part's drawn pixels, or the whole piece
// of the part's own, so only parts small enough to run alone are looked at.
std::vector<uint8_t> within_larger_parts(const ByteMask& result, const ByteMask& drawn,
                                         const Work& wk, const StartParts& parts,
                                         const std::vector<uint8_t>& start,
                                         const std::vector<uint8_t>& look);

// The drawn start's pixels (>= 128) whose working pixel is nearest to a part
// marked in `which`, less pixels brushed as background: 255, else 0.
ByteMask drawn_parts(const ByteMask& drawn, const std::vector<Hint>* hints, const Work& wk,
                     const StartParts& parts, const std::vector<uint8_t>& start,
                     const std::vector<uint8_t>& which, int32_t margin);

// Each part's working pixels' box widened by `margin` working pixels, in
// drawable pixels, clipped to the drawable; empty for a part with no pixel
// of its own.
std::vector<Rect> part_boxes(const Work& wk, const StartParts& parts,
                             const std::vector<uint8_t>& start, int32_t margin, int32_t width,
                             int32_t height);

// Part `part`'s drawn pixels (>= 128, whose working pixel is nearest to it)
// within `crop`, as a mask of the crop's size: 255, else 0.
ByteMask drawn_part(const ByteMask& drawn, const Work& wk, const StartParts& parts, int32_t part,
                    Rect crop);

}  // namespace vilo::object

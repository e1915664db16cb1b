#pragma once
// Whether a few pixels the cut kept differ in colour from the start around
// them: a small object does (a dark stone on a wall), a compression block
// or a sliver along a faint edge of a plain sky or wall does not, and in
// place of such a start only that speck would be selected.

#include <cstdint>
#include <vector>

#include "core/object/features.h"

namespace vilo::object {

// `colour` the working copy's features (their leading colour planes, Lab
// or intensity x 100, are read); `part` and `start` 1 inside, of its size.
// The part stands out when its mean colour lies further from the mean of
// the start's pixels in a ring around it than three of their standard
// deviations, and by a difference the eye tells apart. The part is small:
// only its pixels and their ring are looked at.
bool part_stands_out(const Features& colour, const std::vector<uint8_t>& part,
                     const std::vector<uint8_t>& start);

}  // namespace vilo::object

#pragma once
// Single sweeps that keep the spacing of a closed contour within bounds.

#include "core/geometry/contour.h"

constexpr double LONGEST_GAP = 20.0;
constexpr double CROWDING_DISTANCE = 1.5;

// Puts the midpoint into every gap longer than LONGEST_GAP, stepping over the
// new midpoint; stops inserting at capacity. Returns 1 if anything was
// inserted.
int32_t insert_midpoints(Contour& contour);
// Drops every point closer than CROWDING_DISTANCE to both neighbours; the
// point that moves into a removed point's place is not examined in this
// sweep. Returns 1 if anything was removed.
int32_t remove_crowded_points(Contour& contour);

#pragma once
#include "core/image/grid.h"

// For every cell, the direction to the strongest edge value of its 5x5
// neighbourhood, scaled by how much stronger it is; ties go to the offset
// that comes first in the fixed scan order. New grid.
VectorGrid max_neighbour_force(const RealGrid& edge_map);

#pragma once
#include <cstdint>

#include "core/image/grid.h"

// The field at a real position by bilinear interpolation between pixel
// centres (cell (i, j) sits at (i + 0.5, j + 0.5)). Positions before the
// first centre use the first column or row; from the last centre on the
// result is (0, 0). A non-finite position gives (0, 0): no force.
Vector2 sample_force(const VectorGrid& field, int32_t width, int32_t height, double x, double y);

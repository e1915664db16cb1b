#pragma once
// The edge map, the snake's only view of the image. Neighbours outside the
// grid are clamped to the nearest cell everywhere here.

#include "core/image/grid.h"
#include "core/image/progress.h"

constexpr const char* EDGE_MAP_TITLE = N_("Laplace Operator");

// Edge values 0 to 255 from an intensity grid: a cell is marked only on the
// positive side of a Laplacian zero crossing (the darker side of an edge),
// with its cross strength scaled by 255.0 / (largest strength). Shows
// progress under EDGE_MAP_TITLE. Intensities are 0 to 255, as
// read_intensity makes them. Returns a new grid of the same size.
IntGrid laplace_edge_map(const IntGrid& intensity, Progress& progress);

// The edge map in [0, 1]: laplace_edge_map / 255.0. Returns a new grid.
RealGrid edge_map(const IntGrid& intensity, Progress& progress);

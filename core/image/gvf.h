#pragma once
// The gradient vector field: the gradient of the edge map, diffused over the
// whole image so that the snake is drawn to edges from a distance.

#include <cstdint>

#include "core/image/grid.h"
#include "core/image/progress.h"

constexpr const char* GVF_TITLE = N_("Gradient Vector Field");

// Central differences of the edge map; 0 across the borders. New grid.
// With threads > 1, runs of columns are made on worker threads, joined
// before it returns; the cells are the same.
VectorGrid gradient_field(const RealGrid& edge_map, int threads = 1);

// `iterations` explicit diffusion steps with weight `mu`, starting from the
// gradient G. Each step gives every cell, both components alike,
//
//   U' = ((1 - B) * U + 4 * mu * L) + B * G,   B = Gx * Gx + Gy * Gy,
//
// with U the field before the step and L a quarter of its 5-point Laplacian,
// a neighbour off the grid replaced by its mirror image inside. Higher `mu`
// spreads the edges' pull further per step; more iterations carry it
// further out. The plain transcription, two passes a step, is
// reference::gvf_field in tests/reference/straightforward.h; this one gives
// the same bits (see gvf.cpp). A copy of the gradient when iterations <= 0 or the grid is
// narrower or lower than 2. Shows progress under GVF_TITLE. `threads` worker
// threads may share the work (1: the calling thread only); they are joined
// before the call returns. Every cell is bit-identical whatever the count,
// and progress is reported from the calling thread. New grid; nothing is
// allocated per iteration, and memory does not grow with the count: any
// int32 count is safe, only its time grows.
VectorGrid gvf_field(const VectorGrid& gradient, int32_t iterations, double mu, Progress& progress,
                     int threads = 1);

// The same field, built in the gradient's own storage: for callers that
// release the gradient right afterwards, this saves a whole grid of peak
// memory. The gradient passed in is consumed (left empty).
VectorGrid gvf_field(VectorGrid&& gradient, int32_t iterations, double mu, Progress& progress,
                     int threads = 1);

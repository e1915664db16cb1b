#pragma once
// The pairwise pass: each free pixel takes the side its learned look favours
// unless keeping neighbours of similar colour together costs less; cuts are
// cheap where colour changes sharply, so the outline settles on edges and
// opens thin gaps the contour bridged.

#include <cstdint>
#include <vector>

#include "core/object/features.h"
#include "core/object/object_select.h"
#include "core/object/plane.h"

namespace vilo::object {

struct CutInput {
  int32_t width = 0, height = 0;
  int threads = 1;
  const ObjectParams& params;
};

// Weight of keeping two neighbours together per unit of the unary (at equal
// colour) for these params.
float cut_smoothness(const ObjectParams& params);

// unary: log ratio object / background per pixel (positive favours the
// object). colour: the planes whose differences make cuts cheap (the first
// colour_count planes are used). fixed: 1 object, 2 background, 0 decided by
// the cut. Returns 1 object / 0 background per pixel.
std::vector<uint8_t> pairwise_cut(const CutInput& in, const Plane& unary, const Features& colour,
                                  const std::vector<uint8_t>& fixed);

}  // namespace vilo::object

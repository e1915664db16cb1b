#pragma once
// The pairwise pass: each free pixel takes the side its learned look favours
// unless keeping neighbours of similar colour together costs less; cuts are
// cheap where colour changes sharply, so the outline settles on edges and
// opens thin gaps the contour bridged.

#include <cstdint>
#include <vector>

#include "core/object/features.h"
#include "core/object/max_flow.h"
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

// The working copy's cut, round after round as the models are learned again.
// The graph is built once and each round only changes its capacities; the
// flow of the round before stays valid under the change, so a round that
// changes little costs little, and the cut is the one a graph built afresh
// gives.
class PairwiseCut {
 public:
  // colour: the planes whose differences make cuts cheap (the first
  // colour_count planes are used); held: 1 object and 2 background for every
  // round, 0 for the pixels the rounds decide. Both must outlive the cut.
  PairwiseCut(const CutInput& in, const Features& colour, const std::vector<uint8_t>& held);
  // unary: log ratio object / background per pixel (positive favours the
  // object), at most kMaxUnary either way; outside: pixels (non-zero) held as
  // background in this round besides the held ones. The contrast that makes
  // edges cheap is measured over the pixels this round decides. Returns 1
  // object / 0 background per pixel; nothing (an empty vector) when `watch`
  // (asked from the calling thread only, while the flow runs) said stop,
  // and the cut is then of no further use.
  std::vector<uint8_t> cut(const Plane& unary, const std::vector<uint8_t>& outside,
                           ObjectObserver& watch);

  static constexpr float kMaxUnary = 8.f;

 private:
  CutInput in_;
  const Features& colour_;
  const std::vector<uint8_t>& held_;
  std::vector<int32_t> node_;  // pixel -> graph node, or -1 where held
  std::vector<int> row_edge_;  // the graph's first edge of each row (edges in pixel order)
  std::vector<int> strips_;    // first node of each band of rows the flow solves on its own first
  std::vector<float> term_;    // per node: source minus sink capacity in the graph now
  float hold_ = 0;             // a sink capacity no node's edges can outweigh
  MaxFlow flow_;
};

}  // namespace vilo::object

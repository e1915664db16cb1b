#pragma once
// The cut stage: rounds of a minimum cut on the working copy (colour-model
// unaries, a bounded texture vote, contrast-sensitive neighbour terms), with
// both looks re-learned from each round's decision, until a round hardly
// changes it.

#include <cstdint>
#include <vector>

#include "core/object/features.h"
#include "core/object/learning.h"
#include "core/object/object_select.h"
#include "core/object/plane.h"
#include "core/object/working_copy.h"

namespace vilo::object {

struct CutStageInput {
  const Work& wk;
  const Features& features;  // colour and texture, as the contour stage saw them
  const Features& colour;    // colour alone, finer
  const ObjectParams& params;
};

// What the last round decided and what the full-size pass reads of it.
struct CutOutcome {
  std::vector<uint8_t> labels;  // 1 object
  Plane unary;                  // the last round's own term per pixel
  Plane texture_ratio;          // the last round's log ratio from colour and texture
  Models colour_models;         // the last round's models over `colour`
};

// Starts from `mask` (the start when it is empty); `looks` holds the contour
// stage's models over `features` and is refit in every round. False when
// cancelled.
bool cut_stage(const CutStageInput& in, ObjectObserver& observer, const std::vector<uint8_t>& mask,
               Models& looks, CutOutcome& out);

}  // namespace vilo::object

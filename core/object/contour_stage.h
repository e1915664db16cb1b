#pragma once
// The contour stage: closed outlines on the working copy move by the learned
// look (the region force of contour_motion.h), re-learning as they go, until
// they stall twice in a row around a re-learn or run out of steps.

#include <cstdint>
#include <vector>

#include "core/object/features.h"
#include "core/object/learning.h"
#include "core/object/object_select.h"
#include "core/object/regions.h"
#include "core/object/working_copy.h"

namespace vilo::object {

struct ContourStageInput {
  const Work& wk;
  const Features& features;  // colour and texture
  const ObjectParams& params;
  const StartParts& parts;  // of the start, by which specks are measured
};

// `mask` holds the start and becomes the final mask (all 0 when the object
// vanished); `models` the last models learned. False when cancelled.
bool contour_stage(const ContourStageInput& in, ObjectObserver& observer,
                   std::vector<uint8_t>& mask, Models& models);

}  // namespace vilo::object

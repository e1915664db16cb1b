#pragma once
// What the inside and the outside of the current outline look like: two
// mixtures learned from the working copy, and the clipped log ratio of the
// two that drives the contour and the cut.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/object/features.h"
#include "core/object/gmm.h"
#include "core/object/plane.h"
#include "core/object/working_copy.h"

namespace vilo::object {

constexpr float kClip = 8.f;  // likelihood ratios are clipped to +-kClip

// The two looks, and the zones the strokes hold sway over (empty without
// hints; see hint_zone.h).
struct Models {
  Gmm in, out;
  std::vector<uint8_t> zone;
};

// Learns both mixtures from the current mask: the inside less a ring along
// the outline; the outside bands (or the border strip and the exterior for
// a frame start) less the same ring. `dist` is distances(wk, mask). A warm
// model (the last one over the same features) seeds a refit from fewer
// samples.
// With `inside_only`, the outside is left empty (the strokes' zones still
// come from both sides).
Models learn(const Work& wk, const Features& f, const std::vector<uint8_t>& mask,
             const Distances& dist, const Models* warm, bool inside_only = false);

// Clipped log ratio of the two models at pixel i, forced where the start
// bounds the object and where hints say.
float ratio_at(const Work& wk, const Features& f, const Models& m, size_t i);

// ratio_at over the copy; `only` (when given) limits the work to its non-zero
// pixels, others get -kClip or +kClip by `fallback`.
Plane likelihood(const Work& wk, const Features& f, const Models& m,
                 const std::vector<uint8_t>* only, const std::vector<uint8_t>* fallback);

}  // namespace vilo::object

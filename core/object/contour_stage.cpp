/*
 * Moves closed outlines over the working copy in small steps and turns them back into a mask every
 * tenth step. That snapshot is cleaned, traced into fresh rings and reported to the observer, then
 * compared with earlier ones to decide whether to re-learn the looks or stop. The force reads the
 * current models, so learning comes first and a new force after it.
 */
#include "core/object/contour_stage.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>

#include "core/object/contour_motion.h"
#include "core/object/lazy_field.h"
#include "core/object/outline.h"
#include "core/object/regions.h"

namespace vilo::object {

bool contour_stage(const ContourStageInput& in, ObjectObserver& observer,
                   std::vector<uint8_t>& mask, Models& models) {
  const Work& wk = in.wk;
  MotionSettings ms;
  ms.tension = 0.3f, ms.rigidity = 0.3f, ms.kappa = 2.0f;
  const std::vector<double> taps = smoothing_taps(ms.tension, ms.rigidity);
  // An effort of 0.5 gives 250 steps.
  const int max_iter = static_cast<int>(250 * (0.5f + in.params.effort));
  std::vector<Ring> rings = outer_rings(trace_mask(as_byte_mask(mask, wk.w, wk.h)));
  Distances dist = distances(wk, mask);
  models = learn(wk, in.features, mask, dist, nullptr);
  // The force: the ratio blurred at 1.5 working pixels, evaluated only where
  // the outline goes until the next re-learn.
  auto refresh = [&] {
    return std::make_unique<LazyField>(wk.w, wk.h, 1.5f, wk.threads, [&wk, &in, &models](size_t i) {
      return ratio_at(wk, in.features, models, i);
    });
  };
  std::unique_ptr<LazyField> force = refresh();
  std::deque<std::vector<uint8_t>> history;
  // Far enough back that the first stall re-learns: at step 30 the gap is 1030, not 20 or less.
  int last_learn = 0, stall_learn = -1000;
  for (int it = 1; it <= max_iter; ++it) {
    if (it % 3 == 0)
      for (Ring& r : rings) r.points = resample_closed(r.points, 2.5);
    force->prepare(rings);
    for (Ring& r : rings) step_ring(r.points, force->field(), ms, taps);
    if (it % 10) continue;
    std::vector<uint8_t> now = fill_positive(rings, wk.w, wk.h);
    if (clean_mask(now, wk.w, wk.h, in.parts, true) == 0) {
      mask.assign(wk.size(), 0);
      return true;
    }
    // Tracing the cleaned mask carries merged outlines and dropped specks into the next steps.
    rings = outer_rings(trace_mask(as_byte_mask(now, wk.w, wk.h)));
    observer.contour(to_drawable(rings, wk));
    observer.stage(ObjectStage::contour, static_cast<float>(it) / static_cast<float>(max_iter));
    if (observer.cancelled()) return false;
    history.push_back(now);
    if (history.size() > 3) history.pop_front();
    mask = now;
    // Three snapshots span 20 steps, so slow drift still counts as movement.
    const bool stalled = history.size() == 3 && mask_iou(history.front(), now) > 0.997;
    if (stalled && it - stall_learn <= 20) break;
    if (stalled || it - last_learn >= 30) {
      dist = distances(wk, mask);
      models = learn(wk, in.features, mask, dist, &models);
      // Field values already evaluated came from the old models, so the field is built anew.
      force = refresh();
      last_learn = it;
      if (stalled) stall_learn = it;
    }
  }
  return true;
}

}  // namespace vilo::object

/*
 * Grows a zone outward from each kind of stroke, admitting a neighbour when one mixture gives it a
 * higher density than another. The background pass fills the shared zone map first, so the object
 * pass finds those pixels taken.
 */
#include "core/object/hint_zone.h"

namespace vilo::object {
namespace {

// Breadth-first walk from the pixels brushed `marked` over pixels where
// `likes(i)` holds, at most `reach` steps.
template <class Likes>
void grow(const HintZoneInput& in, int8_t marked, uint8_t tag, std::vector<uint8_t>& zone,
          const Likes& likes) {
  const int32_t w = in.width, h = in.height;
  const std::vector<int8_t>& hint = *in.hint;
  std::vector<int32_t> steps(zone.size(), -1);
  std::vector<size_t> queue;
  for (size_t i = 0; i < zone.size(); ++i)
    if (hint[i] == marked) zone[i] = tag, steps[i] = 0, queue.push_back(i);
  for (size_t head = 0; head < queue.size(); ++head) {
    const size_t i = queue[head];
    // A pixel at the full reach stays in the zone but passes it no further.
    if (steps[i] >= in.reach) continue;
    const int32_t x = static_cast<int32_t>(i % w), y = static_cast<int32_t>(i / w);
    // A neighbour beyond the edge becomes i itself, which the loop skips: with w = 5, pixel 5 must
    // not step left to pixel 4, the end of the row above.
    const size_t next[4] = {x > 0 ? i - 1 : i, x + 1 < w ? i + 1 : i, y > 0 ? i - w : i,
                            y + 1 < h ? i + w : i};
    for (size_t j : next) {
      if (j == i || steps[j] >= 0 || zone[j] != kNoZone || hint[j] != 0) continue;
      steps[j] = steps[i] + 1;  // visited, whether or not it joins
      if (!likes(j)) continue;
      zone[j] = tag;
      queue.push_back(j);
    }
  }
}

}  // namespace

std::vector<uint8_t> hint_zones(const HintZoneInput& in) {
  std::vector<uint8_t> zone(static_cast<size_t>(in.width) * in.height, kNoZone);
  float x[kMaxFeatures];
  if (in.brushed_background && !in.brushed_background->empty())
    grow(in, -1, kBackgroundZone, zone, [&](size_t i) {
      in.features->gather(i, x);
      return log_density(*in.brushed_background, x) > log_density(*in.inside, x);
    });
  if (in.brushed_object && !in.brushed_object->empty())
    grow(in, 1, kObjectZone, zone, [&](size_t i) {
      // The bound limits growth only; brushed pixels are tagged without this test.
      if (!(*in.bound)[i]) return false;
      in.features->gather(i, x);
      return log_density(*in.brushed_object, x) > log_density(*in.outside, x);
    });
  return zone;
}

}  // namespace vilo::object

#pragma once
// Where a brushed hint reaches beyond the brushed pixels. A user who brushes
// "background" over part of one of two alike things expects that thing to
// go, not its twin elsewhere: the look of the brushed pixels counts as
// background only around the stroke. From each stroke the zone grows over
// neighbouring pixels that look more like the brushed pixels than like the
// object (or, for "object" strokes, more like them than like the
// surroundings), and no further than a fixed walk from the stroke.

#include <cstdint>
#include <vector>

#include "core/object/features.h"
#include "core/object/gmm.h"

namespace vilo::object {

enum : uint8_t { kNoZone = 0, kObjectZone = 1, kBackgroundZone = 2 };

struct HintZoneInput {
  int32_t width = 0, height = 0;
  const std::vector<int8_t>* hint = nullptr;    // +1 object, -1 background, 0 none
  const std::vector<uint8_t>* bound = nullptr;  // where the object may be
  const Features* features = nullptr;
  const Gmm* inside = nullptr;              // the object's look
  const Gmm* outside = nullptr;             // the surroundings' look
  const Gmm* brushed_object = nullptr;      // the look under "object" strokes
  const Gmm* brushed_background = nullptr;  // the look under "background" strokes
  // Steps (4-neighbour) a zone may walk from its stroke. Larger: a stroke
  // claims more of a big alike region, and risks more of an alike neighbour.
  int32_t reach = 32;
};

// kBackgroundZone / kObjectZone per pixel (the brushed pixels included);
// background zones are grown first and object zones do not enter them. The
// walk is serial in pixel order, so the result does not depend on threads.
std::vector<uint8_t> hint_zones(const HintZoneInput& in);

}  // namespace vilo::object

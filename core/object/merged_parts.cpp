#include "core/object/merged_parts.h"

#include <algorithm>

namespace vilo::object {

bool paste_max(ByteMask& into, const ByteMask& piece, Rect at) {
  bool both = false;
  for (int32_t y = 0; y < at.height; ++y)
    for (int32_t x = 0; x < at.width; ++x) {
      uint8_t& to = into.values[static_cast<size_t>(at.y + y) * into.width + at.x + x];
      const uint8_t v = piece.values[static_cast<size_t>(y) * at.width + x];
      both = both || (to > 0 && v > 0);
      to = std::max(to, v);
    }
  return both;
}

}  // namespace vilo::object

#include "core/object/part_contrast.h"

#include <algorithm>
#include <cmath>

namespace vilo::object {

namespace {

constexpr double kSpreads = 3;       // deviations of the ring the part must lie beyond
constexpr double kVisibleDelta = 5;  // Lab units: plainly told apart side by side
constexpr int32_t kRing = 3;         // working pixels around the part

// The start's pixels within kRing of the part (square reach), not in it.
std::vector<size_t> ring_around(const std::vector<uint8_t>& part, const std::vector<uint8_t>& start,
                                int32_t w, int32_t h) {
  std::vector<uint8_t> seen(part.size(), 0);
  std::vector<size_t> ring;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      if (!part[static_cast<size_t>(y) * w + x]) continue;
      for (int32_t v = std::max(0, y - kRing); v <= std::min(h - 1, y + kRing); ++v)
        for (int32_t u = std::max(0, x - kRing); u <= std::min(w - 1, x + kRing); ++u) {
          const size_t j = static_cast<size_t>(v) * w + u;
          if (part[j] || !start[j] || seen[j]) continue;
          seen[j] = 1;
          ring.push_back(j);
        }
    }
  return ring;
}

}  // namespace

bool part_stands_out(const Features& colour, const std::vector<uint8_t>& part,
                     const std::vector<uint8_t>& start) {
  const std::vector<size_t> ring = ring_around(part, start, colour.width, colour.height);
  double n_in = 0;
  for (uint8_t p : part) n_in += p;
  // Nothing to tell it from: nothing says it does not stand out.
  if (ring.empty() || n_in == 0) return true;
  const double n_ring = static_cast<double>(ring.size());
  double delta2 = 0, spread2 = 0;
  for (int k = 0; k < colour.colour_count; ++k) {
    const std::vector<float>& v = colour.planes[k].v;
    // The planes are scaled to a unit spread; back to Lab units.
    const double unscale = 1.0 / colour.gain[k];
    double in = 0, out = 0, out2 = 0;
    for (size_t i = 0; i < v.size(); ++i)
      if (part[i]) in += v[i] * unscale;
    for (size_t j : ring) {
      const double x = v[j] * unscale;
      out += x, out2 += x * x;
    }
    const double mean_out = out / n_ring;
    const double d = in / n_in - mean_out;
    delta2 += d * d;
    spread2 += std::fmax(out2 / n_ring - mean_out * mean_out, 0.0);
  }
  const double delta = std::sqrt(delta2);
  return delta >= kVisibleDelta && delta >= kSpreads * std::sqrt(spread2);
}

}  // namespace vilo::object

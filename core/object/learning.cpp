#include "core/object/learning.h"

#include <algorithm>

#include "core/object/hint_zone.h"
#include "core/object/parallel.h"
#include "core/object/sampling.h"

namespace vilo::object {
namespace {

constexpr int kSamples = 8000;      // per model, for a fit from scratch
constexpr int kWarmSamples = 4000;  // per model, for a refit that starts from the last models

// Every step-th pixel that take(i) picks, at most `most` of them (all pixels
// of `fallback` when take picks none).
template <class Take, class Fallback>
std::vector<float> samples_of(const Work& wk, const Features& f, int64_t most, const Take& take,
                              const Fallback& fallback) {
  std::vector<int64_t> rows = picked_per_row(wk.w, wk.h, wk.threads, take);
  int64_t count = 0;
  for (int64_t r : rows) count += r;
  if (count == 0) {
    rows = picked_per_row(wk.w, wk.h, wk.threads, fallback);
    for (int64_t r : rows) count += r;
    const int64_t step = std::max<int64_t>(1, (count + most - 1) / most);
    return every_step(f, rows, step, wk.threads, fallback);
  }
  const int64_t step = std::max<int64_t>(1, (count + most - 1) / most);
  return every_step(f, rows, step, wk.threads, take);
}

}  // namespace

// Brushed pixels are ordinary samples of their own side where the mask puts
// them there, never of the other side, and pixels in a stroke's zone train
// neither: their look is the stroke's, and counts around it only. The zones
// are grown by colour alone (texture measures change near every edge, so
// they would stop a zone short of the rim of what the stroke lies on).
Models learn(const Work& wk, const Features& f, const std::vector<uint8_t>& mask,
             const Distances& dist, const Models* warm, bool inside_only) {
  const Plane& din = dist.in;
  const Plane& dout = dist.out;
  GmmSettings gs;
  bool hinted = false;
  for (int8_t v : wk.hint) hinted |= v != 0;
  const int64_t most = warm ? kWarmSamples : kSamples;
  std::vector<uint8_t> role(wk.size(), 0);  // 1 inside, 2 outside
  auto assign_roles = [&](const std::vector<uint8_t>* zone) {
    parallel_bands(wk.threads, wk.h, [&](int b, int e) {
      for (size_t i = static_cast<size_t>(b) * wk.w; i < static_cast<size_t>(e) * wk.w; ++i) {
        uint8_t r = 0;
        if (mask[i]) {
          if (din.v[i] > kRing) r = 1;
        } else if (wk.frame) {
          if (wk.strip[i] || dout.v[i] > kRing) r = 2;
        } else if (!wk.start[i]) {
          if (wk.start_distance.v[i] <= kBand) r = 2;
        } else if (dout.v[i] > kRing && dout.v[i] <= kBand + kRing) {
          r = 2;
        }
        if ((wk.hint[i] > 0 && r == 2) || (wk.hint[i] < 0 && r == 1)) r = 0;
        if (zone && (*zone)[i] != kNoZone && wk.hint[i] == 0) r = 0;
        role[i] = r;
      }
    });
  };
  auto fit = [&](const Features& ff, const Gmm* seed_in, const Gmm* seed_out, bool both = true) {
    Models m;
    for (int which = 1; which <= (both ? 2 : 1); ++which) {
      auto by_role = [&](size_t i) { return role[i] == which; };
      auto by_mask = [&](size_t i) { return (which == 1) == (mask[i] != 0); };
      const std::vector<float> samples = samples_of(wk, ff, most, by_role, by_mask);
      (which == 1 ? m.in : m.out) =
          fit_gmm(samples, ff.dims(), gs, which == 1 ? seed_in : seed_out, wk.threads);
    }
    return m;
  };
  const std::vector<uint8_t>* last_zone = warm && !warm->zone.empty() ? &warm->zone : nullptr;
  if (!hinted) {
    assign_roles(nullptr);
    return fit(f, warm ? &warm->in : nullptr, warm ? &warm->out : nullptr, !inside_only);
  }
  // The strokes' looks, and the zones they reach by colour.
  const Features& look = *wk.colour;
  Gmm brushed[2];
  for (int which = 0; which < 2; ++which) {
    const int8_t marked = which == 0 ? 1 : -1;
    auto by_stroke = [&](size_t i) { return wk.hint[i] == marked; };
    brushed[which] = fit_gmm(samples_of(wk, look, kSamples, by_stroke, by_stroke), look.dims(), gs,
                             nullptr, wk.threads);
  }
  auto zones_by = [&](const Models& lm) {
    HintZoneInput zi;
    zi.width = wk.w, zi.height = wk.h;
    zi.hint = &wk.hint, zi.bound = &wk.bound, zi.features = &look;
    zi.inside = &lm.in, zi.outside = &lm.out;
    zi.brushed_object = &brushed[0], zi.brushed_background = &brushed[1];
    return hint_zones(zi);
  };
  assign_roles(last_zone);
  std::vector<uint8_t> zone = zones_by(fit(look, nullptr, nullptr));
  if (!last_zone) {  // a first fit: look again without the zone just found
    assign_roles(&zone);
    zone = zones_by(fit(look, nullptr, nullptr));
  }
  assign_roles(&zone);
  Models m = fit(f, warm ? &warm->in : nullptr, warm ? &warm->out : nullptr, !inside_only);
  m.zone = std::move(zone);
  return m;
}

float ratio_at(const Work& wk, const Features& f, const Models& m, size_t i) {
  if (wk.hint[i]) return wk.hint[i] > 0 ? kClip : -kClip;
  if (!wk.bound[i]) return -kClip;
  if (!m.zone.empty() && m.zone[i] != kNoZone) return m.zone[i] == kObjectZone ? kClip : -kClip;
  float x[kMaxFeatures];
  f.gather(i, x);
  return std::clamp(log_density(m.in, x) - log_density(m.out, x), -kClip, kClip);
}

Plane likelihood(const Work& wk, const Features& f, const Models& m,
                 const std::vector<uint8_t>* only, const std::vector<uint8_t>* fallback) {
  Plane l(wk.w, wk.h);
  parallel_bands(wk.threads, wk.h, [&](int b, int e) {
    for (size_t i = static_cast<size_t>(b) * wk.w; i < static_cast<size_t>(e) * wk.w; ++i)
      l.v[i] = only && !(*only)[i] ? ((*fallback)[i] ? kClip : -kClip) : ratio_at(wk, f, m, i);
  });
  return l;
}

}  // namespace vilo::object

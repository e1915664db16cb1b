#include "core/object/learning.h"

#include <algorithm>
#include <cmath>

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

// Every step_p-th pixel that take(i) picks among those nearest to part p
// (in scan order), with step_p such that part p gives about its share of
// `most` by `weight` (pixels per part): the samples of a start of many
// parts, where the ground of each part counts as much as its object does.
// A part of no weight gives none; all weights 0, as samples_of.
template <class Take, class Fallback>
std::vector<float> samples_by_part(const Work& wk, const Features& f, int64_t most,
                                   const std::vector<int64_t>& weight, const Take& take,
                                   const Fallback& fallback) {
  const std::vector<int32_t>& part = *wk.part_of;
  std::vector<int64_t> count(weight.size(), 0);
  int64_t total_weight = 0;
  for (int64_t v : weight) total_weight += v;
  for (size_t i = 0; i < wk.size(); ++i) count[part[i]] += take(i) ? 1 : 0;
  if (total_weight == 0) return samples_of(wk, f, most, take, fallback);
  std::vector<int64_t> step(weight.size(), 0);  // 0: none of the part's pixels
  for (size_t p = 0; p < weight.size(); ++p) {
    if (weight[p] == 0 || count[p] == 0) continue;
    const double share = static_cast<double>(most) * static_cast<double>(weight[p]) /
                         static_cast<double>(total_weight);
    step[p] = std::max<int64_t>(
        1, static_cast<int64_t>(std::ceil(static_cast<double>(count[p]) / std::max(1.0, share))));
  }
  const int d = f.dims();
  std::vector<float> out;
  std::vector<int64_t> seen(weight.size(), 0);
  for (size_t i = 0; i < wk.size(); ++i) {
    const int32_t p = part[i];
    if (!step[p] || !take(i)) continue;
    if (seen[p]++ % step[p]) continue;
    out.resize(out.size() + d);
    f.gather(i, &out[out.size() - d]);
  }
  if (out.empty()) return samples_of(wk, f, most, take, fallback);
  return out;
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
  // A start of many parts: a large part's surroundings are a band around
  // its outline, a small part's a band as wide around a few pixels, so
  // counted as they come a dozen small parts outweighed a large one's
  // ground many times over beside its object, and the ground it had to be
  // told from went short in the ground's look (a large disc came back with
  // a bulge of ground to its box's edge). The ground is sampled from each
  // part's surroundings in the share its inside has of the object's
  // samples, as if each part were learned alone.
  const bool by_part = wk.part_of && wk.parts > 1 && !wk.frame;
  auto fit = [&](const Features& ff, const Gmm* seed_in, const Gmm* seed_out, bool both = true) {
    Models m;
    std::vector<int64_t> inside;
    if (by_part && both) {
      inside.assign(wk.parts, 0);
      for (size_t i = 0; i < wk.size(); ++i) inside[(*wk.part_of)[i]] += role[i] == 1;
    }
    for (int which = 1; which <= (both ? 2 : 1); ++which) {
      auto by_role = [&](size_t i) { return role[i] == which; };
      auto by_mask = [&](size_t i) { return (which == 1) == (mask[i] != 0); };
      const std::vector<float> samples =
          by_part && which == 2 ? samples_by_part(wk, ff, most, inside, by_role, by_mask)
                                : samples_of(wk, ff, most, by_role, by_mask);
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

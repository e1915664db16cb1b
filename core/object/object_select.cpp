#include "core/object/object_select.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <optional>

#include "core/object/contour_motion.h"
#include "core/object/features.h"
#include "core/object/full_size_cut.h"
#include "core/object/gmm.h"
#include "core/object/hint_zone.h"
#include "core/object/lazy_field.h"
#include "core/object/outline.h"
#include "core/object/pairwise_cut.h"
#include "core/object/parallel.h"
#include "core/object/regions.h"
#include "core/object/sampling.h"
#include "core/object/scale.h"

namespace vilo::object {
namespace {

constexpr int32_t kMinSide = 8;    // smaller drawables have no room for a band around an object
constexpr int64_t kMinStart = 16;  // a start of fewer pixels says nothing about an object
constexpr float kClip = 8.f;       // likelihood ratios are clipped to +-kClip
static_assert(kClip <= PairwiseCut::kMaxUnary, "the cut holds nodes outside against any unary");
constexpr int kRing = 2;           // pixels each side of the outline left out of training
constexpr int kBand = 20;          // width of the outside training bands
constexpr int kFrameStrip = 6;     // the border strip that is background for a frame start
constexpr int kPad = kBand + kRing + 4;  // working pixels kept around the start
constexpr double kWorkPixels = 1e5;      // working copy at the default effort
// Cut, re-learn from the cut, cut again... until a round changes the
// decision by less than kCutSettled (IoU with the round before), after at
// least kMinCutRounds and at most kMaxCutRounds rounds. A loose start leaves
// models that still improve for many rounds; a tight one settles in two or
// three, so the cap costs nothing there.
constexpr int kMinCutRounds = 2;
constexpr int kMaxCutRounds = 12;
constexpr double kCutSettled = 0.995;
constexpr float kCutReach = 12.f;  // the cut may add up to this many working pixels outside
constexpr float kTextureVote = 4.f;
constexpr int kSamples = 8000;      // per model, for a fit from scratch
constexpr int kWarmSamples = 4000;  // per model, for a refit that starts from the last models

ObjectResult refused(const char* why) {
  ObjectResult r;
  r.status = ObjectStatus::refused;
  r.reason = why;
  return r;
}
ObjectResult cancelled() {
  ObjectResult r;
  r.status = ObjectStatus::cancelled;
  return r;
}

bool in_range(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// The working copy: a crop of the drawable around the start, reduced.
struct Work {
  Rect crop;
  int32_t w = 0, h = 0;
  double sx = 1, sy = 1;  // working pixels per drawable pixel
  ObjectImage image;
  std::vector<uint8_t> start, bound, strip;
  std::vector<int8_t> hint;          // +1 object, -1 background
  Plane start_distance;              // to the nearest start pixel
  const Features* colour = nullptr;  // colour alone, for the strokes' zones
  bool frame = false;
  int threads = 1;
  size_t size() const { return static_cast<size_t>(w) * h; }
};

std::vector<Ring> outer_rings(ObjectOutline o) {
  std::vector<Ring> out;
  for (auto& r : o.rings)
    if (ring_area(r) < 0) out.push_back(std::move(r));
  return out;
}

ByteMask as_byte_mask(const std::vector<uint8_t>& m, int32_t w, int32_t h) {
  ByteMask b{w, h, std::vector<uint8_t>(m.size())};
  for (size_t i = 0; i < m.size(); ++i) b.values[i] = m[i] ? 255 : 0;
  return b;
}

ObjectOutline to_drawable(const std::vector<Ring>& rings, const Work& wk) {
  ObjectOutline o;
  for (const Ring& r : rings) {
    Ring d;
    d.points.reserve(r.points.size());
    for (const Point& p : r.points)
      d.points.push_back({wk.crop.x + p.x / wk.sx, wk.crop.y + p.y / wk.sy});
    o.rings.push_back(std::move(d));
  }
  return o;
}

double mask_iou(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int64_t i = 0, u = 0;
  for (size_t k = 0; k < a.size(); ++k) i += a[k] & b[k], u += a[k] | b[k];
  return u ? static_cast<double>(i) / static_cast<double>(u) : 1.0;
}

// The two looks, and the zones the strokes hold sway over (empty without
// hints; see hint_zone.h).
struct Models {
  Gmm in, out;
  std::vector<uint8_t> zone;
};

// Distance of each pixel to the nearest pixel outside (in) and inside (out)
// a mask.
struct Distances {
  Plane in, out;
};
Distances distances(const Work& wk, const std::vector<uint8_t>& mask) {
  return {distance_to(mask, wk.w, wk.h, 0, wk.threads),
          distance_to(mask, wk.w, wk.h, 1, wk.threads)};
}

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

// Learns both mixtures from the current mask: the inside less a ring along
// the outline; the outside bands (or the border strip and the exterior for
// a frame start) less the same ring. Brushed pixels are ordinary samples of
// their own side where the mask puts them there, never of the other side,
// and pixels in a stroke's zone train neither: their look is the stroke's,
// and counts around it only. The zones are grown by colour alone (texture
// measures change near every edge, so they would stop a zone short of the
// rim of what the stroke lies on).
Models learn(const Work& wk, const Features& f, const std::vector<uint8_t>& mask,
             const Distances& dist, const Models* warm) {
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
  auto fit = [&](const Features& ff, const Gmm* seed_in, const Gmm* seed_out) {
    Models m;
    for (int which = 1; which <= 2; ++which) {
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
    return fit(f, warm ? &warm->in : nullptr, warm ? &warm->out : nullptr);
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
  Models m = fit(f, warm ? &warm->in : nullptr, warm ? &warm->out : nullptr);
  m.zone = std::move(zone);
  return m;
}

// Clipped log ratio of the two models at pixel i, forced where the start
// bounds the object and where hints say.
float ratio_at(const Work& wk, const Features& f, const Models& m, size_t i) {
  if (wk.hint[i]) return wk.hint[i] > 0 ? kClip : -kClip;
  if (!wk.bound[i]) return -kClip;
  if (!m.zone.empty() && m.zone[i] != kNoZone) return m.zone[i] == kObjectZone ? kClip : -kClip;
  float x[kMaxFeatures];
  f.gather(i, x);
  return std::clamp(log_density(m.in, x) - log_density(m.out, x), -kClip, kClip);
}

// ratio_at over the copy; `only` (when given) limits the work to its non-zero
// pixels, others get -kClip or +kClip by `fallback`.
Plane likelihood(const Work& wk, const Features& f, const Models& m,
                 const std::vector<uint8_t>* only, const std::vector<uint8_t>* fallback) {
  Plane l(wk.w, wk.h);
  parallel_bands(wk.threads, wk.h, [&](int b, int e) {
    for (size_t i = static_cast<size_t>(b) * wk.w; i < static_cast<size_t>(e) * wk.w; ++i)
      l.v[i] = only && !(*only)[i] ? ((*fallback)[i] ? kClip : -kClip) : ratio_at(wk, f, m, i);
  });
  return l;
}

struct Run {
  const ObjectParams& params;
  ObjectObserver& observer;
  Work wk;
  Features all, fine;
  int64_t start_area = 0;
};

// Frees what only the working-copy stages read (the feature planes but not
// their gains, the reduced image, the start's planes and hints).
void release_working_planes(Run& run) {
  for (Features* f : {&run.all, &run.fine}) std::vector<Plane>().swap(f->planes);
  Work& wk = run.wk;
  wk.image = ObjectImage();
  for (std::vector<uint8_t>* v : {&wk.start, &wk.bound, &wk.strip}) std::vector<uint8_t>().swap(*v);
  std::vector<int8_t>().swap(wk.hint);
  wk.start_distance = Plane();
}

// The contour stage: the outline moves by the learned look until it stalls
// twice in a row around a re-learn. Returns the final mask (empty when the
// object vanished); false when cancelled.
bool contour_stage(Run& run, std::vector<uint8_t>& mask, Models& models) {
  Work& wk = run.wk;
  MotionSettings ms;
  ms.tension = 0.3f, ms.rigidity = 0.3f, ms.kappa = 2.0f;
  const std::vector<double> taps = smoothing_taps(ms.tension, ms.rigidity);
  const int max_iter = static_cast<int>(250 * (0.5f + run.params.effort));
  const int64_t min_part = std::max<int64_t>(9, run.start_area / 500);
  std::vector<Ring> rings = outer_rings(trace_mask(as_byte_mask(mask, wk.w, wk.h)));
  Distances dist = distances(wk, mask);
  models = learn(wk, run.all, mask, dist, nullptr);
  // The force: the ratio blurred at 1.5 working pixels, evaluated only where
  // the outline goes until the next re-learn.
  auto refresh = [&] {
    return std::make_unique<LazyField>(
        wk.w, wk.h, 1.5f, wk.threads,
        [&wk, &run, &models](size_t i) { return ratio_at(wk, run.all, models, i); });
  };
  std::unique_ptr<LazyField> force = refresh();
  std::deque<std::vector<uint8_t>> history;
  int last_learn = 0, stall_learn = -1000;
  for (int it = 1; it <= max_iter; ++it) {
    if (it % 3 == 0)
      for (Ring& r : rings) r.points = resample_closed(r.points, 2.5);
    force->prepare(rings);
    for (Ring& r : rings) step_ring(r.points, force->field(), ms, taps);
    if (it % 10) continue;
    std::vector<uint8_t> now = fill_positive(rings, wk.w, wk.h);
    if (clean_mask(now, wk.w, wk.h, min_part, INT64_MAX) == 0) {
      mask.assign(wk.size(), 0);
      return true;
    }
    rings = outer_rings(trace_mask(as_byte_mask(now, wk.w, wk.h)));
    run.observer.contour(to_drawable(rings, wk));
    run.observer.stage(ObjectStage::contour, static_cast<float>(it) / static_cast<float>(max_iter));
    if (run.observer.cancelled()) return false;
    history.push_back(now);
    if (history.size() > 3) history.pop_front();
    mask = now;
    const bool stalled = history.size() == 3 && mask_iou(history.front(), now) > 0.997;
    if (stalled && it - stall_learn <= 20) break;
    if (stalled || it - last_learn >= 30) {
      dist = distances(wk, mask);
      models = learn(wk, run.all, mask, dist, &models);
      force = refresh();
      last_learn = it;
      if (stalled) stall_learn = it;
    }
  }
  return true;
}

}  // namespace

const char* validate(const ObjectParams& p) {
  if (!in_range(p.smoothness, 0.f, 1.f)) return "Smoothness must be between 0 and 1";
  if (!in_range(p.reach, 0.f, 256.f)) return "Reach must be between 0 and 256 pixels";
  if (!in_range(p.effort, 0.f, 1.f)) return "Effort must be between 0 and 1";
  if (!in_range(p.edge_pull, 0.f, 1.f)) return "Edge pull must be between 0 and 1";
  return nullptr;
}

ObjectResult select_object_region(const ObjectImage& image, const ObjectStart& start,
                                  const std::vector<Hint>* hints, const ObjectParams& params,
                                  int threads, ObjectObserver& observer) {
  if (const char* why = validate(params)) return refused(why);
  const int32_t w = image.width, h = image.height;
  if (w < kMinSide || h < kMinSide) return refused("The image is too small to select an object in");
  const int32_t colour = image.channels - (image.has_alpha ? 1 : 0);
  if ((colour != 1 && colour != 3) ||
      image.pixels.size() != static_cast<size_t>(w) * h * image.channels)
    return refused("The image data does not match its size");
  const size_t n = static_cast<size_t>(w) * h;
  bool frame = start.frame;
  if (!frame &&
      (start.inside.width != w || start.inside.height != h || start.inside.values.size() != n))
    return refused("The start does not match the image");
  if (hints && hints->size() != n) return refused("The hints do not match the image");
  threads = std::max(1, threads);
  const PoolScope workers(threads);  // one set of threads for every pass of this run

  // The start's extent.
  int64_t area = 0;
  int32_t bx0 = w, by0 = h, bx1 = -1, by1 = -1;
  if (!frame) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        if (start.inside.values[static_cast<size_t>(y) * w + x] >= 128) {
          ++area;
          bx0 = std::min(bx0, x), bx1 = std::max(bx1, x);
          by0 = std::min(by0, y), by1 = std::max(by1, y);
        }
    if (area == 0) return refused("The start is empty");
    if (area < kMinStart) return refused("The start is too small to hold an object");
    if (area == static_cast<int64_t>(n)) frame = true;  // nothing outside it to learn from
  }
  if (frame) bx0 = 0, by0 = 0, bx1 = w - 1, by1 = h - 1, area = static_cast<int64_t>(n);

  Run run{params, observer, {}, {}, {}, 0};
  Work& wk = run.wk;
  wk.frame = frame;
  wk.threads = threads;
  observer.stage(ObjectStage::features, 0.f);
  // Working scale: about `target` pixels over the start and its bands.
  const double target = kWorkPixels * std::pow(4.0, 2.0 * params.effort - 1.0);
  auto crop_for = [&](double s) {
    const int32_t pad = static_cast<int32_t>(std::ceil(params.reach + kPad / s));
    Rect r{bx0 - pad, by0 - pad, bx1 - bx0 + 1 + 2 * pad, by1 - by0 + 1 + 2 * pad};
    const int32_t x0 = std::max(0, r.x), y0 = std::max(0, r.y);
    const int32_t x1 = std::min(w, r.x + r.width), y1 = std::min(h, r.y + r.height);
    return Rect{x0, y0, x1 - x0, y1 - y0};
  };
  double s = 1.0;
  for (int round = 0; round < 2; ++round) {
    const Rect c = crop_for(s);
    s = std::min(1.0, std::sqrt(target / (static_cast<double>(c.width) * c.height)));
  }
  wk.crop = crop_for(s);
  wk.w = std::max<int32_t>(kMinSide, static_cast<int32_t>(std::lround(wk.crop.width * s)));
  wk.h = std::max<int32_t>(kMinSide, static_cast<int32_t>(std::lround(wk.crop.height * s)));
  wk.w = std::min(wk.w, wk.crop.width), wk.h = std::min(wk.h, wk.crop.height);
  wk.sx = static_cast<double>(wk.w) / wk.crop.width;
  wk.sy = static_cast<double>(wk.h) / wk.crop.height;
  wk.image = scale_area(image, wk.crop, wk.w, wk.h, threads);

  // Start, strip, hints and bound on the working grid.
  wk.start.assign(wk.size(), 0);
  wk.strip.assign(wk.size(), 0);
  wk.hint.assign(wk.size(), 0);
  if (frame) {
    for (int32_t y = 0; y < wk.h; ++y)
      for (int32_t x = 0; x < wk.w; ++x) {
        const int32_t edge = std::min(std::min(x, y), std::min(wk.w - 1 - x, wk.h - 1 - y));
        wk.start[static_cast<size_t>(y) * wk.w + x] = edge >= kFrameStrip / 2;
        wk.strip[static_cast<size_t>(y) * wk.w + x] = edge < kFrameStrip;
      }
  } else {
    const ByteMask sm = scale_area(start.inside, wk.crop, wk.w, wk.h, threads);
    for (size_t i = 0; i < wk.size(); ++i) wk.start[i] = sm.values[i] >= 128;
  }
  if (hints)
    for (int32_t y = 0; y < wk.h; ++y)
      for (int32_t x = 0; x < wk.w; ++x) {
        const int32_t fx = std::min(w - 1, wk.crop.x + static_cast<int32_t>((x + 0.5) / wk.sx));
        const int32_t fy = std::min(h - 1, wk.crop.y + static_cast<int32_t>((y + 0.5) / wk.sy));
        const Hint hv = (*hints)[static_cast<size_t>(fy) * w + fx];
        wk.hint[static_cast<size_t>(y) * wk.w + x] = hv == Hint::object       ? 1
                                                     : hv == Hint::background ? -1
                                                                              : 0;
      }
  int64_t work_area = 0;
  for (uint8_t v : wk.start) work_area += v;
  if (work_area < 9) return refused("The start is too small to hold an object");
  run.start_area = work_area;
  wk.start_distance = distance_to(wk.start, wk.w, wk.h, 1, threads);
  const float reach = std::max(1.0f, params.reach * static_cast<float>(wk.sx));
  wk.bound.assign(wk.size(), 0);
  for (size_t i = 0; i < wk.size(); ++i)
    wk.bound[i] = frame || wk.start_distance.v[i] <= reach || wk.hint[i] > 0;

  {
    const LabPlanes lab = lab_planes(wk.image, threads);
    run.all = measure_features(lab, 1.0f, true, threads);
    run.fine = measure_features(lab, 0.5f, false, threads);
    wk.colour = &run.fine;
  }
  if (observer.cancelled()) return cancelled();

  observer.stage(ObjectStage::contour, 0.f);
  std::vector<uint8_t> mask = wk.start;
  Models coarse;
  if (!contour_stage(run, mask, coarse)) return cancelled();
  int64_t mask_area = 0;
  for (uint8_t v : mask) mask_area += v;

  observer.stage(ObjectStage::cut, 0.f);
  CutInput ci{wk.w, wk.h, wk.threads, params};
  // Held for every round: outside the bound and brushed pixels.
  std::vector<uint8_t> held(wk.size(), 0);
  for (size_t i = 0; i < wk.size(); ++i)
    held[i] = !wk.bound[i] || wk.hint[i] < 0 ? 2 : wk.hint[i] > 0 ? 1 : 0;
  std::optional<PairwiseCut> pairwise(std::in_place, ci, run.fine, held);
  std::vector<uint8_t> labels = mask_area > 0 ? mask : wk.start;
  Plane unary;
  Models fine_models;
  Plane lc;
  for (int round = 0; round < kMaxCutRounds; ++round) {
    const Distances dl = distances(wk, labels);
    coarse = learn(wk, run.all, labels, dl, coarse.in.empty() ? nullptr : &coarse);
    fine_models = learn(wk, run.fine, labels, dl, round ? &fine_models : nullptr);
    // Held outside in this round: beyond the reach of the last decision.
    std::vector<uint8_t> outside(wk.size(), 0);
    std::vector<uint8_t> open(wk.size(), 0);
    for (size_t i = 0; i < wk.size(); ++i) {
      outside[i] = dl.out.v[i] > kCutReach;
      open[i] = (held[i] == 0 && !outside[i]) ||
                dl.out.v[i] <= kCutReach + 4;  // the full-size band reads these
    }
    lc = likelihood(wk, run.all, coarse, &open, &labels);
    const Plane lf = likelihood(wk, run.fine, fine_models, &open, &labels);
    // Colour decides; colour and texture together tip the balance by at most
    // kTextureVote either way (texture blurs across edges, so it may not
    // decide alone).
    unary = Plane(wk.w, wk.h);
    for (size_t i = 0; i < wk.size(); ++i)
      unary.v[i] = std::clamp(lf.v[i] + 0.5f * std::clamp(lc.v[i], -kTextureVote, kTextureVote),
                              -kClip, kClip);
    std::vector<uint8_t> cut = pairwise->cut(unary, outside);
    const bool settled = round + 1 >= kMinCutRounds && mask_iou(labels, cut) > kCutSettled;
    labels = std::move(cut);
    if (observer.cancelled()) return cancelled();
    observer.stage(
        ObjectStage::cut,
        settled ? 1.f : static_cast<float>(round + 1) / static_cast<float>(kMaxCutRounds));
    if (settled) break;
  }
  const int64_t min_part = std::max<int64_t>(9, run.start_area / 500);
  int64_t cut_area =
      clean_mask(labels, wk.w, wk.h, min_part, std::max<int64_t>(9, run.start_area / 2000));
  if (cut_area < run.start_area / 50) labels = wk.start;  // nothing stood out: keep the start

  // Back to drawable pixels, deciding again near the outline.
  observer.stage(ObjectStage::full_size, 0.f);
  const Plane& prior = lc;
  Plane doubt(wk.w, wk.h);
  for (size_t i = 0; i < wk.size(); ++i)
    doubt.v[i] = wk.bound[i] && !wk.hint[i] && labels[i] && unary.v[i] < 0;
  // The full-size pass reads only the decision, the prior, the doubt and the
  // colour models: the cut's graph and the working planes go first, so that
  // its tiles have the room to run side by side.
  pairwise.reset();
  unary = Plane();
  release_working_planes(run);
  const FullSizeInput fi{image,         hints,  wk.crop, wk.sx,          wk.sy,
                         labels,        prior,  &doubt,  fine_models.in, fine_models.out,
                         run.fine.gain, params, threads};
  ByteMask full = full_size_cut(fi);
  if (observer.cancelled()) return cancelled();
  observer.stage(ObjectStage::finish, 0.f);
  ObjectResult result;
  result.status = ObjectStatus::done;
  // Specks and pin-holes go with their rings.
  const double px_area = 1.0 / (wk.sx * wk.sy);
  const double min_ring = std::max(9.0, static_cast<double>(run.start_area) / 500 * px_area);
  const double min_hole = std::max(9.0, static_cast<double>(run.start_area) / 2000 * px_area);
  for (Ring& r : trace_mask(full).rings) {
    const double a = ring_area(r);
    if (a < 0 ? -a >= min_ring : a >= min_hole) result.outline.rings.push_back(std::move(r));
  }
  result.coverage = rasterise_outline(result.outline, w, h);
  observer.contour(result.outline);
  observer.stage(ObjectStage::finish, 1.f);
  return result;
}

ObjectResult select_object_region(const ObjectImage& image, const ObjectStart& start,
                                  const std::vector<Hint>* hints, const ObjectParams& params,
                                  int threads) {
  ObjectObserver quiet;
  return select_object_region(image, start, hints, params, threads, quiet);
}

}  // namespace vilo::object

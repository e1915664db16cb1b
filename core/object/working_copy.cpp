/*
 * Builds the reduced grid that object selection works on and converts masks and outlines to and
 * from it. make_working_copy first settles crop and scale together, then averages the image, and
 * then fills start, strip, hints, distance and bound on that same grid, each indexed y * w + x.
 * The crop origin with sx and sy is the link back to the drawable, used by to_drawable. A stop
 * during either averaging step returns early with an empty image, so callers check that before
 * they read the other fields.
 */
#include "core/object/working_copy.h"

#include <algorithm>
#include <cmath>

#include "core/object/cancel_watch.h"
#include "core/object/outline.h"

namespace vilo::object {
namespace {

constexpr int kPad = kBand + kRing + 4;  // working pixels kept around the start
constexpr double kWorkPixels = 1e5;      // working copy at the default effort

}  // namespace

// Each half step of effort multiplies the pixels by 4: 25,000 at effort 0, 100,000 at 0.5 and
// 400,000 at 1.
double working_pixels(const ObjectParams& params) {
  return kWorkPixels * std::pow(4.0, 2.0 * params.effort - 1.0);
}

int32_t working_pad(const ObjectParams& params) {
  return static_cast<int32_t>(std::ceil(params.reach + kPad));
}

Work make_working_copy(const ObjectImage& image, const ObjectStart& start,
                       const std::vector<Hint>* hints, const ObjectParams& params,
                       const StartBox& box, bool frame, int threads, ObjectObserver* watch) {
  const int32_t w = image.width, h = image.height;
  Work wk;
  wk.frame = frame;
  wk.threads = threads;
  // Working scale: about `target` pixels over the start and its bands.
  const double target = working_pixels(params);
  // reach is in drawable pixels but kPad in working ones, so only kPad is divided by the scale:
  // its 26 pixels take 52 drawable pixels at scale 0.5.
  auto crop_for = [&](double s) {
    const int32_t pad = static_cast<int32_t>(std::ceil(params.reach + kPad / s));
    Rect r{box.x0 - pad, box.y0 - pad, box.x1 - box.x0 + 1 + 2 * pad,
           box.y1 - box.y0 + 1 + 2 * pad};
    const int32_t x0 = std::max(0, r.x), y0 = std::max(0, r.y);
    const int32_t x1 = std::min(w, r.x + r.width), y1 = std::min(h, r.y + r.height);
    return Rect{x0, y0, x1 - x0, y1 - y0};
  };
  // The crop's padding depends on the scale and the scale on the crop's size, so both are refined
  // in turn. For a 1000 x 1000 box far from the borders, reach 0 and target 100,000, the crop goes
  // 1052, 1174, 1194 a side and the scale ends near 0.269, giving 322 x 322: close to the target,
  // not exact.
  double s = 1.0;
  for (int round = 0; round < 2; ++round) {
    const Rect c = crop_for(s);
    s = std::min(1.0, std::sqrt(target / (static_cast<double>(c.width) * c.height)));
  }
  wk.crop = crop_for(s);
  wk.w = std::max<int32_t>(kMinSide, static_cast<int32_t>(std::lround(wk.crop.width * s)));
  wk.h = std::max<int32_t>(kMinSide, static_cast<int32_t>(std::lround(wk.crop.height * s)));
  // The crop's size wins over kMinSide. scale_area limits its output the same way, so without this
  // w and h could differ from the image's real size.
  wk.w = std::min(wk.w, wk.crop.width), wk.h = std::min(wk.h, wk.crop.height);
  // Taken from the rounded sides, not from s, so that the grid's far edge falls exactly on the
  // crop's; sx and sy may therefore differ slightly.
  wk.sx = static_cast<double>(wk.w) / wk.crop.width;
  wk.sy = static_cast<double>(wk.h) / wk.crop.height;
  CancelWatch cancel(watch);
  wk.image = scale_area(image, wk.crop, wk.w, wk.h, threads, &cancel);
  if (cancel.said_stop()) {
    wk.image = ObjectImage();
    return wk;
  }

  wk.start.assign(wk.size(), 0);
  wk.strip.assign(wk.size(), 0);
  wk.hint.assign(wk.size(), 0);
  if (frame) {
    for (int32_t y = 0; y < wk.h; ++y)
      for (int32_t x = 0; x < wk.w; ++x) {
        // Steps to the nearest border of the crop. Pixels at 3 to 5 steps are in both the start
        // and the strip.
        const int32_t edge = std::min(std::min(x, y), std::min(wk.w - 1 - x, wk.h - 1 - y));
        wk.start[static_cast<size_t>(y) * wk.w + x] = edge >= kFrameStrip / 2;
        wk.strip[static_cast<size_t>(y) * wk.w + x] = edge < kFrameStrip;
      }
  } else {
    const ByteMask sm = scale_area(start.inside, wk.crop, wk.w, wk.h, threads, &cancel);
    if (cancel.said_stop()) {
      wk.image = ObjectImage();
      return wk;
    }
    // Averaged coverage goes back to 0/1: a pixel about half covered or more counts as inside.
    for (size_t i = 0; i < wk.size(); ++i) wk.start[i] = sm.values[i] >= 128;
  }
  if (hints)
    for (int32_t y = 0; y < wk.h; ++y)
      for (int32_t x = 0; x < wk.w; ++x) {
        // Hints are labels and can't be averaged, so the one under the working pixel's centre is
        // taken: at sx 0.5, x = 3 reads crop.x + 7. They are indexed over the whole drawable, not
        // the crop.
        const int32_t fx = std::min(w - 1, wk.crop.x + static_cast<int32_t>((x + 0.5) / wk.sx));
        const int32_t fy = std::min(h - 1, wk.crop.y + static_cast<int32_t>((y + 0.5) / wk.sy));
        const Hint hv = (*hints)[static_cast<size_t>(fy) * w + fx];
        wk.hint[static_cast<size_t>(y) * wk.w + x] = hv == Hint::object       ? 1
                                                     : hv == Hint::background ? -1
                                                                              : 0;
      }
  wk.start_distance = distance_to(wk.start, wk.w, wk.h, 1, threads);
  // reach in working pixels, at least 1 so that the outline can still move on a strongly reduced
  // copy.
  const float reach = std::max(1.0f, params.reach * static_cast<float>(wk.sx));
  wk.bound.assign(wk.size(), 0);
  // Object strokes count as bound even beyond reach; a frame start bounds nothing.
  for (size_t i = 0; i < wk.size(); ++i)
    wk.bound[i] = frame || wk.start_distance.v[i] <= reach || wk.hint[i] > 0;
  return wk;
}

Distances distances(const Work& wk, const std::vector<uint8_t>& mask) {
  return {distance_to(mask, wk.w, wk.h, 0, wk.threads),
          distance_to(mask, wk.w, wk.h, 1, wk.threads)};
}

double mask_iou(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int64_t i = 0, u = 0;
  // The bitwise sums count pixels only for 0/1 values, so 0/255 masks must not be passed; b needs
  // at least a's length.
  for (size_t k = 0; k < a.size(); ++k) i += a[k] & b[k], u += a[k] | b[k];
  return u ? static_cast<double>(i) / static_cast<double>(u) : 1.0;
}

ByteMask as_byte_mask(const std::vector<uint8_t>& mask, int32_t width, int32_t height) {
  ByteMask b{width, height, std::vector<uint8_t>(mask.size())};
  for (size_t i = 0; i < mask.size(); ++i) b.values[i] = mask[i] ? 255 : 0;
  return b;
}

// Takes the outline by value so that its rings can be moved out. Outer rings are those whose
// signed area is negative.
std::vector<Ring> outer_rings(ObjectOutline outline) {
  std::vector<Ring> out;
  for (auto& r : outline.rings)
    if (ring_area(r) < 0) out.push_back(std::move(r));
  return out;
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

}  // namespace vilo::object

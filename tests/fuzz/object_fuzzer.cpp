// The object engine on a small drawable (up to 40 x 40, room for its bands)
// of grey or colour, with or without alpha, whose pixels are a two-tone
// scene sprinkled with the values a float layer may hold (NaN, infinities,
// values past 0 and 1); any start (a shape, an empty one, the frame); hints
// or none; any settings (the non-finite and out-of-range ones must be
// refused, never run); 1 to 3 threads; and a cancel at any poll. Every run
// ends with a status: a refusal names its reason, a cancel comes only when
// asked for, and a finished run gives a drawable-size selection and a
// finite outline.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/object/object_select.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using namespace vilo::object;

constexpr int32_t LARGEST_SIDE = 40;

// Cancels at its n-th poll (never when n < 0); checks each stage's fraction.
struct CheckedObserver final : ObjectObserver {
  int polls_left = -1;
  bool asked = false;
  bool cancelled() override {
    if (polls_left < 0) return false;
    if (polls_left-- == 0) asked = true;
    return asked;
  }
  void stage(ObjectStage, float fraction) override {
    FUZZ_CHECK(fraction >= 0.f && fraction <= 1.f);
  }
  void contour(const ObjectOutline& outline) override {
    for (const Ring& r : outline.rings)
      for (const Point& p : r.points) FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y));
  }
};

// A value a float layer may hold: any of awkward_double's (NaN, infinities,
// extremes, any bits), or a plain one past 0 or past 1.
float awkward_pixel(FuzzedDataProvider& in) {
  if (in.ConsumeBool()) return static_cast<float>(awkward_double(in));
  return in.ConsumeBool() ? in.ConsumeFloatingPointInRange<float>(-4.f, 0.f)
                          : in.ConsumeFloatingPointInRange<float>(1.f, 1e6f);
}

// Inside an axis-aligned ellipse of the given box (x, y, width, height).
bool in_ellipse(int32_t x, int32_t y, const int32_t box[4]) {
  if (box[2] <= 0 || box[3] <= 0) return false;
  const double dx = (x + 0.5 - box[0] - box[2] / 2.0) / (box[2] / 2.0);
  const double dy = (y + 0.5 - box[1] - box[3] / 2.0) / (box[3] / 2.0);
  return dx * dx + dy * dy <= 1.0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const int32_t w = in.ConsumeIntegralInRange<int32_t>(1, LARGEST_SIDE);
  const int32_t h = in.ConsumeIntegralInRange<int32_t>(1, LARGEST_SIDE);
  const bool grey = in.ConsumeBool();
  const bool alpha = in.ConsumeBool();
  ObjectImage image;
  image.width = w, image.height = h;
  image.channels = (grey ? 1 : 3) + (alpha ? 1 : 0);
  image.has_alpha = alpha;
  const size_t n = static_cast<size_t>(w) * h;
  image.pixels.assign(n * image.channels, 0.f);

  // A two-tone scene: an ellipse of one colour on a ground of another.
  int32_t object[4];
  for (int32_t& v : object) v = in.ConsumeIntegralInRange<int32_t>(0, LARGEST_SIDE);
  float tone[2][4];
  for (auto& t : tone)
    for (float& c : t) c = in.ConsumeFloatingPointInRange<float>(0.f, 1.f);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const float* t = tone[in_ellipse(x, y, object) ? 1 : 0];
      float* px = &image.pixels[(static_cast<size_t>(y) * w + x) * image.channels];
      for (int32_t c = 0; c < image.channels; ++c) px[c] = t[c];
    }
  const int sprinkles = in.ConsumeIntegralInRange<int>(0, 12);
  for (int k = 0; k < sprinkles; ++k)
    image.pixels[in.ConsumeIntegralInRange<size_t>(0, image.pixels.size() - 1)] =
        awkward_pixel(in);

  ObjectStart start;
  start.frame = in.ConsumeBool();
  if (!start.frame) {
    int32_t box[4];
    for (int32_t& v : box) v = in.ConsumeIntegralInRange<int32_t>(-4, LARGEST_SIDE + 4);
    const bool rectangle = in.ConsumeBool();
    start.inside = {w, h, std::vector<uint8_t>(n, 0)};
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const bool inside = rectangle ? x >= box[0] && x < box[0] + box[2] && y >= box[1] &&
                                            y < box[1] + box[3]
                                      : in_ellipse(x, y, box);
        start.inside.values[static_cast<size_t>(y) * w + x] = inside ? 255 : 0;
      }
    if (in.ConsumeBool()) start.inside.width += in.ConsumeIntegralInRange<int32_t>(-1, 1);
  }

  std::vector<Hint> hints;
  const bool hinted = in.ConsumeBool();
  if (hinted) {
    hints.assign(n, Hint::none);
    const int strokes = in.ConsumeIntegralInRange<int>(0, 3);
    for (int k = 0; k < strokes; ++k) {
      const Hint kind = in.ConsumeBool() ? Hint::object : Hint::background;
      const int32_t x0 = in.ConsumeIntegralInRange<int32_t>(0, w - 1);
      const int32_t y0 = in.ConsumeIntegralInRange<int32_t>(0, h - 1);
      const int32_t x1 = std::min(w, x0 + in.ConsumeIntegralInRange<int32_t>(1, 8));
      const int32_t y1 = std::min(h, y0 + in.ConsumeIntegralInRange<int32_t>(1, 8));
      for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) hints[static_cast<size_t>(y) * w + x] = kind;
    }
    if (in.ConsumeBool()) hints.pop_back();  // hints of the wrong size
  }

  ObjectParams params;
  for (float* knob : {&params.smoothness, &params.reach, &params.effort, &params.edge_pull})
    if (in.ConsumeBool()) *knob = static_cast<float>(awkward_double(in));
  const int threads = in.ConsumeIntegralInRange<int>(1, 3);
  CheckedObserver observer;
  if (in.ConsumeBool()) observer.polls_left = in.ConsumeIntegralInRange<int>(0, 400);

  const ObjectResult r =
      select_object_region(image, start, hinted ? &hints : nullptr, params, threads, observer);
  switch (r.status) {
    case ObjectStatus::refused:
      FUZZ_CHECK(r.reason != nullptr);
      break;
    case ObjectStatus::cancelled:
      FUZZ_CHECK(observer.asked);
      break;
    case ObjectStatus::done:
      FUZZ_CHECK(validate(params) == nullptr);
      FUZZ_CHECK(r.coverage.width == w && r.coverage.height == h);
      FUZZ_CHECK(r.coverage.values.size() == n);
      for (const Ring& ring : r.outline.rings) {
        FUZZ_CHECK(ring.points.size() >= 3);
        for (const Point& p : ring.points) FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y));
      }
      break;
    default:
      FUZZ_CHECK(false);
  }
  return 0;
}

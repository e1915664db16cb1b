// The engine end to end on synthetic scenes: shapes found from rough and
// frame starts, topology kept, bad input refused.
#include "core/object/object_select.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/object/outline.h"
#include "object_scenes.h"

namespace {

using namespace vilo::object;
using namespace object_scenes;

struct SceneCase {
  int line;
  const char* name;
  Scene scene;
  ObjectStart start;
  double min_iou;
};

ObjectStart ellipse(int32_t w, int32_t h, double cx, double cy, double rx, double ry) {
  return {ellipse_start(w, h, cx, cy, rx, ry), false};
}
ObjectStart frame() { return {{}, true}; }

std::vector<SceneCase> scenes() {
  const int32_t w = 200, h = 160;
  std::vector<SceneCase> c;
  c.push_back({__LINE__, "dark disc, rough ellipse", paint(w, h, 0.2f, 0.8f, 0.f, disc(95, 82, 45)),
               ellipse(w, h, 100, 78, 68, 58), 0.97});
  c.push_back({__LINE__, "light disc, rough ellipse",
               paint(w, h, 0.85f, 0.3f, 0.f, disc(105, 80, 40)), ellipse(w, h, 98, 84, 62, 60),
               0.97});
  c.push_back({__LINE__, "dark disc, frame", paint(w, h, 0.2f, 0.8f, 0.f, disc(95, 82, 45)),
               frame(), 0.97});
  c.push_back({__LINE__, "light disc, frame", paint(w, h, 0.85f, 0.3f, 0.f, disc(105, 80, 40)),
               frame(), 0.97});
  c.push_back({__LINE__, "noisy disc", paint(w, h, 0.35f, 0.65f, 0.25f, disc(100, 80, 42)),
               ellipse(w, h, 100, 80, 64, 60), 0.97});
  c.push_back({__LINE__, "U shape", paint(w, h, 0.2f, 0.75f, 0.f, u_shape(50, 30, 150, 130, 25)),
               ellipse(w, h, 100, 80, 80, 72), 0.97});
  return c;
}

TEST(SelectObjectRegion, FindsShapesFromRoughAndFrameStarts) {
  for (const SceneCase& c : scenes()) {
    SCOPED_TRACE(c.line);
    const ObjectResult r = select_object_region(c.scene.image, c.start, nullptr, {}, 4);
    ASSERT_EQ(r.status, ObjectStatus::done) << c.name;
    const double score = iou(r.coverage, c.scene.truth);
    std::printf("%-28s IoU %.4f\n", c.name, score);
    EXPECT_GE(score, c.min_iou) << c.name;
  }
}

TEST(SelectObjectRegion, KeepsSeparateObjectsAndHoles) {
  const int32_t w = 220, h = 160;
  // Two discs in one start: both come back as separate parts.
  const auto two = [](double x, double y) {
    return disc(60, 80, 32)(x, y) || disc(160, 80, 32)(x, y);
  };
  const Scene pair = paint(w, h, 0.2f, 0.8f, 0.03f, two);
  const ObjectResult r2 =
      select_object_region(pair.image, ellipse(w, h, 110, 80, 104, 60), nullptr, {}, 3);
  ASSERT_EQ(r2.status, ObjectStatus::done);
  EXPECT_GE(iou(r2.coverage, pair.truth), 0.97);
  int parts = 0;
  for (const Ring& ring : r2.outline.rings) parts += ring_area(ring) < 0;
  EXPECT_EQ(parts, 2);
  // A ring: its hole shows the ground and stays a hole.
  const auto annulus = [](double x, double y) {
    return disc(110, 80, 60)(x, y) && !disc(110, 80, 26)(x, y);
  };
  const Scene ring = paint(w, h, 0.75f, 0.25f, 0.03f, annulus);
  const ObjectResult rr =
      select_object_region(ring.image, ellipse(w, h, 110, 80, 80, 72), nullptr, {}, 3);
  ASSERT_EQ(rr.status, ObjectStatus::done);
  EXPECT_GE(iou(rr.coverage, ring.truth), 0.97);
  EXPECT_LT(rr.coverage.values[80 * w + 110], 128);
}

TEST(SelectObjectRegion, ResultDoesNotDependOnThreadCount) {
  const Scene s = paint(180, 150, 0.3f, 0.7f, 0.2f, u_shape(40, 30, 140, 120, 28));
  const ObjectStart st = ellipse(180, 150, 90, 75, 72, 64);
  const ObjectResult one = select_object_region(s.image, st, nullptr, {}, 1);
  for (int threads : {2, 5, 16}) {
    SCOPED_TRACE(threads);
    const ObjectResult many = select_object_region(s.image, st, nullptr, {}, threads);
    EXPECT_EQ(many.coverage.values, one.coverage.values);
  }
}

TEST(SelectObjectRegion, HintsOverrideTheLearnedLook) {
  // Two discs of different tones; a background hint on one leaves only the
  // other.
  const int32_t w = 220, h = 160;
  Scene s = paint(w, h, 0.2f, 0.8f, 0.f, disc(60, 80, 30));
  const Scene other = paint(w, h, 0.3f, 0.8f, 0.f, disc(160, 80, 30));
  for (size_t i = 0; i < s.image.pixels.size(); ++i)
    s.image.pixels[i] = std::min(s.image.pixels[i], other.image.pixels[i]);
  std::vector<Hint> hints(static_cast<size_t>(w) * h, Hint::none);
  for (int y = 70; y < 90; ++y)
    for (int x = 150; x < 170; ++x) hints[static_cast<size_t>(y) * w + x] = Hint::background;
  const ObjectResult r =
      select_object_region(s.image, ellipse(w, h, 110, 80, 104, 60), &hints, {}, 2);
  ASSERT_EQ(r.status, ObjectStatus::done);
  EXPECT_GE(iou(r.coverage, s.truth), 0.95);
}

class Cancelling : public ObjectObserver {
 public:
  bool cancelled() override { return ++polls > 2; }
  void contour(const ObjectOutline& o) override { seen += !o.rings.empty(); }
  int polls = 0, seen = 0;
};

TEST(SelectObjectRegion, StopsWhenCancelled) {
  const Scene s = paint(200, 160, 0.2f, 0.8f, 0.1f, disc(100, 80, 40));
  Cancelling obs;
  const ObjectResult r =
      select_object_region(s.image, ellipse(200, 160, 100, 80, 60, 55), nullptr, {}, 2, obs);
  EXPECT_EQ(r.status, ObjectStatus::cancelled);
  EXPECT_GE(obs.seen, 1);
}

TEST(SelectObjectRegion, RefusesDegenerateInputWithAReason) {
  const Scene ok = paint(64, 48, 0.2f, 0.8f, 0.f, disc(32, 24, 12));
  const ObjectStart ok_start = ellipse(64, 48, 32, 24, 20, 16);
  struct Case {
    int line;
    ObjectImage image;
    ObjectStart start;
    ObjectParams params;
    std::vector<Hint> hints;
  };
  const float nan = std::nanf("");
  ObjectParams bad_smooth, bad_reach, bad_effort, bad_pull;
  bad_smooth.smoothness = nan;
  bad_reach.reach = -1.f;
  bad_effort.effort = INFINITY;
  bad_pull.edge_pull = 2.f;
  ObjectImage wrong_size = ok.image;
  wrong_size.pixels.pop_back();
  ObjectImage two_channels = ok.image;
  two_channels.channels = 2;
  ByteMask few{64, 48, std::vector<uint8_t>(64 * 48, 0)};
  for (int i = 0; i < 5; ++i) few.values[24 * 64 + 30 + i] = 255;
  const std::vector<Case> cases = {
      {__LINE__, {1, 1, 1, false, {0.5f}}, {{1, 1, {255}}, false}, {}, {}},
      {__LINE__, {1, 40, 1, false, std::vector<float>(40, 0.5f)}, {{}, true}, {}, {}},
      {__LINE__, {40, 1, 3, false, std::vector<float>(120, 0.5f)}, {{}, true}, {}, {}},
      {__LINE__, ok.image, {{64, 48, std::vector<uint8_t>(64 * 48, 0)}, false}, {}, {}},
      {__LINE__, ok.image, {few, false}, {}, {}},
      {__LINE__, ok.image, {{32, 24, std::vector<uint8_t>(32 * 24, 255)}, false}, {}, {}},
      {__LINE__, ok.image, ok_start, bad_smooth, {}},
      {__LINE__, ok.image, ok_start, bad_reach, {}},
      {__LINE__, ok.image, ok_start, bad_effort, {}},
      {__LINE__, ok.image, ok_start, bad_pull, {}},
      {__LINE__, wrong_size, ok_start, {}, {}},
      {__LINE__, two_channels, ok_start, {}, {}},
      {__LINE__, ok.image, ok_start, {}, std::vector<Hint>(5, Hint::none)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ObjectResult r =
        select_object_region(c.image, c.start, c.hints.empty() ? nullptr : &c.hints, c.params, 2);
    EXPECT_EQ(r.status, ObjectStatus::refused);
    ASSERT_NE(r.reason, nullptr);
    EXPECT_GT(std::strlen(r.reason), 0u);
  }
  // A start covering everything works as a frame; an RGBA drawable works.
  ObjectImage rgba{64, 48, 4, true, {}};
  for (float v : ok.image.pixels) rgba.pixels.insert(rgba.pixels.end(), {v, v, v, 1.f});
  const ObjectResult whole = select_object_region(
      rgba, {{64, 48, std::vector<uint8_t>(64 * 48, 255)}, false}, nullptr, {}, 2);
  ASSERT_EQ(whole.status, ObjectStatus::done);
  EXPECT_GE(iou(whole.coverage, ok.truth), 0.9);
}

}  // namespace

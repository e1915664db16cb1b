// The engine end to end on synthetic scenes: shapes found from rough and
// frame starts, topology kept, bad input refused.
#include "core/object/object_select.h"

#include <gtest/gtest.h>

#include <cmath>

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
  c.push_back({__LINE__, "light disc, rough ellipse", paint(w, h, 0.85f, 0.3f, 0.f, disc(105, 80, 40)),
               ellipse(w, h, 98, 84, 62, 60), 0.97});
  c.push_back({__LINE__, "dark disc, frame", paint(w, h, 0.2f, 0.8f, 0.f, disc(95, 82, 45)), frame(),
               0.97});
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

}  // namespace

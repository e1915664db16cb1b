// How soon a cancel stops a run on a large layer. The host's Cancel (or a
// setting changed while a preview runs) is seen only when the run asks its
// observer; a stretch of work that never asks holds the cancel until it
// ends. Counted in the run's own looks, not in time: an observer notes how
// often it is asked within one stretch of a run, then, in a second run,
// cancels at the middle one and notes what the run does after it.
#include <gtest/gtest.h>

#include <vector>

#include "core/object/object_select.h"
#include "object_scenes.h"

namespace {

using namespace vilo::object;
using namespace object_scenes;

// Counts the looks within the stretch from stage(from, from_fraction) to the
// next stage() call (from_fraction below 0: from the run's start to its
// first stage() call); cancels at the `cancel_at`-th of them (0: never), and
// counts what comes after that.
class Stretch : public ObjectObserver {
 public:
  Stretch(ObjectStage from, float from_fraction, int cancel_at)
      : from_(from), fraction_(from_fraction), cancel_at_(cancel_at) {}
  bool cancelled() override {
    if (cancel_) ++looks_after;
    if (within_ && ++looks == cancel_at_) cancel_ = true;
    return cancel_;
  }
  void stage(ObjectStage s, float f) override {
    if (cancel_) ++told_after;
    within_ = s == from_ && f == fraction_;
  }
  int looks = 0, looks_after = 0, told_after = 0;

 private:
  const ObjectStage from_;
  const float fraction_;
  const int cancel_at_;
  bool within_ = fraction_ < 0, cancel_ = false;
};

struct Case {
  int line;
  const char* what;
  int32_t w, h;
  double radius, start_radius;  // the disc's and the start's, in layer heights
  ObjectParams params;
  ObjectStage from;
  float fraction;  // the stage's fraction that begins the stretch; -1: the run's start
};

TEST(CancelSoon, ALongStretchOfARunLooksForACancelAsItGoes) {
  // Each stretch is looked at at least this often: a cancel waits for at most
  // about this share of it.
  constexpr int kLeastLooks = 8;
  const ObjectParams defaults;
  ObjectParams effort1;
  effort1.effort = 1.f;
  const std::vector<Case> cases = {
      // The start read pixel by pixel before any stage begins: a quarter of
      // a second at 48 MP, on one thread whatever the run's threads.
      {__LINE__, "the start read on a 3 MP layer", 2000, 1500, 1 / 3.0, 1 / 2.4, defaults,
       ObjectStage::features, -1.f},
      // The working copy averaged from most of the layer: up to half a
      // second at 48 MP on one thread.
      {__LINE__, "the working copy of a 3 MP layer", 2000, 1500, 1 / 3.0, 1 / 2.4, defaults,
       ObjectStage::features, 0.f},
      // Every pixel of the crop, most of the layer: at 12 MP a second on one
      // thread, and three times that at 48 MP.
      {__LINE__, "the full-size pass on a 3 MP layer", 2000, 1500, 1 / 3.0, 1 / 2.4, defaults,
       ObjectStage::full_size, 0.f},
      // What a small part of a start of many parts runs alone on: a crop of
      // a working copy's size, at full size, on one thread. Its first cut
      // round's flow took 0.4-0.6 s.
      {__LINE__, "the first cut round of a part's own run", 618, 618, 0.013, 0.45, effort1,
       ObjectStage::cut, 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.what);
    const Scene s = paint(c.w, c.h, 0.3f, 0.7f, 0.2f, disc(c.w / 2.0, c.h / 2.0, c.h * c.radius));
    const double sr = c.h * c.start_radius;
    const ObjectStart start{ellipse_start(c.w, c.h, c.w / 2.0, c.h / 2.0, sr, sr)};
    Stretch plain(c.from, c.fraction, 0);
    ASSERT_EQ(select_object_region(s.image, start, nullptr, c.params, 1, plain).status,
              ObjectStatus::done);
    EXPECT_GE(plain.looks, kLeastLooks);
    Stretch stopping(c.from, c.fraction, (plain.looks + 1) / 2);
    const ObjectResult r = select_object_region(s.image, start, nullptr, c.params, 1, stopping);
    EXPECT_EQ(r.status, ObjectStatus::cancelled);
    EXPECT_TRUE(r.coverage.values.empty() && r.outline.rings.empty());
    EXPECT_EQ(stopping.looks_after, 0) << "the run went on after the cancel";
    EXPECT_EQ(stopping.told_after, 0) << "the run went on after the cancel";
  }
}

}  // namespace

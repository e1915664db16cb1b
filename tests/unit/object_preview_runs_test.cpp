// The preview's runs without a toolkit: what the host is told to show as
// one run replaces another, polled as its main loop would.

#include "core/procedures/object_preview_runs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "tests/unit/object_scenes.h"

namespace {

using vilo::object::Hint;
using vilo::object::ObjectOutline;

const char* untranslated(const char* text) { return text; }

// A small dark spot near the corner of a large drawable, and a start just
// around it: enough to run on alone, too small once an object stroke far
// away widens the working copy (the stroke counts wherever it is).
struct SmallStart {
  static constexpr int W = 1600, H = 1200;
  std::shared_ptr<const vilo::object::ObjectImage> image =
      std::make_shared<const vilo::object::ObjectImage>(
          object_scenes::paint(W, H, 0.2f, 0.8f, 0.05f, object_scenes::disc(30, 30, 3)).image);
  ObjectJob job(bool far_stroke) const {
    ObjectJob j;
    j.image = image;
    j.start.inside = object_scenes::ellipse_start(W, H, 30, 30, 4.5, 4.5);
    if (far_stroke) {
      auto hints = std::make_shared<std::vector<Hint>>(static_cast<size_t>(W) * H, Hint::none);
      for (int y = H - 20; y < H - 10; ++y)
        for (int x = W - 20; x < W - 10; ++x)
          (*hints)[static_cast<size_t>(y) * W + x] = Hint::object;
      j.hints = hints;
    }
    j.threads = 2;
    return j;
  }
};

// What the host was told last.
struct Shown {
  int calls = 0;
  bool moving = false;
  ObjectOutline outline;
  std::string status;
};

std::unique_ptr<PreviewRuns> runs_for(Shown& shown) {
  return std::make_unique<PreviewRuns>(
      [&shown](const ObjectOutline& outline, bool moving) {
        ++shown.calls;
        shown.outline = outline;
        shown.moving = moving;
      },
      [&shown](const std::string& text) { shown.status = text; }, untranslated, false);
}

// Polls until the newest run has ended and been reported.
void poll_until_ended(PreviewRuns& runs) {
  for (int i = 0; i < 100000; ++i) {
    runs.poll();
    if (runs.current() != nullptr && runs.current()->finished()) {
      runs.poll();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  FAIL() << "the run never ended";
}

}  // namespace

// A run that is refused has no outline: the host must not go on showing
// the outline of the run it replaced (nor march it as a run going on).
TEST(PreviewRuns, ARefusedRunLeavesNoOutlineOfTheRunBefore) {
  const SmallStart scene;
  Shown shown;
  auto runs = runs_for(shown);
  runs->request(scene.job(false), 0);
  // Until the first run has shown something, moving or settled.
  for (int i = 0; i < 100000 && shown.calls == 0; ++i) {
    runs->poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GT(shown.calls, 0);
  ASSERT_FALSE(shown.outline.rings.empty());

  runs->request(scene.job(true), 0);  // the far stroke ends
  poll_until_ended(*runs);
  ASSERT_EQ(runs->current()->result().status, vilo::object::ObjectStatus::refused);
  EXPECT_EQ(shown.status.rfind("Cannot select", 0), 0u) << shown.status;
  EXPECT_FALSE(shown.moving);
  EXPECT_TRUE(shown.outline.rings.empty()) << shown.outline.rings.size() << " rings still shown";
}

// The host's callbacks allocate (the contour is copied into the view): when
// memory runs out there, poll(), which the host calls from a C timeout,
// must not throw. The runs are dropped, so OK computes afresh instead of
// taking a run the view never showed, the status line says why, and the
// next change starts the preview again.
TEST(PreviewRuns, AHostCallbackOutOfMemoryDropsTheRunsAndTheNextRequestRunsAgain) {
  const SmallStart scene;
  Shown shown;
  int failures_left = 1;
  PreviewRuns runs(
      [&](const ObjectOutline& outline, bool moving) {
        if (!outline.rings.empty() && failures_left > 0) {
          --failures_left;
          throw std::bad_alloc();
        }
        ++shown.calls;
        shown.outline = outline;
        shown.moving = moving;
      },
      [&](const std::string& text) { shown.status = text; }, untranslated, false);
  runs.request(scene.job(false), 0);
  for (int i = 0; i < 100000 && failures_left > 0; ++i) {
    ASSERT_NO_THROW(runs.poll());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(failures_left, 0) << "no contour was ever shown";
  EXPECT_EQ(runs.current(), nullptr);
  EXPECT_EQ(shown.status.rfind("Not enough memory for the preview", 0), 0u) << shown.status;
  EXPECT_TRUE(shown.outline.rings.empty());
  EXPECT_FALSE(shown.moving);

  runs.request(scene.job(false), 0);
  poll_until_ended(runs);
  ASSERT_EQ(runs.current()->result().status, vilo::object::ObjectStatus::done);
  EXPECT_EQ(shown.status.rfind("Settled", 0), 0u) << shown.status;
  EXPECT_FALSE(shown.outline.rings.empty());
}

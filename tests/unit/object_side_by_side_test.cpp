// The parts of a start of many parts run alone, side by side on the run's
// threads. The run's observer (a host's) may be asked on the run's thread
// only. That thread asked it only between steps of its own parts: once it
// had none left it waited for the others without asking, so a cancel then
// waited for the slowest part (one can be a working copy's size). And the
// bar stood still at the finish stage's start while the parts ran (250 of
// the 376 ms of a 12 MP run with a dozen small boxes).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <new>
#include <thread>
#include <vector>

#include "core/object/object_select.h"
#include "core/object/side_by_side.h"
#include "object_scenes.h"

namespace {

using namespace vilo::object;

// Records what the run is told, and whether anything reached it from a
// thread other than the one that made it.
struct Told : ObjectObserver {
  const std::thread::id run_thread = std::this_thread::get_id();
  std::atomic<int> elsewhere{0};
  std::vector<ObjectStage> stages;
  std::vector<float> fractions;
  std::atomic<bool> stop{false};
  bool cancelled() override {
    note();
    return stop;
  }
  void stage(ObjectStage s, float f) override {
    note();
    stages.push_back(s);
    fractions.push_back(f);
  }
  void contour(const ObjectOutline&) override { note(); }
  void note() { elsewhere += std::this_thread::get_id() != run_thread; }
};

// Waits until `done()` or, so that a fault fails rather than hangs, a long
// while (nothing is measured by it).
template <class Done>
bool eventually(Done done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

TEST(SideBySide, ACancelWhileTheRunsThreadWaitsStopsThePartStillGoing) {
  // Two parts on two threads: the run's thread ends its own part once the
  // other has begun, and the cancel comes then, while it waits. The other
  // part polls until it is told to stop.
  Told run;
  std::atomic<bool> other_begun{false};
  std::atomic<int> stopped_by_cancel{0};
  const bool ran = run_side_by_side(
      2, {1, 1}, run, ObjectStage::finish, 0.f, 0.9f, [&](int, ObjectObserver& watch) {
        if (std::this_thread::get_id() == run.run_thread) {
          eventually([&] { return other_begun.load(); });
          run.stop = true;  // the user's cancel, seen at the run's next poll
          return;
        }
        other_begun = true;
        stopped_by_cancel += eventually([&] { return watch.cancelled(); });
      });
  EXPECT_FALSE(ran);
  EXPECT_EQ(stopped_by_cancel, 1) << "the part still going never heard of the cancel";
  EXPECT_EQ(run.elsewhere, 0);
}

TEST(SideBySide, APartRunningOutOfMemoryStopsThePartStillGoing) {
  // As above, the run's thread's part failing in place of the cancel: the
  // other part need not finish for a run that fails, and the failure comes
  // out once it has stopped.
  Told run;
  std::atomic<bool> other_begun{false};
  std::atomic<int> stopped{0};
  EXPECT_THROW(run_side_by_side(2, {1, 1}, run, ObjectStage::finish, 0.f, 0.9f,
                                [&](int, ObjectObserver& watch) {
                                  if (std::this_thread::get_id() == run.run_thread) {
                                    eventually([&] { return other_begun.load(); });
                                    throw std::bad_alloc();
                                  }
                                  other_begun = true;
                                  stopped += eventually([&] { return watch.cancelled(); });
                                }),
               std::bad_alloc);
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(run.elsewhere, 0);
}

TEST(SideBySide, TheBarRisesAsThePartsEndByTheirShare) {
  // Told on the run's thread only, rising, never back, ending where all are
  // done; on one thread, after each part by its weight.
  const std::vector<int64_t> weights = {3, 1, 0, 4};
  for (int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    Told run;
    std::atomic<int> parts{0};
    EXPECT_TRUE(run_side_by_side(threads, weights, run, ObjectStage::finish, 0.2f, 0.6f,
                                 [&](int, ObjectObserver& watch) {
                                   watch.cancelled();
                                   ++parts;
                                 }));
    EXPECT_EQ(parts, 4);
    EXPECT_EQ(run.elsewhere, 0);
    ASSERT_FALSE(run.fractions.empty());
    for (ObjectStage s : run.stages) EXPECT_EQ(s, ObjectStage::finish);
    for (size_t i = 1; i < run.fractions.size(); ++i)
      EXPECT_GT(run.fractions[i], run.fractions[i - 1]);
    EXPECT_GT(run.fractions.front(), 0.2f);
    EXPECT_FLOAT_EQ(run.fractions.back(), 0.6f);
    if (threads == 1) {
      const std::vector<float> each = {0.35f, 0.4f, 0.6f};
      ASSERT_EQ(run.fractions.size(), each.size());
      for (size_t i = 0; i < each.size(); ++i) EXPECT_FLOAT_EQ(run.fractions[i], each[i]);
    }
  }
}

TEST(SideBySide, ARunsBarMovesOnWhileItsSmallPartsRunAlone) {
  // A dozen boxes around coins on a layer that a working copy spans only
  // coarsely: each box runs again alone at full size, in the finish stage.
  constexpr int32_t w = 2000, h = 1500;
  const auto in_box = [](double x, double y, double side) {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 3; ++j)
        if (std::abs(x - (250. + i * 500)) < side / 2 && std::abs(y - (250. + j * 500)) < side / 2)
          return true;
    return false;
  };
  const auto coin = [](double x, double y) {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 3; ++j)
        if (std::hypot(x - (250. + i * 500), y - (250. + j * 500)) <= 7.5) return true;
    return false;
  };
  const ObjectImage image = object_scenes::paint(w, h, 0.25f, 0.8f, 0.03f, coin).image;
  ObjectStart start{{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h)}, false};
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      start.inside.values[static_cast<size_t>(y) * w + x] = in_box(x + 0.5, y + 0.5, 20) ? 255 : 0;
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    Told run;
    const ObjectResult r = select_object_region(image, start, nullptr, {}, threads, run);
    ASSERT_EQ(r.status, ObjectStatus::done);
    EXPECT_EQ(run.elsewhere, 0);
    std::vector<float> finish;
    for (size_t i = 0; i < run.stages.size(); ++i)
      if (run.stages[i] == ObjectStage::finish) finish.push_back(run.fractions[i]);
    ASSERT_FALSE(finish.empty());
    EXPECT_EQ(finish.front(), 0.f);
    EXPECT_EQ(finish.back(), 1.f);
    for (size_t i = 1; i < finish.size(); ++i) EXPECT_GE(finish[i], finish[i - 1]);
    const auto between =
        std::count_if(finish.begin(), finish.end(), [](float f) { return f > 0.f && f < 1.f; });
    // On one thread the bar moves after every part; on more, at least once.
    EXPECT_GE(between, threads == 1 ? 11 : 1);
  }
}

}  // namespace

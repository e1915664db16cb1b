// The parts of a start of many parts run alone, side by side on the run's
// threads. The run's observer (a host's) may be asked on the run's thread
// only. That thread asked it only between steps of its own parts: once it
// had none left it waited for the others without asking, so a cancel then
// waited for the slowest part (one can be a working copy's size).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

#include "core/object/side_by_side.h"

namespace {

using namespace vilo::object;

// Whether anything reached the run's observer from a thread other than the
// one that made it.
struct Told : ObjectObserver {
  const std::thread::id run_thread = std::this_thread::get_id();
  std::atomic<int> elsewhere{0};
  std::atomic<bool> stop{false};
  bool cancelled() override {
    note();
    return stop;
  }
  void stage(ObjectStage, float) override { note(); }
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
  const bool ran = run_side_by_side(2, 2, run, [&](int, ObjectObserver& watch) {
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
  EXPECT_THROW(run_side_by_side(2, 2, run,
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

}  // namespace

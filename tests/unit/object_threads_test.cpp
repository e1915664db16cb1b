// How many threads a run of the engine and the snake's diffusion take when
// the process may run on fewer cores than asked for (started under taskset,
// in a container's cpuset, a setting above the cores): threads past those
// cores only wait on each other, so a run of the engine asked for 8 threads
// on 1 core took 1.7 times as long as one on a single thread, and the
// diffusion with 64 threads on 4 cores 2.3 times as long as with 4.

#include <gtest/gtest.h>

#ifdef __linux__
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <thread>

#include "core/image/gvf.h"
#include "core/object/object_select.h"
#include "tests/unit/object_scenes.h"

namespace {

using namespace vilo::object;

// The threads of this process just now.
int live_threads() {
  const std::filesystem::directory_iterator tasks("/proc/self/task");
  return static_cast<int>(std::distance(begin(tasks), end(tasks)));
}

// The threads of this process before a run: a thread is made and joined
// first, since a sanitizer starts a thread of its own with the first one a
// process makes.
int threads_before() {
  std::thread([] {}).join();
  return live_threads();
}

// Counts the process's threads at every stage and contour of a run.
struct ThreadCounter final : ObjectObserver {
  int most = 0;
  void stage(ObjectStage, float) override { most = std::max(most, live_threads()); }
  void contour(const ObjectOutline&) override { most = std::max(most, live_threads()); }
};

// Counts the process's threads at every step the diffusion reports.
struct ThreadCountingProgress final : Progress {
  int most = 0;
  void init(const char*) override {}
  void update(double) override { most = std::max(most, live_threads()); }
};

// Confines the calling thread (and the threads it starts) to the first
// `cores` of the cores it may use now, for the object's life.
class Confined {
 public:
  explicit Confined(int cores) {
    sched_getaffinity(0, sizeof(before_), &before_);
    cpu_set_t fewer;
    CPU_ZERO(&fewer);
    for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < cores; ++cpu) {
      if (CPU_ISSET(cpu, &before_)) CPU_SET(cpu, &fewer), ++kept;
    }
    ok_ = CPU_COUNT(&before_) >= cores && sched_setaffinity(0, sizeof(fewer), &fewer) == 0;
  }
  ~Confined() { sched_setaffinity(0, sizeof(before_), &before_); }
  bool ok() const { return ok_; }

 private:
  cpu_set_t before_;
  bool ok_ = false;
};

}  // namespace

TEST(Threads, ARunTakesNoMoreThreadsThanTheCoresItMayRunOn) {
  const object_scenes::Scene scene =
      object_scenes::paint(240, 180, 0.2f, 0.8f, 0.02f, object_scenes::disc(120, 90, 50));
  const ObjectStart start{object_scenes::ellipse_start(240, 180, 120, 90, 70, 62), false};
  for (const int cores : {1, 2}) {
    SCOPED_TRACE(testing::Message() << cores << " core(s), 8 threads asked");
    const Confined confined(cores);
    if (!confined.ok()) {
      GTEST_SKIP() << "cannot confine the test to " << cores << " core(s)";
    }
    const int before = threads_before();
    ThreadCounter counter;
    const ObjectResult r = select_object_region(scene.image, start, nullptr, {}, 8, counter);
    ASSERT_EQ(r.status, ObjectStatus::done);
    EXPECT_LE(counter.most - before, cores - 1);
    EXPECT_GT(object_scenes::iou(r.coverage, scene.truth), 0.95);
  }
}

TEST(Threads, TheSnakesDiffusionTakesNoMoreThreadsThanTheCoresItMayRunOn) {
  // Tall enough for a band per thread asked.
  VectorGrid gradient = VectorGrid::uninitialized(48, 1200);
  for (int32_t x = 0; x < gradient.width(); ++x)
    for (int32_t y = 0; y < gradient.height(); ++y)
      gradient.column(x)[y] = {std::sin(0.3 * x + 0.01 * y), std::cos(0.05 * y - 0.2 * x)};
  NoProgress quiet;
  const VectorGrid alone = gvf_field(gradient, 10, 0.2, quiet, 1);
  for (const int cores : {1, 2}) {
    SCOPED_TRACE(testing::Message() << cores << " core(s), 64 threads asked");
    const Confined confined(cores);
    if (!confined.ok()) {
      GTEST_SKIP() << "cannot confine the test to " << cores << " core(s)";
    }
    const int before = threads_before();
    ThreadCountingProgress counter;
    const VectorGrid field = gvf_field(gradient, 10, 0.2, counter, 64);
    EXPECT_GT(counter.most, 0) << "the diffusion reported no step";
    EXPECT_LE(counter.most - before, cores - 1);
    bool same = true;
    for (int32_t x = 0; x < field.width(); ++x)
      for (int32_t y = 0; y < field.height(); ++y)
        same = same && field.column(x)[y].x == alone.column(x)[y].x &&
               field.column(x)[y].y == alone.column(x)[y].y;
    EXPECT_TRUE(same) << "the field depends on the thread count";
  }
}

#endif  // __linux__

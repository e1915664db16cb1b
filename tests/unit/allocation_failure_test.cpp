// Memory running out at any allocation of a run: the run must end with the
// exception the host's error boundary turns into "not enough memory", give
// back every block it had taken, and leave no thread behind (a worker that
// died would end the process, one left waiting would hang the test). This
// binary replaces the global operator new so that the Nth allocation made
// while a failure is armed throws, for N = 1, 2, ... up to a clean run.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "core/object/object_select.h"
#include "core/procedures/object_preview_runs.h"
#include "core/snake/snake.h"
#include "tests/unit/object_scenes.h"

namespace {

std::atomic<long> countdown{-1};  // allocations left before the failing one; -1 disarmed
std::atomic<long> live_blocks{0};
std::atomic<long> failed{0};

bool allocation_fails() {
  if (countdown.load() < 0) return false;
  if (countdown.fetch_sub(1) != 1) return false;
  countdown = -1;  // this one fails, the ones after it succeed again
  ++failed;
  return true;
}

void* allocate(std::size_t bytes, std::size_t alignment) {
  if (allocation_fails()) throw std::bad_alloc();
  bytes = bytes == 0 ? 1 : bytes;
  void* block = alignment <= alignof(std::max_align_t)
                    ? std::malloc(bytes)
                    : std::aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment);
  if (block == nullptr) throw std::bad_alloc();
  ++live_blocks;
  return block;
}

void release(void* block) noexcept {
  if (block == nullptr) return;
  --live_blocks;
  std::free(block);
}

}  // namespace

void* operator new(std::size_t n) { return allocate(n, 0); }
void* operator new[](std::size_t n) { return allocate(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) {
  return allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return allocate(n, static_cast<std::size_t>(a));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n, 0);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n, 0);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }

namespace {

using vilo::object::ObjectStatus;

enum class Outcome { finished, out_of_memory, other_exception };

struct RunWithFailure {
  Outcome outcome;
  long leaked_blocks;
  bool failure_happened;
};

// Runs `run` with the `n`th allocation failing (0: none fails).
template <class Run>
RunWithFailure run_failing_at(long n, Run&& run) {
  const long before = live_blocks.load();
  failed = 0;
  Outcome outcome = Outcome::finished;
  countdown = n > 0 ? n : -1;
  try {
    run();
  } catch (const std::bad_alloc&) {
    outcome = Outcome::out_of_memory;
  } catch (...) {
    outcome = Outcome::other_exception;
  }
  countdown = -1;
  return {outcome, live_blocks.load() - before, failed.load() > 0};
}

// Every allocation of the run fails in turn (every `stride`th, for a long
// run); each time the run either finishes or reports the exhausted memory,
// and keeps no block.
template <class Run>
void expect_every_failure_handled(long stride, Run&& run) {
  long n = 1;
  for (;; n += stride) {
    SCOPED_TRACE(testing::Message() << "allocation " << n << " fails");
    const RunWithFailure r = run_failing_at(n, run);
    EXPECT_NE(r.outcome, Outcome::other_exception);
    EXPECT_EQ(r.leaked_blocks, 0);
    if (!r.failure_happened) break;  // the run made fewer allocations: all were tried
  }
  EXPECT_GT(n, 1) << "the run allocates nothing the test could fail";
}

struct SnakeCase {
  const char* name;
  bool gvf;
  int threads;
  int contours;
  int32_t width;  // 256 and more: the gradient is computed on threads too
};

TEST(AllocationFailure, SnakeRunsGiveBackEveryBlock) {
  const SnakeCase cases[] = {
      {"gradient vector field", true, 1, 1, 64},
      {"gradient vector field on threads", true, 4, 1, 64},
      {"5x5 force", false, 1, 1, 64},
      {"two contours", true, 1, 2, 64},
      {"two contours on threads", true, 2, 2, 64},
      {"wide layer on threads", true, 4, 1, 256},
  };
  for (const SnakeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A dark disc on a light ground, and rough circles around it.
    const int32_t h = 56;
    IntGrid intensity(c.width, h);
    for (int32_t x = 0; x < c.width; ++x)
      for (int32_t y = 0; y < h; ++y) {
        const double dx = x + 0.5 - 32, dy = y + 0.5 - 28;
        intensity.cell(x, y) = dx * dx + dy * dy <= 18 * 18 ? 40 : 200;
      }
    SnakeParams params;
    params.iterations = 20;
    params.gvf = c.gvf;
    params.gvf_iterations = 8;
    auto run = [&] {
      struct : Progress {
        void init(const char*) override {}
        void update(double) override {}
      } progress;
      std::vector<Contour> contours;
      for (int k = 0; k < c.contours; ++k) {
        Contour contour = contour_new();
        for (int i = 0; i < 30; ++i) {
          const double a = i * 2 * M_PI / 30;
          contour_append(contour, 32 + (24 - k) * std::cos(a), 28 + (24 - k) * std::sin(a));
        }
        contours.push_back(std::move(contour));
      }
      run_snakes(std::move(contours), intensity, params, c.threads, progress);
    };
    expect_every_failure_handled(1, run);
  }
}

TEST(AllocationFailure, ObjectRunsGiveBackEveryBlock) {
  // The engine makes tens of thousands of allocations on this scene: every
  // 499th fails, on one thread and on a pool.
  const auto scene =
      object_scenes::paint(72, 60, 0.2f, 0.8f, 0.05f, object_scenes::disc(36, 30, 16));
  const vilo::object::ObjectStart start{object_scenes::ellipse_start(72, 60, 36, 30, 26, 22),
                                        false};
  std::vector<vilo::object::Hint> hints(72 * 60, vilo::object::Hint::none);
  for (int x = 30; x < 42; ++x) hints[30 * 72 + x] = vilo::object::Hint::object;
  for (int threads : {1, 4}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    expect_every_failure_handled(499, [&] {
      const auto result =
          vilo::object::select_object_region(scene.image, start, &hints, {}, threads);
      if (result.status != ObjectStatus::done) throw std::runtime_error("not done");
    });
  }
}

TEST(AllocationFailure, APreviewRunOutOfMemorySaysSoInTheStatusLine) {
  // Wherever memory runs out, in the run or in what the dialog is told, the
  // status line names it in the catalogue's words, not as the C++ library
  // spells the exception, and the preview stays usable.
  const auto scene =
      object_scenes::paint(72, 60, 0.2f, 0.8f, 0.05f, object_scenes::disc(36, 30, 16));
  ObjectJob job;
  job.image = std::make_shared<const vilo::object::ObjectImage>(scene.image);
  job.start.inside = object_scenes::ellipse_start(72, 60, 36, 30, 26, 22);
  job.threads = 2;
  const std::string out_of_memory = "Not enough memory for the preview";
  int memory_lines = 0;
  for (long n = 1; n < 30000; n += 997) {
    SCOPED_TRACE(testing::Message() << "allocation " << n << " fails");
    std::string status;
    {
      PreviewRuns runs([](const vilo::object::ObjectOutline&, bool) {},
                       [&status](const std::string& text) { status = text; },
                       [](const char* text) { return text; }, false);
      countdown = n;
      // The dialog drops the runs when a request throws, as when a poll does.
      try {
        runs.request(job, 0);
      } catch (...) {
        runs.drop();
      }
      for (int i = 0; i < 100000 && runs.current() != nullptr && !runs.current()->finished(); ++i) {
        runs.poll();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      runs.poll();
      countdown = -1;
    }
    EXPECT_TRUE(status.rfind("Settled", 0) == 0 || status.rfind(out_of_memory, 0) == 0) << status;
    memory_lines += status.rfind(out_of_memory, 0) == 0;
  }
  EXPECT_GT(memory_lines, 0) << "no run ran out of memory";
}

}  // namespace

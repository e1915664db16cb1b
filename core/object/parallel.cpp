#include "core/object/parallel.h"

#include <algorithm>
#include <chrono>
#include <utility>

#ifdef __linux__
#include <errno.h>
#include <sched.h>
#endif

namespace vilo::object {
namespace {
thread_local WorkerPool* innermost = nullptr;

// How long a thread waits before it sleeps: longer than the gaps between
// the splits of one pass, far shorter than the serial stretches (a max-flow)
// where spinning would only take cores from others.
constexpr auto kSpinTime = std::chrono::microseconds(200);

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Spins until done() or kSpinTime has passed (not at all when `spin` is
// false); true when done().
template <class Done>
bool spin_until(bool spin, Done done) {
  if (!spin) return done();
  const auto until = std::chrono::steady_clock::now() + kSpinTime;
  while (true) {
    for (int k = 0; k < 16; ++k) {
      if (done()) return true;
      relax();
    }
    if (std::chrono::steady_clock::now() >= until) return done();
  }
}

}  // namespace

WorkerPool::WorkerPool(int threads) {
  threads = std::min(threads, (1 << kCountBits) - 1);
  // More threads than cores: a spinning thread would hold a core that one
  // with work needs, so they all sleep at once.
  const int cores = usable_cores();
  spin_ = cores == 0 || threads <= cores;
  // A thread the system refuses makes the pool smaller: what a task computes
  // does not depend on how many threads share it.
  try {
    for (int i = 1; i < threads; ++i) workers_.emplace_back([this, i] { serve(i); });
  } catch (...) {
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (auto& w : workers_) w.join();
}

void WorkerPool::serve(int index) {
  // Generation 0 is the state before the first task, so a worker that starts
  // late still takes the task it was started for.
  unsigned long long seen = 0;
  while (true) {
    unsigned long long now = 0;
    auto changed = [&] {
      now = state_.load(std::memory_order_acquire);
      return stop_.load(std::memory_order_relaxed) || (now >> kCountBits) != seen;
    };
    if (!spin_until(spin_, changed)) {
      std::unique_lock<std::mutex> lock(mutex_);
      ++sleepers_;
      wake_.wait(lock, changed);
      --sleepers_;
    }
    if (stop_.load(std::memory_order_relaxed)) return;
    seen = now >> kCountBits;
    // A worker outside this task's count skips it; one inside holds the
    // caller in run() until it is done, so the task cannot change under it.
    if (index >= static_cast<int>(now & ((1ull << kCountBits) - 1))) continue;
    try {
      (*task_.load(std::memory_order_relaxed))(index);
    } catch (...) {
      keep_failure();  // for the caller to rethrow: it may not end this thread
    }
    if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      std::lock_guard<std::mutex> lock(mutex_);
      done_.notify_one();
    }
  }
}

void WorkerPool::run(int n, const std::function<void(int)>& task) {
  // A split made inside the caller's own share of a split: the workers are
  // busy with the outer one, so this one runs here, piece by piece.
  if (running_) {
    for (int t = 0; t < n; ++t) task(t);
    return;
  }
  running_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{running_};
  task_.store(&task, std::memory_order_relaxed);
  pending_.store(n - 1, std::memory_order_relaxed);
  const unsigned long long generation = (state_.load(std::memory_order_relaxed) >> kCountBits) + 1;
  state_.store(generation << kCountBits | static_cast<unsigned long long>(n),
               std::memory_order_release);
  {
    // Under the lock: a worker between its last look and its sleep either
    // sees the new state or is counted here and woken.
    std::lock_guard<std::mutex> lock(mutex_);
    if (sleepers_ > 0) wake_.notify_all();
  }
  // The caller's own share may throw too; either way the workers are waited
  // for, since they read the task and the caller's data until they are done.
  try {
    task(0);
  } catch (...) {
    keep_failure();
  }
  auto finished = [&] { return pending_.load(std::memory_order_acquire) == 0; };
  if (!spin_until(spin_, finished)) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, finished);
  }
  std::exception_ptr failure;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    failure = std::exchange(failure_, nullptr);
  }
  if (failure) std::rethrow_exception(failure);
}

void WorkerPool::keep_failure() noexcept {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!failure_) failure_ = std::current_exception();
}

PoolScope::PoolScope(int threads) : pool_(threads), previous_(innermost) { innermost = &pool_; }
PoolScope::~PoolScope() { innermost = previous_; }

WorkerPool* current_pool() { return innermost; }

int usable_cores() {
#ifdef __linux__
  // A kernel built for more CPUs than a cpu_set_t holds refuses a mask that
  // small (EINVAL): the mask is widened until it takes it, else the count
  // would fall back to every CPU of the machine.
  for (int cpus = CPU_SETSIZE; cpus <= (1 << 20); cpus *= 2) {
    cpu_set_t* allowed = CPU_ALLOC(cpus);
    if (!allowed) break;
    const size_t size = CPU_ALLOC_SIZE(cpus);
    const int got = sched_getaffinity(0, size, allowed);
    const int count = got == 0 ? CPU_COUNT_S(size, allowed) : 0;
    const bool too_small = got != 0 && errno == EINVAL;
    CPU_FREE(allowed);
    if (count > 0) return count;
    if (!too_small) break;
  }
#endif
  return static_cast<int>(std::thread::hardware_concurrency());
}

}  // namespace vilo::object

#include "core/object/side_by_side.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/object/parallel.h"

namespace vilo::object {
namespace {

// How often the run's thread asks the run's observer while it waits for
// the other threads' parts: as often as a part's run polls between steps.
constexpr auto kWaitPoll = std::chrono::milliseconds(2);

// What the threads share: the parts handed out, how many are going, and a
// stop every part's watch reports.
class Parts {
 public:
  Parts(int count, ObjectObserver& run)
      : count_(count), run_(run), run_thread_(std::this_thread::get_id()) {}

  // The next part to run, or -1 when none is left or the run stops.
  int take() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (stop_ || next_ >= count_) return -1;
    ++going_;
    return next_++;
  }
  void ended() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      --going_;
    }
    ended_.notify_all();
  }
  // On the run's thread, asks the run's observer; anywhere, whether to stop.
  bool stopped() {
    if (std::this_thread::get_id() == run_thread_ && run_.cancelled()) stop();
    return stop_;
  }
  void stop() { stop_ = true; }
  // On the run's thread once it has no part left: until the other threads'
  // parts have ended, asking the run's observer now and then.
  void wait_for_others() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (going_ > 0) {
      if (ended_.wait_for(lock, kWaitPoll, [this] { return going_ == 0; })) break;
      lock.unlock();
      stopped();
      lock.lock();
    }
  }

 private:
  const int count_;
  ObjectObserver& run_;
  const std::thread::id run_thread_;
  std::mutex mutex_;  // guards next_ and going_
  std::condition_variable ended_;
  int next_ = 0, going_ = 0;
  std::atomic<bool> stop_{false};
};

// A part's observer: only a cancel counts.
class Watch final : public ObjectObserver {
 public:
  explicit Watch(Parts& parts) : parts_(parts) {}
  bool cancelled() override { return parts_.stopped(); }

 private:
  Parts& parts_;
};

}  // namespace

bool run_side_by_side(int threads, int count, ObjectObserver& run,
                      const std::function<void(int item, ObjectObserver& watch)>& work) {
  Parts parts(count, run);
  Watch watch(parts);
  auto worker = [&](int slot) {
    for (int item = parts.take(); item >= 0; item = parts.take()) {
      try {
        work(item, watch);
      } catch (...) {
        parts.stop();  // memory ran out: the others need not finish
        parts.ended();
        throw;
      }
      parts.ended();
      if (slot == 0) parts.stopped();
    }
    if (slot == 0) parts.wait_for_others();
  };
  const int n = std::max(1, std::min(threads, count));
  if (n == 1) {
    worker(0);
  } else {
    run_workers(n, worker);
  }
  return !parts.stopped();
}

}  // namespace vilo::object

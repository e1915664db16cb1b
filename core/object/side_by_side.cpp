#include "core/object/side_by_side.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "core/object/cancel_watch.h"
#include "core/object/parallel.h"

namespace vilo::object {
namespace {

// How often the run's thread asks the run's observer while it waits for
// the other threads' parts: as often as a part's run polls between steps.
constexpr auto kWaitPoll = std::chrono::milliseconds(2);

// What the threads share: the parts handed out, how many are going, the
// work of those ended, and a stop every part's watch reports.
class Parts {
 public:
  Parts(const std::vector<int64_t>& weights, ObjectObserver& run, ObjectStage stage, float from,
        float to)
      : weights_(weights),
        count_(static_cast<int>(weights.size())),
        run_(run),
        cancel_(&run),
        stage_(stage),
        from_(from),
        to_(to) {
    for (int64_t w : weights) total_ += std::max<int64_t>(0, w);
  }

  // The next part to run, or -1 when none is left or the run stops.
  int take() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (cancel_.said_stop() || next_ >= count_) return -1;
    ++going_;
    return next_++;
  }
  void ended(int item) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      --going_;
      done_ += std::max<int64_t>(0, weights_[item]);
    }
    ended_.notify_all();
  }
  // On the run's thread, asks the run's observer and tells it how far the
  // parts have got; anywhere, whether to stop.
  bool stopped() {
    const bool stop = cancel_.stopped();
    if (!stop && cancel_.asks()) tell();
    return stop;
  }
  void stop() { cancel_.stop(); }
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
  // The fraction the parts ended so far make, when it has risen since the
  // last told (the run's thread only).
  void tell() {
    int64_t done;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      done = done_;
    }
    if (done <= told_) return;
    told_ = done;
    const double share = static_cast<double>(done) / static_cast<double>(total_);
    run_.stage(stage_, done == total_ ? to_ : from_ + (to_ - from_) * static_cast<float>(share));
  }

  const std::vector<int64_t>& weights_;
  const int count_;
  ObjectObserver& run_;
  CancelWatch cancel_;  // the run's cancel, asked on the run's thread
  const ObjectStage stage_;
  const float from_, to_;
  int64_t total_ = 0;
  int64_t told_ = 0;  // read and written on the run's thread only
  std::mutex mutex_;  // guards next_, going_ and done_
  std::condition_variable ended_;
  int next_ = 0, going_ = 0;
  int64_t done_ = 0;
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

bool run_side_by_side(int threads, const std::vector<int64_t>& weights, ObjectObserver& run,
                      ObjectStage stage, float from, float to,
                      const std::function<void(int item, ObjectObserver& watch)>& work) {
  const int count = static_cast<int>(weights.size());
  Parts parts(weights, run, stage, from, to);
  Watch watch(parts);
  auto worker = [&](int slot) {
    for (int item = parts.take(); item >= 0; item = parts.take()) {
      try {
        work(item, watch);
      } catch (...) {
        parts.stop();  // memory ran out: the others need not finish
        parts.ended(item);
        throw;
      }
      parts.ended(item);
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

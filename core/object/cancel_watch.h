#pragma once
// A run's cancel as seen by a pass split over threads. The run's observer may
// be a host's, which is asked on the run's own thread only: the thread that
// makes the watch asks it, and every thread reads what it last said, so the
// pass stops on all its threads at their next look.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>

#include "core/object/object_select.h"

namespace vilo::object {

// Drawable pixels a pass works through between two looks: a few
// milliseconds of its work on one thread, many looks on a large layer and
// none on the small crops of a preview.
constexpr int64_t kPixelsPerLook = int64_t{1} << 16;

// Rows of `width` pixels between two looks: at least one.
constexpr int32_t rows_per_look(int64_t width) {
  return static_cast<int32_t>(std::max<int64_t>(1, kPixelsPerLook / std::max<int64_t>(1, width)));
}

class CancelWatch {
 public:
  // observer null: never stops.
  explicit CancelWatch(ObjectObserver* observer)
      : observer_(observer), asker_(std::this_thread::get_id()) {}
  // On the thread that made the watch, asks the observer; anywhere, whether
  // the pass stops.
  bool stopped() {
    if (observer_ && !stop_.load(std::memory_order_relaxed) && asks() && observer_->cancelled())
      stop_.store(true, std::memory_order_relaxed);
    return stop_.load(std::memory_order_relaxed);
  }
  // Whether it said stop, without asking again.
  bool said_stop() const { return stop_.load(std::memory_order_relaxed); }
  // Stops the pass on every thread, as a cancel would.
  void stop() { stop_.store(true, std::memory_order_relaxed); }
  // Whether this is the thread that asks the observer.
  bool asks() const { return std::this_thread::get_id() == asker_; }

 private:
  ObjectObserver* observer_;
  const std::thread::id asker_;
  std::atomic<bool> stop_{false};
};

}  // namespace vilo::object

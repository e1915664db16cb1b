#pragma once
// A run's cancel as seen by a pass split over threads. The run's observer may
// be a host's, which is asked on the run's own thread only: the thread that
// makes the watch asks it, and every thread reads what it last said, so the
// pass stops on all its threads at their next look.

#include <atomic>
#include <cstdint>
#include <thread>

#include "core/object/object_select.h"

namespace vilo::object {

// Drawable pixels a pass works through between two looks: a few
// milliseconds of its work on one thread, many looks on a large layer and
// none on the small crops of a preview.
constexpr int64_t kPixelsPerLook = int64_t{1} << 16;

class CancelWatch {
 public:
  // observer null: never stops.
  explicit CancelWatch(ObjectObserver* observer)
      : observer_(observer), asker_(std::this_thread::get_id()) {}
  // On the thread that made the watch, asks the observer; anywhere, whether
  // the pass stops.
  bool stopped() {
    if (observer_ && !stop_.load(std::memory_order_relaxed) &&
        std::this_thread::get_id() == asker_ && observer_->cancelled())
      stop_.store(true, std::memory_order_relaxed);
    return stop_.load(std::memory_order_relaxed);
  }
  // Whether it said stop, without asking again.
  bool said_stop() const { return stop_.load(std::memory_order_relaxed); }

 private:
  ObjectObserver* observer_;
  const std::thread::id asker_;
  std::atomic<bool> stop_{false};
};

}  // namespace vilo::object

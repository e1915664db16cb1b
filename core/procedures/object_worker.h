#pragma once
// One engine run on a thread of its own, so that its caller (a progress loop,
// a dialog's main loop) stays free. The caller polls what the run has got
// to; destroying the worker cancels the run and waits for its thread, so no
// run is ever left behind.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/object/object_select.h"

struct ObjectJob {
  std::shared_ptr<const vilo::object::ObjectImage> image;  // shared by restarts
  vilo::object::ObjectStart start;
  std::shared_ptr<const std::vector<vilo::object::Hint>> hints;  // null: none
  vilo::object::ObjectParams params;
  int threads = 1;
};

struct ObjectProgress {
  vilo::object::ObjectStage stage = vilo::object::ObjectStage::features;
  float fraction = 0;
  bool started = false;  // some stage has begun
  // Every stage begun so far, in order: a caller that polls now and then
  // still names each one.
  std::vector<vilo::object::ObjectStage> begun;
};

class ObjectWorker {
 public:
  explicit ObjectWorker(ObjectJob job);
  ~ObjectWorker();
  ObjectWorker(const ObjectWorker&) = delete;
  ObjectWorker& operator=(const ObjectWorker&) = delete;

  // Asks the run to stop at its next poll; it then ends as cancelled.
  void cancel();
  // Waits at most `milliseconds` for the run to end; true once it has.
  bool wait(int milliseconds);
  bool finished() const;

  ObjectProgress progress() const;
  // Copies the newest contour into `outline` when it is newer than `serial`
  // (which is then advanced); false when there is none newer.
  bool newer_contour(uint64_t& serial, vilo::object::ObjectOutline& outline) const;

  // The run's result once finished; an exception the run threw is thrown
  // here, on the caller's thread.
  const vilo::object::ObjectResult& result() const;
  const ObjectJob& job() const { return job_; }

 private:
  struct Observer;
  void run();

  ObjectJob job_;
  std::atomic<bool> cancel_{false};
  mutable std::mutex mutex_;
  std::condition_variable ended_;
  bool finished_ = false;
  ObjectProgress progress_;
  uint64_t contour_serial_ = 0;
  vilo::object::ObjectOutline contour_;
  vilo::object::ObjectResult result_;
  std::exception_ptr failure_;
  std::thread thread_;  // last: started once everything above exists
};

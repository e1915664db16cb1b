/*
 * Runs the engine on its own thread and lets the caller poll it. The engine reports through an
 * observer that writes progress and contours under the mutex, and the polling methods copy them
 * out under the same mutex. Cancelling goes the other way, through an atomic flag the observer
 * reads.
 */
#include "core/procedures/object_worker.h"

#include <chrono>
#include <utility>

using vilo::object::ObjectOutline;
using vilo::object::ObjectResult;
using vilo::object::ObjectStage;

struct ObjectWorker::Observer final : vilo::object::ObjectObserver {
  explicit Observer(ObjectWorker& worker) : worker_(worker) {}
  // Relaxed order is enough, since the flag publishes no other data.
  bool cancelled() override { return worker_.cancel_.load(std::memory_order_relaxed); }
  void stage(ObjectStage stage, float fraction) override {
    std::lock_guard<std::mutex> lock(worker_.mutex_);
    ObjectProgress& progress = worker_.progress_;
    // Repeated reports of one stage add nothing: features, features, contour leaves two entries.
    if (!progress.started || progress.stage != stage) progress.begun.push_back(stage);
    progress.stage = stage;
    progress.fraction = fraction;
    progress.started = true;
  }
  void contour(const ObjectOutline& outline) override {
    std::lock_guard<std::mutex> lock(worker_.mutex_);
    worker_.contour_ = outline;
    ++worker_.contour_serial_;
  }

 private:
  ObjectWorker& worker_;
};

ObjectWorker::ObjectWorker(ObjectJob job) : job_(std::move(job)), thread_([this] { run(); }) {}

ObjectWorker::~ObjectWorker() {
  cancel();
  // Destroying a thread that is still joinable would terminate the program.
  if (thread_.joinable()) thread_.join();
}

void ObjectWorker::run() {
  ObjectResult result;
  std::exception_ptr failure;
  // An exception leaving a thread's function would terminate the program, so it is kept for
  // result() to rethrow.
  try {
    Observer observer(*this);
    result = vilo::object::select_object_region(*job_.image, job_.start, job_.hints.get(),
                                                job_.params, job_.threads, observer);
  } catch (...) {
    failure = std::current_exception();
  }
  // Locked only after the engine returns, so polling and the observer are not held up during the
  // run. Result, failure and flag change together: whoever sees finished_ set also sees the
  // outcome.
  std::lock_guard<std::mutex> lock(mutex_);
  result_ = std::move(result);
  failure_ = failure;
  finished_ = true;
  ended_.notify_all();
}

void ObjectWorker::cancel() { cancel_.store(true, std::memory_order_relaxed); }

bool ObjectWorker::wait(int milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate covers spurious wake-ups and a run that ended before the wait began.
  return ended_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                         [this] { return finished_; });
}

bool ObjectWorker::finished() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return finished_;
}

ObjectProgress ObjectWorker::progress() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return progress_;
}

bool ObjectWorker::newer_contour(uint64_t& serial, ObjectOutline& outline) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Serial 0 means no contour yet, so callers start from 0. Contours between two polls are
  // skipped: going from 3 to 7 yields only the latest.
  if (contour_serial_ == serial) return false;
  serial = contour_serial_;
  outline = contour_;
  return true;
}

const ObjectResult& ObjectWorker::result() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (failure_) std::rethrow_exception(failure_);
  // The reference outlives the lock, so call this only once the run has finished, when result_ is
  // no longer written, and keep the worker alive while using it.
  return result_;
}

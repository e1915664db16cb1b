#pragma once
// The preview's runs of the engine: one worker thread at a time, started
// again a short pause after the last change (so dragging a slider or ending
// a stroke does not start a run per step), the run it replaces cancelled
// through its observer and joined once it has stopped, so the dialog never
// waits for it and no run outlives the dialog.
//
// A preview run is the full run: it gets the whole drawable, and the engine
// itself works on its reduced working copy and maps its result back to
// drawable pixels. So a run that settled with the dialog's current settings
// and hints is exactly what OK applies.

#include <glib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/object/object_select.h"
#include "core/procedures/object_worker.h"

class PreviewRun {
 public:
  // `show` is told each newer contour (moving: the run goes on) and
  // `status` each new status line.
  PreviewRun(std::function<void(const vilo::object::ObjectOutline&, bool moving)> show,
             std::function<void(const std::string&)> status, bool log_timing);
  ~PreviewRun();  // cancels and joins every run
  PreviewRun(const PreviewRun&) = delete;
  PreviewRun& operator=(const PreviewRun&) = delete;

  // Runs `job` after `delay_ms` of no further request, in place of the run
  // going on (which is cancelled then).
  void request(ObjectJob job, int delay_ms);

  // The run with the newest request, once nothing newer waits: null while
  // a request waits for its pause or for the old run to stop.
  ObjectWorker* current() const { return waiting_ ? nullptr : current_.get(); }
  // Cancels and joins every run.
  void stop();
  // No more calls of `show` and `status` (their widgets are going); runs
  // go on.
  void quiet();

 private:
  static gboolean on_pause_over(gpointer);
  static gboolean on_poll(gpointer);
  void start_waiting_job();
  void poll();
  void report(ObjectWorker& worker);

  std::function<void(const vilo::object::ObjectOutline&, bool)> show_;
  std::function<void(const std::string&)> status_;
  bool log_timing_;
  std::unique_ptr<ObjectWorker> current_;
  std::vector<std::unique_ptr<ObjectWorker>> stopping_;  // cancelled, not yet ended
  bool waiting_ = false;  // a job waits for its pause or for stopping_ to end
  bool paused_ = false;   // its pause is not over yet
  ObjectJob waiting_job_;
  guint pause_source_ = 0;
  guint poll_source_ = 0;
  int runs_ = 0;
  std::chrono::steady_clock::time_point started_;
  uint64_t contour_serial_ = 0;
  bool reported_ = false;
  std::string last_status_;
};

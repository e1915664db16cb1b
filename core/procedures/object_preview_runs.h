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
//
// Host-neutral: the host calls poll() from its main loop's clock (often:
// the pause is measured at poll's pace) and gets the contour and the status
// line back through the two callbacks, on its own thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/object/object_select.h"
#include "core/procedures/object_worker.h"

class PreviewRuns {
 public:
  using Clock = std::chrono::steady_clock;
  // Looks a message id up in the host's catalogue.
  using Translate = const char* (*)(const char*);

  // `show` is told each newer contour (moving: the run goes on) and
  // `status` each new status line. With `log_timing`, starts, cancels and
  // outcomes are written to standard error.
  PreviewRuns(std::function<void(const vilo::object::ObjectOutline&, bool moving)> show,
              std::function<void(const std::string&)> status, Translate translate, bool log_timing);
  ~PreviewRuns();  // cancels and joins every run
  PreviewRuns(const PreviewRuns&) = delete;
  PreviewRuns& operator=(const PreviewRuns&) = delete;

  // Runs `job` once `delay_ms` have passed with no further request, in
  // place of the run going on (which is cancelled then). 0 starts it now.
  void request(ObjectJob job, int delay_ms);
  // Starts what is due, joins what has stopped, passes on the newest
  // contour and status. Never throws, as the host calls it from a C
  // timeout: what fails on the way (memory for a contour, a thread that
  // cannot start) drops the runs.
  void poll() noexcept;

  // The run with the newest request, once nothing newer waits: null while
  // a request waits for its pause or for the old run to stop.
  ObjectWorker* current() const { return waiting_ ? nullptr : current_.get(); }
  // Cancels and joins every run.
  void stop();
  // What the host does when a request or a poll threw: every run stops,
  // the contour goes and the status line says memory ran out. Nothing is
  // current then, so OK computes afresh; the next request starts again.
  void drop();
  // No more calls of `show` and `status` (their widgets are going); runs
  // go on.
  void quiet() { quiet_ = true; }

 private:
  void poll_once();
  void pause_over();
  void start_waiting_job();
  void report(ObjectWorker& worker);
  void show(const vilo::object::ObjectOutline& outline, bool moving);
  void status(const std::string& text);
  std::string printed(const char* format, ...) const;

  std::function<void(const vilo::object::ObjectOutline&, bool)> show_;
  std::function<void(const std::string&)> status_;
  Translate translate_;
  bool log_timing_;
  bool quiet_ = false;
  std::unique_ptr<ObjectWorker> current_;
  std::vector<std::unique_ptr<ObjectWorker>> stopping_;  // cancelled, not yet ended
  bool waiting_ = false;  // a job waits for its pause or for stopping_ to end
  bool paused_ = false;   // its pause is not over yet
  Clock::time_point due_;
  ObjectJob waiting_job_;
  int runs_ = 0;
  Clock::time_point started_;
  uint64_t contour_serial_ = 0;
  bool reported_ = false;
  std::string last_status_;
};

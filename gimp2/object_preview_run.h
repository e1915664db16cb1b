#pragma once
// The preview's runs (PreviewRuns) on GLib's main loop: polled on a clock
// of their own while the dialog is up.

#include <glib.h>

#include <functional>
#include <string>

#include "core/procedures/object_preview_runs.h"

class PreviewRun {
 public:
  PreviewRun(std::function<void(const vilo::object::ObjectOutline&, bool moving)> show,
             std::function<void(const std::string&)> status, bool log_timing);
  ~PreviewRun();  // cancels and joins every run
  PreviewRun(const PreviewRun&) = delete;
  PreviewRun& operator=(const PreviewRun&) = delete;

  void request(ObjectJob job, int delay_ms) { runs_.request(std::move(job), delay_ms); }
  ObjectWorker* current() const { return runs_.current(); }
  void stop() { runs_.stop(); }
  void drop() { runs_.drop(); }
  // No more calls of `show` and `status` (their widgets are going); runs
  // go on.
  void quiet();

 private:
  static gboolean on_poll(gpointer);
  PreviewRuns runs_;
  guint poll_source_ = 0;
};

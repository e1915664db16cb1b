#include "gimp2/object_preview_run.h"

#include <cstdarg>
#include <utility>

#include "gimp2/i18n.h"
#include "gimp2/object_progress.h"

using vilo::object::ObjectOutline;
using vilo::object::ObjectResult;
using vilo::object::ObjectStatus;

namespace {

// Often enough that the contour and the status follow the run closely; the
// view redraws on its own clock.
constexpr guint POLL_MILLISECONDS = 40;

double seconds_since(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

std::string printed(const char* format, ...) G_GNUC_PRINTF(1, 2);
std::string printed(const char* format, ...) {
  va_list args;
  va_start(args, format);
  gchar* text = g_strdup_vprintf(format, args);
  va_end(args);
  std::string out = text;
  g_free(text);
  return out;
}

}  // namespace

PreviewRun::PreviewRun(std::function<void(const ObjectOutline&, bool)> show,
                       std::function<void(const std::string&)> status, bool log_timing)
    : show_(std::move(show)), status_(std::move(status)), log_timing_(log_timing) {
  poll_source_ = g_timeout_add(POLL_MILLISECONDS, on_poll, this);
}

PreviewRun::~PreviewRun() {
  stop();
  quiet();
}

void PreviewRun::quiet() {
  for (guint* source : {&poll_source_, &pause_source_}) {
    if (*source != 0) g_source_remove(*source);
    *source = 0;
  }
}

void PreviewRun::stop() {
  if (pause_source_ != 0) g_source_remove(pause_source_);
  pause_source_ = 0;
  waiting_ = false;
  if (current_) current_->cancel();
  for (auto& worker : stopping_) worker->cancel();
  // Each destructor joins its thread.
  current_.reset();
  stopping_.clear();
}

void PreviewRun::request(ObjectJob job, int delay_ms) {
  waiting_job_ = std::move(job);
  waiting_ = true;
  paused_ = true;
  if (pause_source_ != 0) g_source_remove(pause_source_);
  pause_source_ = g_timeout_add(static_cast<guint>(delay_ms), on_pause_over, this);
  if (current_) {
    status_(_("Starting again after the change..."));
  }
}

gboolean PreviewRun::on_pause_over(gpointer data) {
  auto* self = static_cast<PreviewRun*>(data);
  self->pause_source_ = 0;
  self->paused_ = false;
  // The old run is asked to stop now; it ends at its next poll of
  // cancelled() and is joined by poll() once it has.
  if (self->current_) {
    if (self->log_timing_ && !self->current_->finished()) {
      g_printerr("vilo preview: run %d cancelled after %.0f ms for a change\n", self->runs_,
                 seconds_since(self->started_) * 1000);
    }
    self->current_->cancel();
    self->stopping_.push_back(std::move(self->current_));
  }
  self->start_waiting_job();
  return G_SOURCE_REMOVE;
}

void PreviewRun::start_waiting_job() {
  // Stopped runs are joined only once they have ended, so this never waits.
  for (auto it = stopping_.begin(); it != stopping_.end();) {
    it = (*it)->finished() ? stopping_.erase(it) : it + 1;
  }
  if (!waiting_ || paused_ || !stopping_.empty()) return;
  waiting_ = false;
  ++runs_;
  started_ = std::chrono::steady_clock::now();
  reported_ = false;
  contour_serial_ = 0;
  if (log_timing_) g_printerr("vilo preview: run %d started\n", runs_);
  current_ = std::make_unique<ObjectWorker>(std::move(waiting_job_));
  status_(printed("%s...", _(object_stage_title(vilo::object::ObjectStage::features))));
}

gboolean PreviewRun::on_poll(gpointer data) {
  static_cast<PreviewRun*>(data)->poll();
  return G_SOURCE_CONTINUE;
}

void PreviewRun::poll() {
  start_waiting_job();
  if (!current_) return;
  ObjectWorker& worker = *current_;
  const bool finished = worker.finished();
  if (!finished) {
    ObjectOutline outline;
    if (worker.newer_contour(contour_serial_, outline)) show_(outline, true);
    if (!waiting_) {
      const ObjectProgress progress = worker.progress();
      const std::string text =
          printed("%s... %.1f s", _(object_stage_title(progress.stage)), seconds_since(started_));
      if (text != last_status_) status_(last_status_ = text);
    }
  } else if (!reported_) {
    reported_ = true;
    report(worker);
  }
}

void PreviewRun::report(ObjectWorker& worker) {
  const double took = seconds_since(started_);
  std::string text;
  try {
    const ObjectResult& result = worker.result();
    switch (result.status) {
      case ObjectStatus::done:
        show_(result.outline, false);
        text = result.outline.rings.empty()
                   ? printed(_("Settled in %.1f s: nothing stands out inside the start"), took)
                   : printed(_("Settled in %.1f s"), took);
        break;
      case ObjectStatus::refused:
        text = printed(_("Cannot select: %s"),
                       result.reason ? _(result.reason) : _("The object could not be selected."));
        break;
      case ObjectStatus::cancelled:
        return;  // only a newer run cancels, and it reports for itself
    }
  } catch (const std::exception& failure) {
    text = printed(_("The run failed: %s"), failure.what());
  }
  if (log_timing_) g_printerr("vilo preview: run %d: %s\n", runs_, text.c_str());
  if (!waiting_) status_(last_status_ = text);
}

/*
 * Requests are stored with a due time, and poll(), called from the host's clock, acts on them.
 * When the pause ends, the worker going on is cancelled and set aside; the stored job starts only
 * once every worker set aside has finished. In between, each poll passes on a newer contour and a
 * status line with the elapsed time, and a finished run is reported once. The two flags waiting_
 * and paused_ carry a request through these steps, and quiet_ mutes both callbacks.
 */
#include "core/procedures/object_preview_runs.h"

#include <cstdarg>
#include <cstdio>
#include <exception>
#include <new>
#include <utility>

#include "core/procedures/guarded.h"
#include "core/procedures/object_progress_steps.h"
#include "core/translatable.h"

using vilo::object::ObjectOutline;
using vilo::object::ObjectResult;
using vilo::object::ObjectStatus;

namespace {

double seconds_since(PreviewRuns::Clock::time_point from) {
  return std::chrono::duration<double>(PreviewRuns::Clock::now() - from).count();
}

}  // namespace

PreviewRuns::PreviewRuns(std::function<void(const ObjectOutline&, bool)> show,
                         std::function<void(const std::string&)> status, Translate translate,
                         bool log_timing)
    : show_(std::move(show)),
      status_(std::move(status)),
      translate_(translate),
      log_timing_(log_timing) {}

// Muting comes first, so neither callback can be reached from here on; stop() then blocks until
// the threads have ended.
PreviewRuns::~PreviewRuns() {
  quiet();
  stop();
}

// The first pass only measures and the second writes. A va_list cannot be read twice, hence the
// copy. A negative length, which means a formatting error, gives an empty string.
std::string PreviewRuns::printed(const char* format, ...) const {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(out.data(), out.size() + 1, format, again);
  va_end(again);
  return out;
}

void PreviewRuns::show(const ObjectOutline& outline, bool moving) {
  if (!quiet_) show_(outline, moving);
}

void PreviewRuns::status(const std::string& text) {
  if (!quiet_) status_(text);
}

// Forgets the waiting job too. Every worker is cancelled before the first is joined, so they wind
// down side by side instead of one after another.
void PreviewRuns::stop() {
  waiting_ = false;
  paused_ = false;
  if (current_) current_->cancel();
  for (auto& worker : stopping_) worker->cancel();
  // Each destructor joins its thread.
  current_.reset();
  stopping_.clear();
}

void PreviewRuns::drop() {
  stop();
  show(ObjectOutline{}, false);
  status(
      translate_(N_("Not enough memory for the preview: it starts again after the next change.")));
}

// A further request replaces the stored job and restarts the pause: with 300 ms, requests at 0 and
// 200 ms become one run, due at 500 ms. Until then the old run goes on. Even without a delay, the
// new run first waits for a cancelled one to end.
void PreviewRuns::request(ObjectJob job, int delay_ms) {
  waiting_job_ = std::move(job);
  waiting_ = true;
  paused_ = true;
  due_ = Clock::now() + std::chrono::milliseconds(delay_ms);
  if (current_) status(translate_(N_("Starting again after the change...")));
  if (delay_ms <= 0) pause_over();
}

void PreviewRuns::pause_over() {
  // Cleared before the call below, which starts nothing while the pause is on.
  paused_ = false;
  // The old run is asked to stop now; it ends at its next poll of
  // cancelled() and is joined by poll() once it has.
  if (current_) {
    if (log_timing_ && !current_->finished()) {
      std::fprintf(stderr, "vilo preview: run %d cancelled after %.0f ms for a change\n", runs_,
                   seconds_since(started_) * 1000);
    }
    current_->cancel();
    stopping_.push_back(std::move(current_));
  }
  start_waiting_job();
}

void PreviewRuns::start_waiting_job() {
  // Stopped runs are joined only once they have ended, so this never waits.
  for (auto it = stopping_.begin(); it != stopping_.end();) {
    it = (*it)->finished() ? stopping_.erase(it) : it + 1;
  }
  if (!waiting_ || paused_ || !stopping_.empty()) return;
  // Cleared before the worker is made: if that throws, the job is given up and not tried again at
  // every poll.
  waiting_ = false;
  ++runs_;
  started_ = Clock::now();
  reported_ = false;
  contour_serial_ = 0;
  if (log_timing_) std::fprintf(stderr, "vilo preview: run %d started\n", runs_);
  current_ = std::make_unique<ObjectWorker>(std::move(waiting_job_));
  status(printed("%s...", translate_(object_stage_title(vilo::object::ObjectStage::features))));
}

void PreviewRuns::poll() noexcept {
  guarded([this] { poll_once(); }, [this] { drop(); });
}

void PreviewRuns::poll_once() {
  // Both branches end in start_waiting_job(), so ended workers are also cleared away when no
  // request waits.
  if (waiting_ && paused_ && Clock::now() >= due_) {
    pause_over();
  } else {
    start_waiting_job();
  }
  if (!current_) return;
  ObjectWorker& worker = *current_;
  if (!worker.finished()) {
    ObjectOutline outline;
    if (worker.newer_contour(contour_serial_, outline)) show(outline, true);
    // While a request waits, the old run's contours are still shown, but its stage text would
    // overwrite the message that a restart is coming.
    if (!waiting_) {
      const ObjectProgress progress = worker.progress();
      const std::string text = printed(
          "%s... %.1f s", translate_(object_stage_title(progress.stage)), seconds_since(started_));
      // The time has one decimal, so polls within the same tenth of a second leave the status line
      // alone.
      if (text != last_status_) status(last_status_ = text);
    }
  } else if (!reported_) {
    // Set before reporting, so a throw in report() cannot make the same run report again.
    reported_ = true;
    report(worker);
  }
}

void PreviewRuns::report(ObjectWorker& worker) {
  const double took = seconds_since(started_);
  std::string text;
  // A run that ends without an outline clears the one shown: that was the
  // run it replaced, possibly still marching as if it went on.
  bool outline_shown = false;
  try {
    const ObjectResult& result = worker.result();
    switch (result.status) {
      case ObjectStatus::done:
        show(result.outline, false);
        // Set only after show() has returned: if it throws, the old outline is still cleared
        // below.
        outline_shown = true;
        text =
            result.outline.rings.empty()
                ? printed(translate_(N_("Settled in %.1f s: nothing stands out inside the start")),
                          took)
                : printed(translate_(N_("Settled in %.1f s")), took);
        break;
      case ObjectStatus::refused:
        text = printed(
            translate_(N_("Cannot select: %s")),
            translate_(result.reason ? result.reason : N_("The object could not be selected.")));
        break;
      case ObjectStatus::cancelled:
        return;  // only a newer run cancels, and it reports for itself
    }
  } catch (const std::bad_alloc&) {
    // Said in the user's words, as when the dialog's own share runs out:
    // what() is only the library's name for the exception.
    text = translate_(
        N_("Not enough memory for the preview: it starts again after the next change."));
  } catch (const std::exception& failure) {
    text = printed(translate_(N_("The run failed: %s")), failure.what());
  }
  if (!outline_shown) show(ObjectOutline{}, false);
  if (log_timing_) std::fprintf(stderr, "vilo preview: run %d: %s\n", runs_, text.c_str());
  // With a newer request waiting, its own message stays in the status line.
  if (!waiting_) status(last_status_ = text);
}

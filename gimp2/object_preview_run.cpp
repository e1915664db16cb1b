#include "gimp2/object_preview_run.h"

#include <utility>

#include "gimp2/i18n.h"

namespace {

// Often enough that the contour and the status follow the run closely and
// a pause ends on time; the view redraws on its own clock.
constexpr guint POLL_MILLISECONDS = 40;

const char* translate(const char* text) { return _(text); }

}  // namespace

PreviewRun::PreviewRun(std::function<void(const vilo::object::ObjectOutline&, bool)> show,
                       std::function<void(const std::string&)> status, bool log_timing)
    : runs_(std::move(show), std::move(status), translate, log_timing) {
  poll_source_ = g_timeout_add(POLL_MILLISECONDS, on_poll, this);
}

PreviewRun::~PreviewRun() { quiet(); }

void PreviewRun::quiet() {
  runs_.quiet();
  if (poll_source_ != 0) g_source_remove(poll_source_);
  poll_source_ = 0;
}

gboolean PreviewRun::on_poll(gpointer data) {
  static_cast<PreviewRun*>(data)->runs_.poll();
  return G_SOURCE_CONTINUE;
}

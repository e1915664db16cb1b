#pragma once
// The host's progress bar behind the core's progress interface. Titles are
// translated here, in the plug-in's text domain.

#include "core/image/progress.h"

struct GimpProgress final : Progress {
  void init(const char* title) override;
  void update(double fraction) override;
};

// Ends the run's progress bar, and with it the user's chance to cancel: GIMP
// kills a cancelled plug-in there and then, and does not thaw an undo stack
// it froze. Called once the computing is done, before the image changes, so
// a run is either cancelled with the image as it was, or finishes.
void end_host_progress();

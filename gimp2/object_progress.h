#pragma once
// GIMP's progress bar for an object run (see ObjectProgressSteps); titles
// are translated here, in the plug-in's text domain.

#include "core/procedures/object_progress_steps.h"

struct GimpObjectProgressBar final : ObjectProgressBar {
  void start(const char* title) override;
  void retitle(const char* title) override;
  void update(double fraction) override;
};

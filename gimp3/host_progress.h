#pragma once
// GIMP's progress bar behind the core's progress interface. Titles are
// translated here, in the plug-in's text domain.

#include "core/image/progress.h"

struct GimpProgress final : Progress {
  void init(const char* title) override;
  void update(double fraction) override;
};

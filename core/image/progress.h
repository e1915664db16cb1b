#pragma once
// How long computations report progress. The plug-in forwards these calls to
// the host's progress bar, translating the title in its text domain; tests
// record them. Titles are the untranslated message ids.

#include "core/translatable.h"

struct Progress {
  virtual ~Progress() = default;
  virtual void init(const char* title) = 0;
  virtual void update(double fraction) = 0;
};

// For callers that show no progress.
struct NoProgress final : Progress {
  void init(const char*) override {}
  void update(double) override {}
};

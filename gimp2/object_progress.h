#pragma once
// The host's progress bar for an object run: one title per stage and a few
// values within it (each update is a round trip to the host).

#include <cstddef>

#include "core/object/object_select.h"
#include "core/procedures/object_worker.h"

// The stage's title, untranslated (marked for translation).
const char* object_stage_title(vilo::object::ObjectStage stage);

class ObjectHostProgress {
 public:
  // Passes on what changed since the last call: the title of every stage
  // begun since, then the current stage's value in tenths.
  void show(const ObjectProgress& progress);

 private:
  std::size_t titles_ = 0;
  float shown_ = -1;
};

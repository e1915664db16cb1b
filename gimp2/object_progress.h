#pragma once
// The host's progress bar for an object run: one title per stage and a few
// values within it (each update is a round trip to the host).

#include "core/object/object_select.h"
#include "core/procedures/object_worker.h"

// The stage's title, untranslated (marked for translation).
const char* object_stage_title(vilo::object::ObjectStage stage);

class ObjectHostProgress {
 public:
  // Passes on what changed since the last call.
  void show(const ObjectProgress& progress);

 private:
  bool titled_ = false;
  vilo::object::ObjectStage stage_ = vilo::object::ObjectStage::features;
  float shown_ = -1;
};

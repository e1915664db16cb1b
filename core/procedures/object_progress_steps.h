#pragma once
// What a host's progress bar shows of an object run it polls now and then:
// one title per stage and a few values within it (each update is a round
// trip to the host). The host supplies the bar; titles reach it
// untranslated.

#include <cstddef>

#include "core/object/object_select.h"
#include "core/procedures/object_worker.h"

// The stage's title, untranslated (marked for translation).
const char* object_stage_title(vilo::object::ObjectStage stage);

struct ObjectProgressBar {
  virtual ~ObjectProgressBar() = default;
  virtual void start(const char* title) = 0;    // the run's first stage
  virtual void retitle(const char* title) = 0;  // each later one
  virtual void update(double fraction) = 0;
};

class ObjectProgressSteps {
 public:
  explicit ObjectProgressSteps(ObjectProgressBar& bar) : bar_(bar) {}
  // Passes on what changed since the last call: the title of every stage
  // begun since, then the current stage's value in tenths.
  void show(const ObjectProgress& progress);

 private:
  ObjectProgressBar& bar_;
  std::size_t titles_ = 0;
  float shown_ = -1;
};

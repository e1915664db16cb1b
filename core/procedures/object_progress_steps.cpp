/*
 * Turns polled progress snapshots into calls on the host's bar. A snapshot lists every stage begun
 * so far, and a running count of titles already sent picks out the new ones, so one object serves
 * a single run from its start.
 */
#include "core/procedures/object_progress_steps.h"

#include "core/translatable.h"

using vilo::object::ObjectStage;

const char* object_stage_title(ObjectStage stage) {
  switch (stage) {
    case ObjectStage::features:
      return N_("Learning the object's look");
    case ObjectStage::contour:
      return N_("Moving the outline");
    case ObjectStage::cut:
      return N_("Settling on edges");
    case ObjectStage::full_size:
      return N_("Refining at full size");
    case ObjectStage::finish:
      return N_("Making the selection");
  }
  return N_("Selecting the object");
}

void ObjectProgressSteps::show(const ObjectProgress& progress) {
  for (; titles_ < progress.begun.size(); ++titles_) {
    const char* title = object_stage_title(progress.begun[titles_]);
    if (titles_ == 0) {
      bar_.start(title);
    } else {
      bar_.retitle(title);
    }
    // Lies below any fraction from 0 up, so after 0.57 was sent as 0.5, a new stage at 0.0 still
    // reaches the bar.
    shown_ = -1;
  }
  if (!progress.started) return;
  // Tenths only: a bar that moves by less is not worth the round trip.
  const float tenths = static_cast<float>(static_cast<int>(progress.fraction * 10)) / 10;
  if (tenths > shown_) {
    shown_ = tenths;
    bar_.update(shown_);
  }
}

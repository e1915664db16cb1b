#include "gimp2/object_progress.h"

#include <libgimp/gimp.h>

#include "gimp2/i18n.h"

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

void ObjectHostProgress::show(const ObjectProgress& progress) {
  for (; titles_ < progress.begun.size(); ++titles_) {
    const char* title = _(object_stage_title(progress.begun[titles_]));
    if (titles_ == 0) {
      gimp_progress_init(title);
    } else {
      gimp_progress_set_text(title);
    }
    shown_ = -1;
  }
  if (!progress.started) return;
  // Tenths only: a bar that moves by less is not worth the round trip.
  const float tenths = static_cast<float>(static_cast<int>(progress.fraction * 10)) / 10;
  if (tenths > shown_) {
    shown_ = tenths;
    gimp_progress_update(shown_);
  }
}

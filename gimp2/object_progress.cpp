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
  if (!progress.started) return;
  if (!titled_) {
    gimp_progress_init(_(object_stage_title(progress.stage)));
  } else if (progress.stage != stage_) {
    gimp_progress_set_text(_(object_stage_title(progress.stage)));
  }
  if (!titled_ || progress.stage != stage_) shown_ = -1;
  titled_ = true;
  stage_ = progress.stage;
  // Tenths only: a bar that moves by less is not worth the round trip.
  if (progress.fraction >= shown_ + 0.1f || (shown_ < 0 && progress.fraction >= 0)) {
    shown_ = static_cast<float>(static_cast<int>(progress.fraction * 10)) / 10;
    gimp_progress_update(shown_);
  }
}

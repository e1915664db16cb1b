#include "gimp2/run_guard.h"

#include <algorithm>

ImageRunGuard::ImageRunGuard(gint32 image) : image_(image) { gimp_image_undo_group_start(image); }

ImageRunGuard::~ImageRunGuard() {
  // Newest first, as a user would undo them; an item the host already
  // dropped (its image closed, say) is skipped.
  for (auto item = added_.rbegin(); item != added_.rend(); ++item) {
    if (!gimp_item_is_valid(*item)) continue;
    if (gimp_item_is_vectors(*item)) {
      gimp_image_remove_vectors(image_, *item);
    } else if (gimp_item_is_layer(*item)) {
      gimp_image_remove_layer(image_, *item);
    } else if (gimp_item_is_channel(*item)) {
      gimp_image_remove_channel(image_, *item);
    }
  }
  for (gint32 item : held_) {
    if (gimp_item_is_valid(item)) gimp_item_delete(item);
  }
  gimp_image_undo_group_end(image_);
}

void ImageRunGuard::added(gint32 item) { added_.push_back(item); }

void ImageRunGuard::held(gint32 item) { held_.push_back(item); }

void ImageRunGuard::release(gint32 item) {
  added_.erase(std::remove(added_.begin(), added_.end(), item), added_.end());
}

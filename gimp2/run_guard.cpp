#include "gimp2/run_guard.h"

#include <algorithm>
#include <optional>

ImageRunGuard::ImageRunGuard(gint32 image, bool group_now) : image_(image) {
  if (group_now) open_undo_group();
}

void ImageRunGuard::open_undo_group() {
  if (group_open_) return;
  gimp_image_undo_group_start(image_);
  group_open_ = true;
}

ImageRunGuard::~ImageRunGuard() {
  // Without a group, what is taken out here was put in with the undo stack
  // frozen: it goes the same way.
  std::optional<UndoFrozen> frozen;
  if (!group_open_ && !added_.empty()) frozen.emplace(image_);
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
  if (group_open_) gimp_image_undo_group_end(image_);
}

void ImageRunGuard::added(gint32 item) { added_.push_back(item); }

void ImageRunGuard::held(gint32 item) { held_.push_back(item); }

void ImageRunGuard::release(gint32 item) {
  added_.erase(std::remove(added_.begin(), added_.end(), item), added_.end());
}

UndoFrozen::UndoFrozen(gint32 image) : image_(image), was_clean_(!gimp_image_is_dirty(image)) {
  gimp_image_undo_freeze(image);
}

UndoFrozen::~UndoFrozen() {
  gimp_image_undo_thaw(image_);
  if (was_clean_ && gimp_image_is_dirty(image_)) gimp_image_clean_all(image_);
}

#include "gimp3/run_guard.h"

#include <algorithm>
#include <optional>

ImageRunGuard::ImageRunGuard(GimpImage* image, bool group_now) : image_(image) {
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
  // Newest first, as a user would undo them; a path GIMP already dropped is
  // skipped.
  for (auto path = added_.rbegin(); path != added_.rend(); ++path) {
    if (gimp_item_is_valid(GIMP_ITEM(*path))) gimp_image_remove_path(image_, *path);
  }
  for (GimpItem* item : held_) {
    if (gimp_item_is_valid(item)) gimp_item_delete(item);
  }
  if (group_open_) gimp_image_undo_group_end(image_);
}

void ImageRunGuard::held(GimpChannel* channel) { held_.push_back(GIMP_ITEM(channel)); }

void ImageRunGuard::held(GimpPath* path) { held_.push_back(GIMP_ITEM(path)); }

void ImageRunGuard::added(GimpPath* path) { added_.push_back(path); }

void ImageRunGuard::release(GimpPath* path) {
  added_.erase(std::remove(added_.begin(), added_.end(), path), added_.end());
}

UndoFrozen::UndoFrozen(GimpImage* image) : image_(image), was_clean_(!gimp_image_is_dirty(image)) {
  gimp_image_undo_freeze(image);
}

UndoFrozen::~UndoFrozen() {
  gimp_image_undo_thaw(image_);
  if (was_clean_ && gimp_image_is_dirty(image_)) gimp_image_clean_all(image_);
}

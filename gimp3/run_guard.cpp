#include "gimp3/run_guard.h"

#include <algorithm>

ImageRunGuard::ImageRunGuard(GimpImage* image) : image_(image) {
  gimp_image_undo_group_start(image);
}

ImageRunGuard::~ImageRunGuard() {
  // Newest first, as a user would undo them; a path GIMP already dropped is
  // skipped.
  for (auto path = added_.rbegin(); path != added_.rend(); ++path) {
    if (gimp_item_is_valid(GIMP_ITEM(*path))) gimp_image_remove_path(image_, *path);
  }
  for (GimpChannel* channel : held_) {
    if (gimp_item_is_valid(GIMP_ITEM(channel))) gimp_item_delete(GIMP_ITEM(channel));
  }
  gimp_image_undo_group_end(image_);
}

void ImageRunGuard::held(GimpChannel* channel) { held_.push_back(channel); }

void ImageRunGuard::added(GimpPath* path) { added_.push_back(path); }

void ImageRunGuard::release(GimpPath* path) {
  added_.erase(std::remove(added_.begin(), added_.end(), path), added_.end());
}

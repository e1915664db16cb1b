/*
 * Records a drawable's position, size and coarse look, so that a later call can tell whether it is
 * still as it was. run_target_changed takes a second record the same way and has drawable_change
 * compare the two.
 */
#include "gimp3/run_target.h"

#include "gimp3/i18n.h"

namespace {

// Large enough that an object of a tenth of the layer spans several pixels.
constexpr gint LOOK_SIZE = 64;

DrawableLook look_of(GimpDrawable* drawable) {
  gint width = 0, height = 0, bpp = 0;
  GBytes* bytes =
      gimp_drawable_get_thumbnail_data(drawable, LOOK_SIZE, LOOK_SIZE, &width, &height, &bpp);
  if (bytes == nullptr) return {};
  gsize size = 0;
  const auto* data = static_cast<const uint8_t*>(g_bytes_get_data(bytes, &size));
  DrawableLook look;
  // look_of_thumbnail gets a bare pointer, so data shorter than its dimensions claim is not read
  // and the look stays at its default.
  if (size >= static_cast<gsize>(width) * height * bpp)
    look = look_of_thumbnail(data, width, height, bpp);
  g_bytes_unref(bytes);
  return look;
}

}  // namespace

RunTarget run_target_of(GimpImage* image, GimpDrawable* drawable) {
  RunTarget target;
  target.image = image;
  target.drawable = drawable;
  gimp_drawable_get_offsets(drawable, &target.x, &target.y);
  target.width = gimp_drawable_get_width(drawable);
  target.height = gimp_drawable_get_height(drawable);
  target.look = look_of(drawable);
  return target;
}

const char* run_target_gone(GimpImage* image, GimpDrawable* drawable) {
  // Validity is tested before the item is asked for its image.
  if (image != nullptr && drawable != nullptr && gimp_image_is_valid(image) &&
      gimp_item_is_valid(GIMP_ITEM(drawable)) &&
      gimp_item_get_image(GIMP_ITEM(drawable)) == image) {
    return nullptr;
  }
  return _(DRAWABLE_GONE);
}

const char* run_target_changed(const RunTarget& read) {
  // Must come first, because run_target_of queries the drawable itself.
  if (const char* gone = run_target_gone(read.image, read.drawable)) return gone;
  const char* why = drawable_change(read, run_target_of(read.image, read.drawable));
  return why ? _(why) : nullptr;
}

/*
 * Records where a drawable lies, its size and a small thumbnail-based look, so that a later call
 * can compare a fresh record with the one taken before.
 */
#include "gimp2/run_target.h"

#include "gimp2/i18n.h"

namespace {

// Large enough that an object of a tenth of the layer spans several pixels.
constexpr gint LOOK_SIZE = 64;

DrawableLook look_of(gint32 drawable) {
  // Width and height go in as the largest size wanted and come back as the thumbnail's real size,
  // which the look must be computed with.
  gint width = LOOK_SIZE, height = LOOK_SIZE, bpp = 0;
  guchar* bytes = gimp_drawable_get_thumbnail_data(drawable, &width, &height, &bpp);
  DrawableLook look = look_of_thumbnail(bytes, width, height, bpp);
  g_free(bytes);
  return look;
}

}  // namespace

RunTarget run_target_of(gint32 image, gint32 drawable) {
  RunTarget target;
  target.image = image;
  target.drawable = drawable;
  gimp_drawable_offsets(drawable, &target.x, &target.y);
  target.width = gimp_drawable_width(drawable);
  target.height = gimp_drawable_height(drawable);
  target.look = look_of(drawable);
  return target;
}

const char* run_target_gone(gint32 image, gint32 drawable) {
  if (gimp_image_is_valid(image) && gimp_item_is_valid(drawable) &&
      gimp_item_get_image(drawable) == image) {
    return nullptr;
  }
  return _(DRAWABLE_GONE);
}

const char* run_target_changed(const RunTarget& read) {
  // Validity comes first: a second record can only be taken of a drawable that still exists in
  // this image.
  if (const char* gone = run_target_gone(read.image, read.drawable)) return gone;
  const char* why = drawable_change(read, run_target_of(read.image, read.drawable));
  return why ? _(why) : nullptr;
}

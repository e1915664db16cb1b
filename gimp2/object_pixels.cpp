#include "gimp2/object_pixels.h"

#include <gegl.h>

using vilo::object::ByteMask;
using vilo::object::ObjectImage;

namespace {

// GEGL buffers of a drawable, released on every way out.
struct BufferRef {
  GeglBuffer* buffer;
  ~BufferRef() {
    if (buffer != nullptr) g_object_unref(buffer);
  }
};

}  // namespace

DrawableArea drawable_area(gint32 drawable) {
  DrawableArea area;
  gimp_drawable_offsets(drawable, &area.x, &area.y);
  area.width = gimp_drawable_width(drawable);
  area.height = gimp_drawable_height(drawable);
  return area;
}

ObjectImage read_object_image(gint32 drawable) {
  ObjectImage image;
  image.width = gimp_drawable_width(drawable);
  image.height = gimp_drawable_height(drawable);
  image.has_alpha = gimp_drawable_has_alpha(drawable);
  const bool grey = gimp_drawable_is_gray(drawable);
  image.channels = (grey ? 1 : 3) + (image.has_alpha ? 1 : 0);
  const char* format = grey ? (image.has_alpha ? "Y'A float" : "Y' float")
                            : (image.has_alpha ? "R'G'B'A float" : "R'G'B' float");
  image.pixels.resize(static_cast<size_t>(image.width) * image.height * image.channels);

  BufferRef source{gimp_drawable_get_buffer(drawable)};
  const GeglRectangle all = {0, 0, image.width, image.height};
  gegl_buffer_get(source.buffer, &all, 1.0, babl_format(format), image.pixels.data(),
                  GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
  return image;
}

ByteMask read_channel_area(gint32 channel, const DrawableArea& area, const char* format) {
  ByteMask mask;
  mask.width = area.width;
  mask.height = area.height;
  mask.values.assign(static_cast<size_t>(area.width) * area.height, 0);
  BufferRef source{gimp_drawable_get_buffer(channel)};
  const GeglRectangle wanted = {area.x, area.y, area.width, area.height};
  gegl_buffer_get(source.buffer, &wanted, 1.0, babl_format(format), mask.values.data(),
                  GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
  return mask;
}

void write_selection(gint32 image, const DrawableArea& area, const ByteMask& coverage) {
  const gint32 selection = gimp_image_get_selection(image);
  const gint width = gimp_image_width(image);
  const gint height = gimp_image_height(image);
  const std::vector<uint8_t> values = canvas_selection(coverage, area, width, height);
  {
    BufferRef shadow{gimp_drawable_get_shadow_buffer(selection)};
    const GeglRectangle all = {0, 0, width, height};
    gegl_buffer_set(shadow.buffer, &all, 0, babl_format("Y u8"), values.data(),
                    GEGL_AUTO_ROWSTRIDE);
  }  // released, so its tiles reach the host before the merge
  gimp_drawable_merge_shadow(selection, TRUE);
  gimp_drawable_update(selection, 0, 0, width, height);
}

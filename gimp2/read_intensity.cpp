#include "gimp2/read_intensity.h"

#include <vector>

std::optional<IntGrid> read_intensity(GimpDrawable* drawable) {
  const gint32 id = drawable->drawable_id;
  // Flattening changes the working layer in the image, so a later call finds
  // no alpha and does not flatten again.
  if (gimp_drawable_has_alpha(id)) gimp_layer_flatten(id);
  if (gimp_drawable_is_indexed(id)) return std::nullopt;

  // The given handle still records the bytes per pixel with alpha: read the
  // flattened pixels through a fresh handle.
  GimpDrawable* flat = gimp_drawable_get(id);
  const auto width = static_cast<int32_t>(flat->width);
  const auto height = static_cast<int32_t>(flat->height);
  const guint bpp = flat->bpp;
  IntGrid intensity = IntGrid::uninitialized(width, height);
  std::vector<guchar> row(static_cast<std::size_t>(width) * bpp);

  gimp_tile_cache_ntiles(2 * (flat->width / gimp_tile_width()) + 2);
  GimpPixelRgn region;
  gimp_pixel_rgn_init(&region, flat, 0, 0, flat->width, flat->height, FALSE, FALSE);
  for (int32_t y = 0; y < height; ++y) {
    gimp_pixel_rgn_get_row(&region, row.data(), 0, y, width);
    const guchar* pixel = row.data();
    for (int32_t x = 0; x < width; ++x, pixel += bpp) {
      guint sum = 0;
      for (guint i = 0; i < bpp; ++i) sum += pixel[i];
      intensity.cell(x, y) = sum / bpp;
    }
  }
  gimp_drawable_detach(flat);
  return intensity;
}

#include "gimp2/drawable_bytes.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct DrawableHandle {
  GimpDrawable* drawable;
  ~DrawableHandle() { gimp_drawable_detach(drawable); }
};

// Strips a tile high, starting on the tile grid, so that each tile crosses
// the wire once and no tile cache is needed.
gint strip_end(gint y, gint end) {
  const gint tile = static_cast<gint>(gimp_tile_height());
  return std::min(end, (y / tile + 1) * tile);
}

}  // namespace

void read_drawable_rows(gint32 drawable, const ByteRect& rect, const TakeRows& take) {
  if (rect.width <= 0 || rect.height <= 0) return;
  DrawableHandle handle{gimp_drawable_get(drawable)};
  const size_t bpp = handle.drawable->bpp;
  GimpPixelRgn region;
  gimp_pixel_rgn_init(&region, handle.drawable, rect.x, rect.y, rect.width, rect.height, FALSE,
                      FALSE);
  const gint tile = static_cast<gint>(gimp_tile_height());
  std::vector<guchar> strip(rect.width * bpp * tile);
  for (gint y = rect.y; y < rect.y + rect.height;) {
    const gint end = strip_end(y, rect.y + rect.height);
    gimp_pixel_rgn_get_rect(&region, strip.data(), rect.x, y, rect.width, end - y);
    take(y, end - y, strip.data());
    y = end;
  }
}

void write_drawable_rows(gint32 drawable, const FillRows& fill) {
  {
    DrawableHandle handle{gimp_drawable_get(drawable)};
    const gint width = static_cast<gint>(handle.drawable->width);
    const gint height = static_cast<gint>(handle.drawable->height);
    const size_t bpp = handle.drawable->bpp;
    const gint tile_width = static_cast<gint>(gimp_tile_width());
    std::vector<guchar> strip(width * bpp * gimp_tile_height());
    for (gint y = 0; y < height;) {
      const gint end = strip_end(y, height);
      fill(y, end - y, strip.data());
      // Every byte of each shadow tile is written, so the tile starts out
      // zeroed on this side rather than being fetched from the host first.
      for (gint x = 0; x < width; x += tile_width) {
        GimpTile* tile = gimp_drawable_get_tile2(handle.drawable, TRUE, x, y);
        gimp_tile_ref_zero(tile);
        const size_t tile_row = tile->ewidth * bpp;
        for (guint row = 0; row < tile->eheight; ++row) {
          std::memcpy(tile->data + row * tile_row,
                      strip.data() + (static_cast<size_t>(row) * width + x) * bpp, tile_row);
        }
        gimp_tile_unref(tile, TRUE);  // sent to the host here
      }
      y = end;
    }
  }
  gimp_drawable_merge_shadow(drawable, TRUE);
  gimp_drawable_update(drawable, 0, 0, gimp_drawable_width(drawable),
                       gimp_drawable_height(drawable));
}

#include "gimp2/object_pixels.h"

#include <gegl.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "gimp2/drawable_bytes.h"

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

// GEGL (and babl under it) is set up only for the drawables whose bytes need
// converting: setting it up costs more than reading a 12-megapixel layer.
void ensure_gegl() {
  static bool ready = false;
  if (!ready) gegl_init(nullptr, nullptr);
  ready = true;
}

// An 8-bit perceptual layer: its bytes over 255 are exactly the floats a
// GEGL read in its own (perceptual) channels gives, so no conversion is due.
// Indexed layers hold colormap entries, channels and masks other encodings.
bool stores_perceptual_bytes(gint32 drawable, gint channels) {
  return gimp_item_is_layer(drawable) && !gimp_drawable_is_indexed(drawable) &&
         gimp_image_get_precision(gimp_item_get_image(drawable)) == GIMP_PRECISION_U8_GAMMA &&
         gimp_drawable_bpp(drawable) == channels;
}

// The selection of an 8-bit image stores linear bytes, as it is read.
// Other channels of such an image store perceptual bytes.
bool stores_mask_bytes(gint32 channel) {
  const GimpPrecision precision = gimp_image_get_precision(gimp_item_get_image(channel));
  return gimp_item_is_selection(channel) &&
         (precision == GIMP_PRECISION_U8_GAMMA || precision == GIMP_PRECISION_U8_LINEAR);
}

// Whether the selection's stored bytes are the ones wanted in `format`:
// always as coverage; as a channel's grey levels only in an 8-bit perceptual
// image, where the host moves them into a channel unchanged (a saved
// selection, the quick mask). An 8-bit linear image's channels show its
// linear bytes perceptually, as they are read then.
bool stores_wanted_mask_bytes(gint32 channel, const char* format) {
  return stores_mask_bytes(channel) &&
         (std::strcmp(format, COVERAGE_FORMAT) == 0 ||
          gimp_image_get_precision(gimp_item_get_image(channel)) == GIMP_PRECISION_U8_GAMMA);
}

// Sizes the drawable's copy, the largest block the plug-in holds. Asking
// for huge pages before it is first touched makes its hundreds of megabytes
// appear in a few dozen page faults instead of tens of thousands, which
// otherwise take longer than reading the pixels.
void size_pixels(std::vector<float>& pixels, size_t count) {
  pixels.reserve(count);
#ifdef MADV_HUGEPAGE
  constexpr uintptr_t HUGE_PAGE = uintptr_t{2} << 20;
  const auto first = reinterpret_cast<uintptr_t>(pixels.data());
  const uintptr_t begin = (first + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
  const uintptr_t end = (first + count * sizeof(float)) / HUGE_PAGE * HUGE_PAGE;
  // Advice only: where the system has no huge pages, nothing changes.
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
  pixels.resize(count);
}

// The float each byte stands for, as babl converts it.
std::array<float, 256> byte_floats() {
  std::array<float, 256> floats{};
  for (int v = 0; v < 256; ++v) floats[v] = static_cast<float>(v) / 255.0f;
  return floats;
}

// Where two rectangles overlap; all zero when they do not.
ByteRect overlap(const ByteRect& a, const ByteRect& b) {
  ByteRect rect;
  rect.x = std::max(a.x, b.x);
  rect.y = std::max(a.y, b.y);
  rect.width = std::min(a.x + a.width, b.x + b.width) - rect.x;
  rect.height = std::min(a.y + a.height, b.y + b.height) - rect.y;
  return rect.width > 0 && rect.height > 0 ? rect : ByteRect{};
}

// Where the selection has anything selected (nothing is outside its bounds).
ByteRect selection_bounds(gint32 selection) {
  gboolean any = FALSE;
  gint x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gimp_selection_bounds(gimp_item_get_image(selection), &any, &x1, &y1, &x2, &y2);
  return any ? ByteRect{x1, y1, x2 - x1, y2 - y1} : ByteRect{};
}

// The tiles cross the wire far slower than their bytes convert, so one
// thread converts each strip as it arrives.
void read_object_bytes(gint32 drawable, ObjectImage& image) {
  static const std::array<float, 256> floats = byte_floats();
  const size_t row_values = static_cast<size_t>(image.width) * image.channels;
  read_drawable_rows(drawable, {0, 0, image.width, image.height},
                     [&](gint y, gint rows, const guchar* bytes) {
                       float* out = image.pixels.data() + static_cast<size_t>(y) * row_values;
                       const size_t count = static_cast<size_t>(rows) * row_values;
                       for (size_t i = 0; i < count; ++i) out[i] = floats[bytes[i]];
                     });
}

void read_object_floats(gint32 drawable, ObjectImage& image) {
  const bool grey = image.channels <= 2;
  const char* format = grey ? (image.has_alpha ? "Y'A float" : "Y' float")
                            : (image.has_alpha ? "R'G'B'A float" : "R'G'B' float");
  ensure_gegl();
  BufferRef source{gimp_drawable_get_buffer(drawable)};
  const GeglRectangle all = {0, 0, image.width, image.height};
  gegl_buffer_get(source.buffer, &all, 1.0, babl_format(format), image.pixels.data(),
                  GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
}

void write_selection_bytes(gint32 selection, const ByteRect& covered, const DrawableArea& area,
                           const ByteMask& coverage) {
  const gint width = gimp_drawable_width(selection);
  write_drawable_rows(selection, [&](gint y, gint rows, guchar* bytes) {
    std::memset(bytes, 0, static_cast<size_t>(rows) * width);
    const gint y0 = std::max(y, covered.y), y1 = std::min(y + rows, covered.y + covered.height);
    for (gint row = y0; row < y1; ++row) {
      std::memcpy(bytes + static_cast<size_t>(row - y) * width + covered.x,
                  coverage.values.data() + static_cast<size_t>(row - area.y) * coverage.width +
                      (covered.x - area.x),
                  covered.width);
    }
  });
}

void write_selection_gegl(gint32 selection, const std::vector<guchar>& canvas) {
  const gint width = gimp_drawable_width(selection);
  const gint height = gimp_drawable_height(selection);
  ensure_gegl();
  {
    BufferRef shadow{gimp_drawable_get_shadow_buffer(selection)};
    const GeglRectangle all = {0, 0, width, height};
    gegl_buffer_set(shadow.buffer, &all, 0, babl_format("Y u8"), canvas.data(),
                    GEGL_AUTO_ROWSTRIDE);
  }  // released, so its tiles reach the host before the merge
  gimp_drawable_merge_shadow(selection, TRUE);
  gimp_drawable_update(selection, 0, 0, width, height);
}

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
  size_pixels(image.pixels, static_cast<size_t>(image.width) * image.height * image.channels);
  if (stores_perceptual_bytes(drawable, image.channels)) {
    read_object_bytes(drawable, image);
  } else {
    read_object_floats(drawable, image);
  }
  return image;
}

ByteMask read_channel_area(gint32 channel, const DrawableArea& area, const char* format) {
  ByteMask mask;
  mask.width = area.width;
  mask.height = area.height;
  mask.values.assign(static_cast<size_t>(area.width) * area.height, 0);
  if (stores_wanted_mask_bytes(channel, format)) {
    // Only what lies within the bounds is read: the rest is known to be 0.
    const ByteRect inside =
        overlap({area.x, area.y, area.width, area.height}, selection_bounds(channel));
    read_drawable_rows(channel, inside, [&](gint y, gint rows, const guchar* bytes) {
      for (gint row = 0; row < rows; ++row) {
        std::memcpy(mask.values.data() + static_cast<size_t>(y + row - area.y) * area.width +
                        (inside.x - area.x),
                    bytes + static_cast<size_t>(row) * inside.width, inside.width);
      }
    });
    return mask;
  }
  ensure_gegl();
  BufferRef source{gimp_drawable_get_buffer(channel)};
  // A channel's buffer starts at its own corner: the image's for a channel,
  // its layer's for a layer mask.
  gint x = 0, y = 0;
  gimp_drawable_offsets(channel, &x, &y);
  const GeglRectangle wanted = {area.x - x, area.y - y, area.width, area.height};
  gegl_buffer_get(source.buffer, &wanted, 1.0, babl_format(format), mask.values.data(),
                  GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
  return mask;
}

std::vector<guchar> selection_canvas(gint32 image, const DrawableArea& area,
                                     const ByteMask& coverage) {
  if (stores_mask_bytes(gimp_image_get_selection(image))) return {};
  return canvas_selection(coverage, area, gimp_image_width(image), gimp_image_height(image));
}

void write_selection(gint32 image, const DrawableArea& area, const ByteMask& coverage,
                     const std::vector<guchar>& canvas) {
  const gint32 selection = gimp_image_get_selection(image);
  if (stores_mask_bytes(selection)) {
    // Only the part of the layer that lies on the canvas can be selected.
    const ByteRect covered = overlap({area.x, area.y, coverage.width, coverage.height},
                                     {0, 0, gimp_image_width(image), gimp_image_height(image)});
    write_selection_bytes(selection, covered, area, coverage);
  } else {
    write_selection_gegl(selection, canvas);
  }
}

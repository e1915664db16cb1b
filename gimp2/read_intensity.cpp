#include "gimp2/read_intensity.h"

#include <babl/babl.h>
#include <gegl.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The host's IIR blur filter: standard deviation per pixel of radius.
constexpr double STD_DEV_PER_RADIUS = 0.32;
constexpr int GEGL_ABYSS_CLAMP = 1;

struct Unref {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
using BufferPtr = std::unique_ptr<GeglBuffer, Unref>;
using NodePtr = std::unique_ptr<GeglNode, Unref>;

// How the drawable's pixels are stored, spelt as babl names them.
struct PixelLayout {
  bool gray = false;
  bool alpha = false;
  bool gamma = true;
  const char* type = "u8";
};

const char* component_type(GimpPrecision precision) {
  switch (precision / 100) {
    case 1:
      return "u8";
    case 2:
      return "u16";
    case 3:
      return "u32";
    case 5:
      return "half";
    case 6:
      return "float";
    default:
      return "double";
  }
}

PixelLayout layout_of(gint32 drawable) {
  PixelLayout layout;
  const GimpPrecision precision = gimp_image_get_precision(gimp_item_get_image(drawable));
  layout.gray = gimp_drawable_is_gray(drawable);
  layout.alpha = gimp_drawable_has_alpha(drawable);
  layout.gamma = precision % 100 == 50;
  layout.type = component_type(precision);
  return layout;
}

const Babl* format_of(const PixelLayout& layout, bool alpha, bool gamma, const char* type) {
  std::string name = layout.gray ? (gamma ? "Y'" : "Y") : (gamma ? "R'G'B'" : "RGB");
  if (alpha) name += "A";
  name += " ";
  name += type;
  return babl_format(name.c_str());
}

const Babl* stored_format(const PixelLayout& l) { return format_of(l, l.alpha, l.gamma, l.type); }

// The host's blur runs on the stored values as if they were linear (a cast,
// not a conversion), like every compatibility filter on a gamma image.
BufferPtr blurred(GeglBuffer* source, const PixelLayout& layout, double radius) {
  const Babl* stored = stored_format(layout);
  const Babl* cast = format_of(layout, layout.alpha, false, layout.type);
  BufferPtr result(gegl_buffer_new(gegl_buffer_get_extent(source), stored));
  const double std_dev = radius * STD_DEV_PER_RADIUS;

  NodePtr graph(gegl_node_new());
  GeglNode* input = gegl_node_new_child(graph.get(), "operation", "gegl:buffer-source", "buffer",
                                        source, nullptr);
  GeglNode* to_linear = gegl_node_new_child(graph.get(), "operation", "gegl:cast-format",
                                            "input-format", stored, "output-format", cast, nullptr);
  GeglNode* blur =
      gegl_node_new_child(graph.get(), "operation", "gegl:gaussian-blur", "std-dev-x", std_dev,
                          "std-dev-y", std_dev, "abyss-policy", GEGL_ABYSS_CLAMP, nullptr);
  GeglNode* to_stored = gegl_node_new_child(graph.get(), "operation", "gegl:cast-format",
                                            "input-format", cast, "output-format", stored, nullptr);
  GeglNode* output = gegl_node_new_child(graph.get(), "operation", "gegl:write-buffer", "buffer",
                                         result.get(), nullptr);
  gegl_node_link_many(input, to_linear, blur, to_stored, output, nullptr);
  gegl_node_process(output);
  return result;
}

// Whether the stored components can be NaN or infinite (the float types).
bool may_hold_non_finite(const PixelLayout& layout) {
  const std::string type = layout.type;
  return type == "half" || type == "float" || type == "double";
}

// A copy whose NaN and infinite components are what the unblurred read
// makes of them (NaN and minus infinity 0, infinity 1): the blur adds each
// pixel into its neighbours' sums, so a single one of them would otherwise
// reach far across the layer and leave the snake nothing to see. Finite
// values are copied as they are, in a type that holds each exactly.
BufferPtr finite_copy(GeglBuffer* source, const PixelLayout& layout) {
  BufferPtr copy(gegl_buffer_new(gegl_buffer_get_extent(source), stored_format(layout)));
  gegl_buffer_copy(source, nullptr, GEGL_ABYSS_NONE, copy.get(), nullptr);
  const Babl* exact = format_of(layout, layout.alpha, layout.gamma, "double");
  const int components = babl_format_get_n_components(exact);
  GeglBufferIterator* it = gegl_buffer_iterator_new(copy.get(), nullptr, 0, exact,
                                                    GEGL_ACCESS_READWRITE, GEGL_ABYSS_NONE, 1);
  while (gegl_buffer_iterator_next(it)) {
    auto* values = static_cast<double*>(it->items[0].data);
    for (gint k = 0; k < it->length * components; ++k)
      if (!std::isfinite(values[k])) values[k] = values[k] > 0.0 ? 1.0 : 0.0;
  }
  return copy;
}

// Where flattening composites: legacy layer modes in perceptual RGB, the
// others in linear RGB, unless the layer names its own space.
bool composites_linear(gint32 drawable) {
  if (!gimp_item_is_layer(drawable)) return true;
  switch (gimp_layer_get_composite_space(drawable)) {
    case GIMP_LAYER_COLOR_SPACE_RGB_LINEAR:
      return true;
    case GIMP_LAYER_COLOR_SPACE_RGB_PERCEPTUAL:
      return false;
    default:
      return gimp_layer_get_mode(drawable) >= GIMP_LAYER_MODE_OVERLAY;
  }
}

// The host's normal mode over an opaque backdrop, as its vectorised kernel
// computes it in single precision: out = (layer * a + backdrop * (1 - a)) /
// (a + (1 - a)); a transparent pixel takes the backdrop.
void composite_over(float* pixels, std::size_t count, const float backdrop[4]) {
  for (std::size_t k = 0; k < count; ++k, pixels += 4) {
    const float alpha = pixels[3];
    if (!(alpha > 0.0f)) {
      for (int c = 0; c < 4; ++c) pixels[c] = backdrop[c];
      continue;
    }
    const float a_term = backdrop[3] * (1.0f - alpha);
    const float out_alpha = alpha + a_term;
    for (int c = 0; c < 3; ++c) pixels[c] = (pixels[c] * alpha + backdrop[c] * a_term) / out_alpha;
    pixels[3] = out_alpha;
  }
}

// Reads the buffer row by row as 8-bit gamma pixels, flattened first when it
// has alpha, and keeps each pixel's mean byte.
IntGrid intensities(GeglBuffer* buffer, gint32 drawable, const PixelLayout& layout) {
  const GeglRectangle* extent = gegl_buffer_get_extent(buffer);
  const int32_t width = extent->width;
  const int32_t height = extent->height;
  const Babl* u8 = format_of(layout, false, true, "u8");
  const auto bpp = static_cast<std::size_t>(babl_format_get_bytes_per_pixel(u8));
  IntGrid intensity = IntGrid::uninitialized(width, height);
  std::vector<guchar> row(static_cast<std::size_t>(width) * bpp);

  // Flattening writes the composite into the layer's own precision without
  // alpha; the host then hands a plug-in 8-bit gamma pixels of that.
  const bool linear = composites_linear(drawable);
  const Babl* composite = babl_format(linear ? "RGBA float" : "R'G'B'A float");
  const Babl* flat = format_of(layout, false, layout.gamma, layout.type);
  const Babl* to_flat = babl_fish(composite, flat);
  const Babl* flat_to_u8 = babl_fish(flat, u8);
  std::vector<float> floats(layout.alpha ? static_cast<std::size_t>(width) * 4 : 0);
  std::vector<guchar> flat_row(
      layout.alpha ? static_cast<std::size_t>(width) * babl_format_get_bytes_per_pixel(flat) : 0);
  float backdrop[4] = {0, 0, 0, 1};
  if (layout.alpha) {
    GimpRGB background;
    gimp_context_get_background(&background);
    const double colour[4] = {background.r, background.g, background.b, background.a};
    babl_process(babl_fish(babl_format("R'G'B'A double"), composite), colour, backdrop, 1);
  }

  for (int32_t y = 0; y < height; ++y) {
    const GeglRectangle line = {extent->x, extent->y + y, width, 1};
    if (layout.alpha) {
      gegl_buffer_get(buffer, &line, 1.0, composite, floats.data(), GEGL_AUTO_ROWSTRIDE,
                      GEGL_ABYSS_NONE);
      composite_over(floats.data(), static_cast<std::size_t>(width), backdrop);
      babl_process(to_flat, floats.data(), flat_row.data(), width);
      babl_process(flat_to_u8, flat_row.data(), row.data(), width);
    } else {
      gegl_buffer_get(buffer, &line, 1.0, u8, row.data(), GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
    }
    const guchar* pixel = row.data();
    for (int32_t x = 0; x < width; ++x, pixel += bpp) {
      guint sum = 0;
      for (std::size_t i = 0; i < bpp; ++i) sum += pixel[i];
      intensity.cell(x, y) = sum / static_cast<guint>(bpp);
    }
  }
  return intensity;
}

}  // namespace

std::optional<IntGrid> read_intensity(gint32 drawable, std::optional<double> blur_radius) {
  if (gimp_drawable_is_indexed(drawable)) return std::nullopt;
  gegl_init(nullptr, nullptr);
  const PixelLayout layout = layout_of(drawable);
  BufferPtr buffer(gimp_drawable_get_buffer(drawable));
  if (!buffer) return std::nullopt;
  if (blur_radius && *blur_radius >= 0.0 && *blur_radius <= BLUR_RADIUS_MAX) {
    if (may_hold_non_finite(layout)) buffer = finite_copy(buffer.get(), layout);
    buffer = blurred(buffer.get(), layout, *blur_radius);
  }
  return intensities(buffer.get(), drawable, layout);
}

/*
 * Turns a drawable into one integer per pixel by way of a private byte array that the stages
 * rewrite in turn. The stored bytes are copied out, optionally blurred in place, flattened over
 * the background if they carry alpha, and then averaged over their colour channels. A Layout tells
 * each stage how the bytes are packed, and the drawable's own format supplies the colour space
 * throughout. The order matters: the blur expects alpha still interleaved, while the averaging
 * steps by colour channels alone and so needs alpha gone.
 */
#include "gimp3/read_intensity.h"

#include <gegl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

struct UnrefObject {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using BufferRef = std::unique_ptr<GeglBuffer, UnrefObject>;

// Channels are interleaved with alpha last, rows unpadded: an RGB layer with alpha, 10 by 4, has 4
// channels, 40 pixels and 160 bytes.
struct Layout {
  int width;
  int height;
  int colours;  // 3 (RGB) or 1 (grey)
  bool alpha;
  int channels() const { return colours + (alpha ? 1 : 0); }
  // Widened before multiplying: 50000 by 50000 is 2.5 billion, too much for a 32-bit int.
  std::size_t pixels() const { return static_cast<std::size_t>(width) * height; }
  GeglRectangle rectangle() const { return {0, 0, width, height}; }
};

const Babl* format_of(const Layout& layout, const char* rgb, const char* rgba, const char* y,
                      const char* ya, const Babl* space) {
  // An opaque layout never reaches the two alpha names.
  const char* name = layout.colours == 3 ? (layout.alpha ? rgba : rgb) : (layout.alpha ? ya : y);
  return babl_format_with_space(name, space);
}

// GIMP 2.10 blurred an 8-bit perceptual layer with its values cast to linear
// (no conversion), so the blur averages the stored values themselves. The
// same cast here: the bytes are handed to the blur labelled as linear.
void blur_stored_values(std::vector<guint8>& bytes, const Layout& layout, double radius,
                        const Babl* space) {
  const Babl* cast = format_of(layout, "RGB u8", "RGBA u8", "Y u8", "YA u8", space);
  const GeglRectangle area = layout.rectangle();
  // This buffer wraps the vector's own memory without copying it, so `bytes` must not be resized
  // while `source` lives. The blur writes to a buffer of its own, and only the finished result is
  // copied back.
  const BufferRef source(gegl_buffer_linear_new_from_data(bytes.data(), cast, &area,
                                                          GEGL_AUTO_ROWSTRIDE, nullptr, nullptr));
  const BufferRef blurred(gegl_buffer_new(&area, cast));
  const double std_dev = blur_std_dev(radius);
  // Clamping repeats the border pixels outwards, so the layer's edges are not mixed with empty
  // surroundings. A radius of 10 gives a deviation of 3.2.
  gegl_render_op(source.get(), blurred.get(), "gegl:gaussian-blur", "std-dev-x", std_dev,
                 "std-dev-y", std_dev, "abyss-policy", GEGL_ABYSS_CLAMP, nullptr);
  gegl_buffer_get(blurred.get(), &area, 1.0, cast, bytes.data(), GEGL_AUTO_ROWSTRIDE,
                  GEGL_ABYSS_NONE);
}

// Where flattening composites: legacy layer modes in perceptual RGB, the
// others in linear RGB, unless the layer names its own space.
bool composites_linear(GimpDrawable* drawable) {
  if (!GIMP_IS_LAYER(drawable)) return true;
  GimpLayer* layer = GIMP_LAYER(drawable);
  switch (gimp_layer_get_composite_space(layer)) {
    case GIMP_LAYER_COLOR_SPACE_RGB_LINEAR:
      return true;
    case GIMP_LAYER_COLOR_SPACE_RGB_PERCEPTUAL:
      return false;
    default:
      // Any other space, automatic included, is settled by the mode's place in GIMP's enum: modes
      // numbered below GIMP_LAYER_MODE_OVERLAY mix in perceptual values.
      return gimp_layer_get_mode(layer) >= GIMP_LAYER_MODE_OVERLAY;
  }
}

// Alpha removed as GIMP removes a layer's: each pixel over the background
// colour, mixed in the layer's compositing space, back to the stored 8-bit
// values. One row at a time, so the float copy stays small.
std::vector<guint8> over_background(const std::vector<guint8>& bytes, const Layout& layout,
                                    bool linear_light, const Babl* space) {
  const Layout opaque = {layout.width, layout.height, layout.colours, false};
  const Babl* stored = format_of(layout, "R'G'B' u8", "R'G'B'A u8", "Y' u8", "Y'A u8", space);
  const Babl* linear =
      linear_light
          ? format_of(layout, "RGB float", "RGBA float", "Y float", "YA float", space)
          : format_of(layout, "R'G'B' float", "R'G'B'A float", "Y' float", "Y'A float", space);
  const Babl* linear_opaque = linear_light
                                  ? format_of(opaque, "RGB float", "", "Y float", "", space)
                                  : format_of(opaque, "R'G'B' float", "", "Y' float", "", space);
  const Babl* stored_opaque = format_of(opaque, "R'G'B' u8", "", "Y' u8", "", space);

  // White is used when the context gives no colour. The colour is fetched in the format the rows
  // are mixed in; for a grey layer that is one component, so only background[0] is filled and
  // read.
  float background[3] = {1, 1, 1};
  if (GeglColor* colour = gimp_context_get_background()) {
    gegl_color_get_pixel(colour, linear_opaque, background);
    g_object_unref(colour);
  }

  const int colours = layout.colours;
  const std::size_t row_pixels = static_cast<std::size_t>(layout.width);
  std::vector<float> with_alpha(row_pixels * (colours + 1));
  std::vector<float> flat(row_pixels * colours);
  std::vector<guint8> out(layout.pixels() * colours);
  const Babl* to_linear = babl_fish(stored, linear);
  const Babl* to_stored = babl_fish(linear_opaque, stored_opaque);
  for (int y = 0; y < layout.height; ++y) {
    // Counted in pixels, since the two sides differ in stride: the input has colours + 1 bytes per
    // pixel, the output only colours.
    const std::size_t first = static_cast<std::size_t>(y) * row_pixels;
    babl_process(to_linear, bytes.data() + first * (colours + 1), with_alpha.data(),
                 static_cast<long>(row_pixels));
    for (std::size_t x = 0; x < row_pixels; ++x) {
      const float* pixel = &with_alpha[x * (colours + 1)];
      const float a = pixel[colours];
      for (int c = 0; c < colours; ++c) {
        // A value of 0.8 with a = 0.25 over a background of 1 gives 0.2 + 0.75 = 0.95; at a = 0
        // the background alone remains.
        flat[x * colours + c] = pixel[c] * a + background[c] * (1.0f - a);
      }
    }
    babl_process(to_stored, flat.data(), out.data() + first * colours,
                 static_cast<long>(row_pixels));
  }
  return out;
}

}  // namespace

std::optional<IntGrid> read_intensity(GimpDrawable* drawable, const BlurRequest& blur) {
  // Indexed pixels store palette positions, whose mean says nothing about brightness.
  if (gimp_drawable_is_indexed(drawable)) return std::nullopt;
  const Layout layout = {gimp_drawable_get_width(drawable), gimp_drawable_get_height(drawable),
                         gimp_drawable_is_gray(drawable) ? 1 : 3,
                         gimp_drawable_has_alpha(drawable) != FALSE};
  if (layout.width <= 0 || layout.height <= 0) return std::nullopt;
  // This is a pixel format, not a space; babl_format_with_space takes the colour space out of it.
  const Babl* space = gimp_drawable_get_format(drawable);

  std::vector<guint8> bytes(layout.pixels() * layout.channels());
  {
    // The inner scope gives the GEGL buffer back once its pixels are copied.
    const BufferRef buffer(gimp_drawable_get_buffer(drawable));
    const GeglRectangle area = layout.rectangle();
    gegl_buffer_get(buffer.get(), &area, 1.0,
                    format_of(layout, "R'G'B' u8", "R'G'B'A u8", "Y' u8", "Y'A u8", space),
                    bytes.data(), GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
  }
  if (blur.on && blur_radius_accepted(blur.radius)) {
    blur_stored_values(bytes, layout, blur.radius, space);
  }
  if (layout.alpha) bytes = over_background(bytes, layout, composites_linear(drawable), space);

  IntGrid intensity = IntGrid::uninitialized(layout.width, layout.height);
  const guint8* pixel = bytes.data();
  const unsigned colours = static_cast<unsigned>(layout.colours);
  for (int32_t y = 0; y < layout.height; ++y) {
    for (int32_t x = 0; x < layout.width; ++x, pixel += colours) {
      unsigned sum = 0;
      for (unsigned c = 0; c < colours; ++c) sum += pixel[c];
      // Integer division truncates: 10, 20 and 31 sum to 61 and give 20. A grey pixel keeps its
      // value.
      intensity.cell(x, y) = sum / colours;
    }
  }
  return intensity;
}

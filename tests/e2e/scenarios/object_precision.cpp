// The object procedure reads 8-bit layers and selections as their bytes and
// every other precision through GEGL's conversions. Both must hand the
// engine the same values: every 8-bit value converts to 16 bits and back
// exactly, so an 8-bit image and its 16-bit copy must select alike to the
// byte, whatever the layer's type, size and place on the canvas.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "../driver/host.h"
#include "../driver/object_host.h"
#include "../driver/scenario.h"

namespace {

struct LayerCase {
  int line;
  GimpImageBaseType base;
  GimpImageType type;
  int channels;  // alpha last
};

// A noisy disc on a noisy ground, its edge blurred over 12 pixels so that
// where the selection ends within it depends on the values read; alpha, when
// there is one, runs through most of its values. Layer pixels.
void fill_noisy_disc(gint32 layer, int channels) {
  fill_drawable(layer, [channels](int x, int y, guchar* p) {
    const double distance = std::hypot(x + 0.5 - 150, y + 0.5 - 140) - 80;
    const double inside = std::clamp(0.5 - distance / 12, 0.0, 1.0);
    const bool alpha = channels == 2 || channels == 4;
    const int colours = alpha ? channels - 1 : channels;
    for (int c = 0; c < colours; ++c) {
      const uint32_t hash = (static_cast<uint32_t>(x) * 73856093u) ^
                            (static_cast<uint32_t>(y) * 19349663u) ^
                            (static_cast<uint32_t>(c + 1) * 83492791u);
      p[c] = static_cast<guchar>(170 - 110 * inside + 15 * c + static_cast<double>(hash % 61));
    }
    if (alpha) p[channels - 1] = static_cast<guchar>(255 - (x + 3 * y) % 200);
  });
}

}  // namespace

SCENARIO(object_eight_bit_image_and_its_sixteen_bit_copy_select_alike) {
  const LayerCase cases[] = {
      {__LINE__, GIMP_RGB, GIMP_RGB_IMAGE, 3},
      {__LINE__, GIMP_RGB, GIMP_RGBA_IMAGE, 4},
      {__LINE__, GIMP_GRAY, GIMP_GRAY_IMAGE, 1},
      {__LINE__, GIMP_GRAY, GIMP_GRAYA_IMAGE, 2},
  };
  for (const LayerCase& c : cases) {
    const std::string at = format("case of line %d", c.line);
    // Neither size is a whole number of tiles, and the layer hangs over the
    // canvas's left and bottom edges.
    const gint32 image = gimp_image_new(300, 270, c.base);
    const gint32 layer =
        gimp_layer_new(image, "Noisy disc", 290, 280, c.type, 100, GIMP_LAYER_MODE_NORMAL);
    gimp_image_insert_layer(image, layer, 0, 0);
    gimp_layer_set_offsets(layer, -20, 10);
    fill_noisy_disc(layer, c.channels);
    // The start cuts through the disc's right side, and the object may not
    // reach past it: there the selection follows the start's own edge.
    gimp_image_select_ellipse(image, GIMP_CHANNEL_OP_REPLACE, 30, 55, 170, 190);

    const gint32 copy = gimp_image_duplicate(image);
    gimp_image_convert_precision(copy, GIMP_PRECISION_U16_GAMMA);
    gint count = 0;
    gint* layers = gimp_image_get_layers(copy, &count);
    const gint32 copy_layer = count > 0 ? layers[0] : -1;
    g_free(layers);

    ObjectArguments within_start;
    within_start.reach = 0;
    const ObjectCall eight = call_object(GIMP_RUN_NONINTERACTIVE, image, layer, within_start);
    const ObjectCall sixteen = call_object(GIMP_RUN_NONINTERACTIVE, copy, copy_layer, within_start);
    checks.expect(
        eight.status == GIMP_PDB_SUCCESS && sixteen.status == GIMP_PDB_SUCCESS,
        format("%s: both runs succeed (%d, %d)", at.c_str(), eight.status, sixteen.status));
    const std::vector<guchar> eight_mask = selection_bytes(image);
    const std::vector<guchar> sixteen_mask = selection_bytes(copy);
    long selected = 0, differing = 0;
    for (size_t i = 0; i < eight_mask.size(); ++i) {
      selected += eight_mask[i] >= 128;
      differing += eight_mask[i] != sixteen_mask[i];
    }
    std::printf("%s: %ld pixels selected, %ld differ\n", at.c_str(), selected, differing);
    checks.expect(selected > 8000, format("%s: the disc is selected", at.c_str()));
    checks.expect(differing == 0, format("%s: %ld selection bytes differ between the 8-bit "
                                         "image and its 16-bit copy",
                                         at.c_str(), differing));
    gimp_image_delete(copy);
    gimp_image_delete(image);
  }
}

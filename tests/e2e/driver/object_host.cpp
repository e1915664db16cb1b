/*
 * Calls the object procedure with an exact argument array and prepares its inputs: photos,
 * starting selections, hint channels and layers of high precision. Eight-bit content goes through
 * fill_drawable and read_pixels, while 16-bit and float content goes through GEGL buffers, where a
 * babl format names the layout of the values. A photo is loaded once into plain grey bytes and its
 * image deleted, so that fresh images and masks can be built from it. The selection is read back
 * through GEGL and scored against a shape.
 */
#include "object_host.h"

#include <gegl.h>

#include <cstdlib>

ObjectCall call_object(int32_t run_mode, gint32 image, gint32 drawable, const ObjectArguments& a,
                       int argument_count) {
  // The slots written below run from 0 to 8, and argument_count may cut the call short but must
  // not exceed this array.
  GimpParam params[OBJECT_ARGUMENT_COUNT];
  params[0].type = GIMP_PDB_INT32;
  params[0].data.d_int32 = run_mode;
  params[1].type = GIMP_PDB_IMAGE;
  params[1].data.d_image = image;
  params[2].type = GIMP_PDB_DRAWABLE;
  params[2].data.d_drawable = drawable;
  // The order is the argument order: smoothness lands in slot 3, reach in 4, effort in 5 and
  // edge_pull in 6.
  const double reals[] = {a.smoothness, a.reach, a.effort, a.edge_pull};
  for (int i = 0; i < 4; ++i) {
    params[3 + i].type = GIMP_PDB_FLOAT;
    params[3 + i].data.d_float = reals[i];
  }
  params[7].type = GIMP_PDB_CHANNEL;
  params[7].data.d_channel = a.hints;
  params[8].type = GIMP_PDB_INT32;
  params[8].data.d_int32 = a.keep_path;

  gint count = 0;
  GimpParam* values = gimp_run_procedure2(PROCEDURE_OBJECT, &count, argument_count, params);
  ObjectCall call;
  if (values != nullptr && count > 0 && values[0].type == GIMP_PDB_STATUS) {
    call.status = values[0].data.d_status;
  }
  if (values != nullptr && count > 1 && values[1].type == GIMP_PDB_STRING &&
      values[1].data.d_string != nullptr) {
    call.message = values[1].data.d_string;
  }
  // Releases the returned strings, so the message has to be taken before this.
  gimp_destroy_params(values, count);
  return call;
}

// Takes a bare pointer and length instead of a typed record, so a caller can also store one of
// another size.
void store_object_record(const void* bytes, size_t size) {
  gimp_procedural_db_set_data(OBJECT_DATA_KEY, bytes, static_cast<guint32>(size));
}

Photo load_photo(const char* name) {
  Photo photo;
  const char* dir = std::getenv("VILO_PHOTOS");
  // An unset directory and a file that fails to load both give a default Photo, which the caller
  // has to check for.
  if (dir == nullptr) return photo;
  const std::string path = std::string(dir) + "/" + name;
  const gint32 image = gimp_file_load(GIMP_RUN_NONINTERACTIVE, path.c_str(), path.c_str());
  if (image < 0) return photo;
  // The conversion is skipped for grey images because GIMP refuses to convert one that is grey
  // already.
  if (gimp_image_base_type(image) != GIMP_GRAY) gimp_image_convert_grayscale(image);
  const gint32 layer = gimp_image_get_active_layer(image);
  // Grey with alpha would be read as two bytes per pixel; flattening leaves the one byte per pixel
  // that values needs. The width and height come from the image, so the layer has to span it.
  if (gimp_drawable_has_alpha(layer)) gimp_layer_flatten(layer);
  photo.width = gimp_image_width(image);
  photo.height = gimp_image_height(image);
  photo.values = read_pixels(layer);
  gimp_image_delete(image);
  return photo;
}

TestImage image_of_photo(const Photo& photo) {
  return make_image(photo.width, photo.height, GIMP_RGB, GIMP_RGB_IMAGE,
                    [&](int x, int y, guchar* p) { p[0] = p[1] = p[2] = photo.at(x, y); });
}

namespace {

gint32 new_channel(gint32 image, const char* name) {
  const GimpRGB colour = {0, 0, 0, 1};
  const gint32 channel =
      gimp_channel_new(image, name, gimp_image_width(image), gimp_image_height(image), 50, &colour);
  gimp_image_insert_channel(image, channel, 0, 0);
  return channel;
}

}  // namespace

void select_mask(gint32 image, const Photo& mask) {
  // The selection is set by way of a temporary channel, so grey mask values become partial
  // selection. The channel is removed afterwards to leave the image's channel list as it was.
  const gint32 channel = new_channel(image, "Start");
  fill_drawable(channel, [&](int x, int y, guchar* p) { p[0] = mask.at(x, y); });
  gimp_image_select_item(image, GIMP_CHANNEL_OP_REPLACE, channel);
  gimp_image_remove_channel(image, channel);
}

// The channel stays in the image, and its id can be passed as the hints argument of call_object.
gint32 add_hints_channel(gint32 image, const std::function<guchar(int x, int y)>& value) {
  const gint32 channel = new_channel(image, "Hints");
  fill_drawable(channel, [&](int x, int y, guchar* p) { p[0] = value(x, y); });
  return channel;
}

namespace {

// Sets every pixel of the layer to value(x, y), given in the babl format.
template <class Value>
void fill_grey(gint32 layer, const char* format, const std::function<Value(int x, int y)>& value) {
  gegl_init(nullptr, nullptr);
  const int width = gimp_drawable_width(layer), height = gimp_drawable_height(layer);
  // Value must have exactly the size of one pixel in the babl format, since the rows are handed
  // over packed: 2 bytes for "Y' u16", and 8 for "Y'A float" as two floats.
  std::vector<Value> values(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) values[static_cast<size_t>(y) * width + x] = value(x, y);
  }
  GeglBuffer* buffer = gimp_drawable_get_buffer(layer);
  const GeglRectangle all = {0, 0, width, height};
  gegl_buffer_set(buffer, &all, 0, babl_format(format), values.data(), GEGL_AUTO_ROWSTRIDE);
  // Dropping the buffer flushes its tiles to GIMP, so it has to happen before the update.
  g_object_unref(buffer);
  gimp_drawable_update(layer, 0, 0, width, height);
}

}  // namespace

void fill_u16_grey(gint32 layer, const std::function<uint16_t(int x, int y)>& value) {
  fill_grey(layer, "Y' u16", value);
}

void fill_float_grey_alpha(gint32 layer,
                           const std::function<std::array<float, 2>(int x, int y)>& value) {
  fill_grey(layer, "Y'A float", value);
}

void write_float_levels(gint32 drawable, const char* format,
                        const std::function<float(int x, int y)>& value) {
  gegl_init(nullptr, nullptr);
  const int width = gimp_drawable_width(drawable), height = gimp_drawable_height(drawable);
  std::vector<float> values(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) values[static_cast<size_t>(y) * width + x] = value(x, y);
  }
  // Unlike fill_grey, this writes to the shadow buffer and merges it, which adds an undo step and
  // confines the change to the current selection, if there is one.
  GeglBuffer* shadow = gimp_drawable_get_shadow_buffer(drawable);
  const GeglRectangle all = {0, 0, width, height};
  gegl_buffer_set(shadow, &all, 0, babl_format(format), values.data(), GEGL_AUTO_ROWSTRIDE);
  g_object_unref(shadow);
  gimp_drawable_merge_shadow(drawable, TRUE);
  gimp_drawable_update(drawable, 0, 0, width, height);
}

std::vector<guchar> selection_bytes(gint32 image) {
  gegl_init(nullptr, nullptr);
  const int width = gimp_image_width(image), height = gimp_image_height(image);
  std::vector<guchar> values(static_cast<size_t>(width) * height);
  GeglBuffer* buffer = gimp_drawable_get_buffer(gimp_image_get_selection(image));
  const GeglRectangle all = {0, 0, width, height};
  // Plain Y is linear, as selection masks are; Y' would put the values through a tone curve and
  // shift which pixels reach 128. Babl also converts masks of higher precision to bytes.
  gegl_buffer_get(buffer, &all, 1.0, babl_format("Y u8"), values.data(), GEGL_AUTO_ROWSTRIDE,
                  GEGL_ABYSS_NONE);
  g_object_unref(buffer);
  return values;
}

// Intersection over union, as in selection_overlap, but on the mask read through GEGL. With 330
// pixels selected, 300 in the shape and 290 in both, the union is 340 and the result about 0.853.
double selection_iou(gint32 image, const std::function<bool(double x, double y)>& inside) {
  const int width = gimp_image_width(image), height = gimp_image_height(image);
  const std::vector<guchar> mask = selection_bytes(image);
  long both = 0, either = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool selected = mask[static_cast<size_t>(y) * width + x] >= 128;
      const bool shape = inside(x + 0.5, y + 0.5);
      both += selected && shape;
      either += selected || shape;
    }
  }
  return either == 0 ? 1.0 : static_cast<double>(both) / static_cast<double>(either);
}

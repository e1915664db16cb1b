/*
 * Wraps the libgimp calls that scenarios need into helpers that take and return plain C++ values.
 * Pixels travel as tightly packed rows of bytes through the drawable's tiles, and the selection is
 * read the same way because it is itself a drawable. Arrays and strings that GIMP hands out are
 * copied and then freed here, so callers own only the values returned, plus the images and paths
 * they asked to have made. Stored records are compared as raw bytes, and expectations for the
 * runner go out as lines on stdout.
 */
#include "host.h"

#include <cstring>

#include "scenario.h"

// The image gets no display, and it stays in GIMP until the caller deletes it.
TestImage make_image(int width, int height, GimpImageBaseType base, GimpImageType layer_type,
                     const PixelFunction& fill) {
  TestImage made;
  made.image = gimp_image_new(width, height, base);
  made.layer = gimp_layer_new(made.image, "Background", width, height, layer_type, 100,
                              GIMP_LAYER_MODE_NORMAL);
  gimp_image_insert_layer(made.image, made.layer, 0, 0);
  if (fill) {
    fill_drawable(made.layer, fill);
  } else {
    gimp_drawable_fill(made.layer, GIMP_FILL_WHITE);
  }
  return made;
}

void fill_drawable(gint32 drawable_id, const PixelFunction& fill) {
  GimpDrawable* drawable = gimp_drawable_get(drawable_id);
  const int width = static_cast<int>(drawable->width);
  const int height = static_cast<int>(drawable->height);
  const int bpp = static_cast<int>(drawable->bpp);
  // Starts at zero, so bytes that the fill function leaves alone are 0. The pixel offset is (y *
  // width + x) * bpp: in a 160 wide RGB layer, pixel (2, 1) starts at (160 + 2) * 3 = 486.
  std::vector<guchar> pixels(static_cast<size_t>(width) * height * bpp, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) fill(x, y, &pixels[(static_cast<size_t>(y) * width + x) * bpp]);
  }
  GimpPixelRgn region;
  // TRUE marks the tiles as dirty and FALSE bypasses the shadow tiles, so the write goes straight
  // to the drawable and adds no undo step. The flush has to come before the update, since it is
  // what sends the changed tiles to GIMP.
  gimp_pixel_rgn_init(&region, drawable, 0, 0, width, height, TRUE, FALSE);
  gimp_pixel_rgn_set_rect(&region, pixels.data(), 0, 0, width, height);
  gimp_drawable_flush(drawable);
  gimp_drawable_update(drawable_id, 0, 0, width, height);
  gimp_drawable_detach(drawable);
}

std::vector<guchar> read_pixels(gint32 drawable_id) {
  GimpDrawable* drawable = gimp_drawable_get(drawable_id);
  const int width = static_cast<int>(drawable->width);
  const int height = static_cast<int>(drawable->height);
  std::vector<guchar> pixels(static_cast<size_t>(width) * height * drawable->bpp);
  GimpPixelRgn region;
  // With both flags FALSE the tiles are never marked dirty, so reading cannot write anything back.
  gimp_pixel_rgn_init(&region, drawable, 0, 0, width, height, FALSE, FALSE);
  gimp_pixel_rgn_get_rect(&region, pixels.data(), 0, 0, width, height);
  gimp_drawable_detach(drawable);
  return pixels;
}

// Fills all 16 slots whatever the count, then passes only the first argument_count of them, so a
// short call differs from a full one in length alone. The count must not exceed 16, the size of
// the array.
int call_procedure(const char* name, int32_t run_mode, gint32 image, gint32 drawable,
                   const SettingArguments& a, int argument_count, std::string* message) {
  GimpParam params[16];
  auto set_int = [&](int i, int32_t v) {
    params[i].type = GIMP_PDB_INT32;
    params[i].data.d_int32 = v;
  };
  auto set_float = [&](int i, double v) {
    params[i].type = GIMP_PDB_FLOAT;
    params[i].data.d_float = v;
  };
  set_int(0, run_mode);
  params[1].type = GIMP_PDB_IMAGE;
  params[1].data.d_image = image;
  params[2].type = GIMP_PDB_DRAWABLE;
  params[2].data.d_drawable = drawable;
  set_int(3, a.iterations);
  set_int(4, a.image_force);
  set_int(5, a.gvf_iterations);
  set_float(6, a.gvf_noise);
  set_float(7, a.tension);
  set_float(8, a.flexure);
  set_float(9, a.image_weight);
  set_int(10, a.stopping);
  set_int(11, a.iterations_force);
  set_int(12, a.auto_iterations);
  set_int(13, a.gaussian_blur);
  set_float(14, a.blur_radius);
  set_int(15, a.export_path);

  gint count = 0;
  GimpParam* values = gimp_run_procedure2(name, &count, argument_count, params);
  int status = -1;
  if (values != nullptr && count > 0 && values[0].type == GIMP_PDB_STATUS) {
    status = values[0].data.d_status;
  }
  // The message is overwritten on every call, with "" when there is none, so text from an earlier
  // failure cannot linger in the caller's string.
  if (message != nullptr) {
    *message = count > 1 && values[1].type == GIMP_PDB_STRING && values[1].data.d_string != nullptr
                   ? values[1].data.d_string
                   : "";
  }
  // Frees the returned strings too, so it has to follow the copy into message.
  gimp_destroy_params(values, count);
  return status;
}

std::optional<std::vector<uint8_t>> stored_record() {
  const gint size = gimp_procedural_db_get_data_size(SETTINGS_DATA_KEY);
  // The size is asked for first because the second call writes that many bytes into the buffer; a
  // missing record shows up as a size of 0 or less.
  if (size <= 0) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  gimp_procedural_db_get_data(SETTINGS_DATA_KEY, bytes.data());
  return bytes;
}

void store_record(const SnakeSettings& settings) {
  gimp_procedural_db_set_data(SETTINGS_DATA_KEY, &settings, sizeof settings);
}

std::vector<uint8_t> record_bytes(const SnakeSettings& settings) {
  std::vector<uint8_t> bytes(sizeof settings);
  std::memcpy(bytes.data(), &settings, sizeof settings);
  return bytes;
}

void expect_stored(Checks& checks, const SnakeSettings& expected, const std::string& when) {
  const auto stored = stored_record();
  // Returns early because dereferencing an empty optional below would be undefined.
  if (!checks.expect(stored.has_value(), "a record is stored " + when)) return;
  checks.expect(*stored == record_bytes(expected),
                format("the stored record (%zu bytes) equals the expected one byte for byte %s",
                       stored->size(), when.c_str()));
}

void expect_nothing_stored(Checks& checks, const std::string& when) {
  checks.expect(!stored_record().has_value(), "nothing stored " + when);
}

bool ImageState::operator==(const ImageState& o) const {
  // Layers are compared by id and order, but paths by name and order only: a path replaced by
  // another of the same name still counts as equal.
  return layers == o.layers && path_names == o.path_names && selection_empty == o.selection_empty &&
         x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2;
}

ImageState image_state(gint32 image) {
  ImageState state;
  gint count = 0;
  gint* layers = gimp_image_get_layers(image, &count);
  state.layers.assign(layers, layers + count);
  g_free(layers);
  gint* paths = gimp_image_get_vectors(image, &count);
  for (int i = 0; i < count; ++i) {
    gchar* name = gimp_item_get_name(paths[i]);
    state.path_names.emplace_back(name);
    g_free(name);
  }
  g_free(paths);
  gboolean non_empty = FALSE;
  // With nothing selected GIMP reports the bounds of the whole image, so the flag, not the
  // rectangle, tells an empty selection from a full one.
  gimp_selection_bounds(image, &non_empty, &state.x1, &state.y1, &state.x2, &state.y2);
  state.selection_empty = !non_empty;
  return state;
}

std::string describe(const ImageState& s) {
  std::string names;
  for (const std::string& n : s.path_names) names += "\"" + n + "\" ";
  // Layers appear only as a number, so two states that differ just in layer ids or order print the
  // same text.
  return format("%zu layers, paths [%s], selection %s (%d,%d)-(%d,%d)", s.layers.size(),
                names.c_str(), s.selection_empty ? "empty" : "set", s.x1, s.y1, s.x2, s.y2);
}

gint32 add_path(gint32 image, const char* name, const std::vector<std::vector<double>>& strokes,
                bool closed, int position) {
  const gint32 path = gimp_vectors_new(image, name);
  gimp_image_insert_vectors(image, path, 0, position);
  for (const std::vector<double>& points : strokes) {
    // The size counts coordinates, not points. A Bezier anchor takes three x, y pairs (handle,
    // anchor, handle), so a triangle needs 3 * 6 = 18 doubles.
    gimp_vectors_stroke_new_from_points(path, GIMP_VECTORS_STROKE_TYPE_BEZIER,
                                        static_cast<gint>(points.size()), points.data(), closed);
  }
  return path;
}

// The ids of a list the host handed out; the list is released here.
static std::vector<gint32> take_ids(gint* ids, gint count) {
  std::vector<gint32> result(ids, ids + count);
  g_free(ids);
  return result;
}

std::vector<gint32> paths_of(gint32 image) {
  gint count = 0;
  gint* paths = gimp_image_get_vectors(image, &count);
  return take_ids(paths, count);
}

std::vector<gint32> strokes_of(gint32 path) {
  gint count = 0;
  gint* strokes = gimp_vectors_get_strokes(path, &count);
  return take_ids(strokes, count);
}

std::vector<double> stroke_points(gint32 path, gint32 stroke, bool* closed) {
  gint count = 0;
  gdouble* points = nullptr;
  gboolean is_closed = FALSE;
  gimp_vectors_stroke_get_points(path, stroke, &count, &points, &is_closed);
  std::vector<double> result(points, points + count);
  g_free(points);
  if (closed != nullptr) *closed = is_closed;
  return result;
}

std::vector<guchar> selection_mask(gint32 image) {
  return read_pixels(gimp_image_get_selection(image));
}

double selection_overlap(gint32 image, const std::function<bool(double x, double y)>& inside) {
  const int width = gimp_image_width(image);
  const int height = gimp_image_height(image);
  const std::vector<guchar> mask = selection_mask(image);
  long both = 0, either = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // A partly selected pixel counts as selected from 128 up, about half coverage.
      const bool selected = mask[static_cast<size_t>(y) * width + x] >= 128;
      // The shape is tested at the pixel's centre, so pixel (0, 0) is asked about at (0.5, 0.5).
      const bool shape = inside(x + 0.5, y + 0.5);
      both += selected && shape;
      either += selected || shape;
    }
  }
  // Two empty areas agree fully, hence 1.0 rather than a division by zero. A shape of 100 pixels
  // with 90 of them selected and nothing outside gives 90 / 100 = 0.9.
  return either == 0 ? 1.0 : static_cast<double>(both) / static_cast<double>(either);
}

void expect_done_messages(int count) {
  std::printf("expecting %d Done messages\n", count);
  std::fflush(stdout);
}

void expect_plug_in_killed() {
  std::printf("expecting the plug-in to be killed\n");
  std::fflush(stdout);
}

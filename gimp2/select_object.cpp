#include "gimp2/select_object.h"

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <optional>

#include "core/geometry/frame_contour.h"
#include "core/geometry/stroke.h"
#include "core/procedures/snake_settings.h"
#include "gimp2/fault_point.h"
#include "gimp2/host_progress.h"
#include "gimp2/i18n.h"
#include "gimp2/read_intensity.h"
#include "gimp2/run_guard.h"

namespace {

// Where the initial outline comes from. Only a path that the host made from
// the selection is removed again.
struct OutlineSource {
  gint32 path = -1;  // -1: the frame around the drawable
  gint32 stroke = -1;
  bool made_from_selection = false;
};

struct Offsets {
  gint x = 0;
  gint y = 0;
};

// The first of the ids in a list that the host handed out; the list is
// released here.
std::optional<gint32> first_of(gint* ids, gint count) {
  std::optional<gint32> first;
  if (ids != nullptr && count > 0) first = ids[0];
  g_free(ids);
  return first;
}

std::optional<gint32> first_stroke(gint32 path) {
  gint count = 0;
  gint* strokes = gimp_vectors_get_strokes(path, &count);
  return first_of(strokes, count);
}

std::optional<gint32> first_path(gint32 image) {
  gint count = 0;
  gint* paths = gimp_image_get_vectors(image, &count);
  return first_of(paths, count);
}

GimpParam int32_param(gint32 value) {
  GimpParam param;
  param.type = GIMP_PDB_INT32;
  param.data.d_int32 = value;
  return param;
}

GimpParam image_param(gint32 image) {
  GimpParam param;
  param.type = GIMP_PDB_IMAGE;
  param.data.d_image = image;
  return param;
}

GimpParam drawable_param(gint32 drawable) {
  GimpParam param;
  param.type = GIMP_PDB_DRAWABLE;
  param.data.d_drawable = drawable;
  return param;
}

GimpParam float_param(double value) {
  GimpParam param;
  param.type = GIMP_PDB_FLOAT;
  param.data.d_float = value;
  return param;
}

// Calls a host procedure by name; true when it reported success. Its return
// values are released in every case.
template <std::size_t N>
bool run_host_procedure(const char* name, GimpParam (&params)[N]) {
  gint count = 0;
  GimpParam* values = gimp_run_procedure2(name, &count, static_cast<gint>(N), params);
  const bool done = values != nullptr && count > 0 && values[0].type == GIMP_PDB_STATUS &&
                    values[0].data.d_status == GIMP_PDB_SUCCESS;
  gimp_destroy_params(values, count);
  return done;
}

// Its outcome is not relied on: what counts is whether a path appeared.
void call_sel2path(gint32 image, gint32 drawable) {
  GimpParam params[] = {int32_param(GIMP_RUN_NONINTERACTIVE), image_param(image),
                        drawable_param(drawable)};
  run_host_procedure("plug_in_sel2path", params);
}

// Blurs the layer in place, both directions; true when the host did it.
bool blur(gint32 image, gint32 layer, double radius) {
  GimpParam params[] = {int32_param(GIMP_RUN_NONINTERACTIVE),
                        image_param(image),
                        drawable_param(layer),
                        float_param(radius),
                        int32_param(1) /* horizontal */,
                        int32_param(1) /* vertical */};
  return run_host_procedure("plug_in_gauss_iir", params);
}

// The path made from the selection is the one that was not in the image
// before: when the host made none, the image's first path is the user's own
// and must be neither used as the selection's outline nor removed.
std::optional<OutlineSource> outline_from_selection(gint32 image, gint32 drawable,
                                                    ImageRunGuard& guard) {
  const std::optional<gint32> before = first_path(image);
  call_sel2path(image, drawable);
  const std::optional<gint32> made = first_path(image);
  if (!made || (before && *made == *before)) return std::nullopt;
  guard.added(*made);

  const std::optional<gint32> stroke = first_stroke(*made);
  if (!stroke) {
    gimp_image_remove_vectors(image, *made);
    guard.release(*made);
    return std::nullopt;
  }
  return OutlineSource{*made, *stroke, true};
}

OutlineSource outline_from_paths(gint32 image) {
  const std::optional<gint32> path = first_path(image);
  if (!path) return {};
  const std::optional<gint32> stroke = first_stroke(*path);
  if (!stroke) return {};
  return OutlineSource{*path, *stroke, false};
}

// Paths live in image coordinates, the snake in the drawable's pixels.
void shift(StrokePoints& stroke, double dx, double dy) {
  for (int32_t i = 0; i + 1 < stroke.length; i += 2) {
    stroke.coords[i] += dx;
    stroke.coords[i + 1] += dy;
  }
}

// The initial stroke in drawable pixels. A path's stroke is closed in place
// first; a path made from the selection leaves the image before the snake.
StrokePoints initial_stroke(gint32 image, const OutlineSource& source, GimpDrawable* drawable,
                            const Offsets& offsets, ImageRunGuard& guard) {
  if (source.path < 0) return frame_contour(drawable->width, drawable->height);

  gimp_vectors_stroke_close(source.path, source.stroke);
  gint count = 0;
  gdouble* points = nullptr;
  gboolean closed = FALSE;
  gimp_vectors_stroke_get_points(source.path, source.stroke, &count, &points, &closed);
  StrokePoints stroke = stroke_copy_of(points, count);
  g_free(points);
  if (source.made_from_selection) {
    gimp_image_remove_vectors(image, source.path);
    guard.release(source.path);
  }
  shift(stroke, -offsets.x, -offsets.y);
  return stroke;
}

int thread_count() {
  gchar* value = gimp_gimprc_query("num-processors");
  int threads = value != nullptr ? std::atoi(value) : 1;
  g_free(value);
  return threads < 1 ? 1 : threads;
}

void apply_result(gint32 image, const StrokePoints& stroke, const SnakeSettings& settings,
                  ImageRunGuard& guard) {
  const gint32 path = gimp_vectors_new(image, _("Vilo path"));
  gimp_image_add_vectors(image, path, -1);
  guard.added(path);
  gimp_vectors_stroke_new_from_points(path, GIMP_VECTORS_STROKE_TYPE_BEZIER, stroke.length,
                                      stroke.coords.get(), TRUE);
  gimp_vectors_to_selection(path, GIMP_CHANNEL_OP_REPLACE, TRUE, FALSE, 0.0, 0.0);
  if (settings.export_path == 0) gimp_image_remove_vectors(image, path);
  guard.release(path);
}

}  // namespace

void select_object(gint32 image, GimpDrawable* drawable, const SnakeSettings& settings) {
  ImageRunGuard guard(image);

  OutlineSource source;
  if (!gimp_selection_is_empty(image)) {
    const std::optional<OutlineSource> from_selection =
        outline_from_selection(image, drawable->drawable_id, guard);
    // Nothing to start from: the user's selection stays as it was.
    if (!from_selection) return;
    source = *from_selection;
    gimp_selection_none(image);
  } else {
    source = outline_from_paths(image);
  }

  Offsets offsets;
  gimp_drawable_offsets(drawable->drawable_id, &offsets.x, &offsets.y);

  const gint32 layer = gimp_layer_new_from_drawable(drawable->drawable_id, image);
  gimp_image_add_layer(image, layer, -1);
  guard.added(layer);
  // Detached on every way out, after the layer's last use.
  std::unique_ptr<GimpDrawable, decltype(&gimp_drawable_detach)> working(gimp_drawable_get(layer),
                                                                         gimp_drawable_detach);
  // A failed blur leaves the copy as it was, and the run goes on with it.
  if (flag_exactly_one(settings.gaussian_blur)) blur(image, layer, settings.blur_radius);
  fault_point("working_layer");

  StrokePoints stroke = initial_stroke(image, source, drawable, offsets, guard);

  GimpProgress progress;
  GimpDrawable* pixels = working.get();
  fit_stroke(
      stroke, [pixels] { return read_intensity(pixels); }, settings, thread_count(), progress);
  fault_point("after_snake");

  shift(stroke, offsets.x, offsets.y);
  apply_result(image, stroke, settings, guard);

  gimp_image_remove_layer(image, layer);
  guard.release(layer);
  g_log(nullptr, G_LOG_LEVEL_MESSAGE, "%s", _("Done."));
}

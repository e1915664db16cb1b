#include "gimp3/select_object.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "core/geometry/frame_contour.h"
#include "core/geometry/stroke.h"
#include "core/procedures/snake_settings.h"
#include "gimp3/host_progress.h"
#include "gimp3/i18n.h"
#include "gimp3/read_intensity.h"
#include "gimp3/run_guard.h"

namespace {

// Where the initial outline comes from. Only a path that GIMP made from the
// selection is removed again.
struct OutlineSource {
  GimpPath* path = nullptr;  // none: the frame around the drawable
  gint stroke = -1;
  bool made_from_selection = false;
};

struct Offsets {
  gint x = 0;
  gint y = 0;
};

std::vector<GimpPath*> paths_of(GimpImage* image) {
  std::vector<GimpPath*> paths;
  GimpPath** list = gimp_image_get_paths(image);
  for (GimpPath** p = list; p != nullptr && *p != nullptr; ++p) paths.push_back(*p);
  g_free(list);
  return paths;
}

std::optional<gint> first_stroke(GimpPath* path) {
  gsize count = 0;
  gint* strokes = gimp_path_get_strokes(path, &count);
  std::optional<gint> first;
  if (strokes != nullptr && count > 0) first = strokes[0];
  g_free(strokes);
  return first;
}

// Its outcome is not relied on: what counts is whether a path appeared.
void call_sel2path(GimpImage* image, GimpDrawable* drawable) {
  GimpProcedure* procedure = gimp_pdb_lookup_procedure(gimp_get_pdb(), "plug-in-sel2path");
  if (procedure == nullptr) return;
  GimpDrawable* drawables[] = {drawable, nullptr};
  GimpValueArray* values = gimp_procedure_run(procedure, "run-mode", GIMP_RUN_NONINTERACTIVE,
                                              "image", image, "drawables", drawables, nullptr);
  if (values != nullptr) gimp_value_array_unref(values);
}

// The path made from the selection is the one that was not in the image
// before (GIMP puts it above the active path, not always first): when GIMP
// made none, every path is the user's own and none is used or removed.
std::optional<OutlineSource> outline_from_selection(GimpImage* image, GimpDrawable* drawable,
                                                    ImageRunGuard& guard) {
  const std::vector<GimpPath*> before = paths_of(image);
  call_sel2path(image, drawable);
  GimpPath* made = nullptr;
  for (GimpPath* path : paths_of(image)) {
    if (std::find(before.begin(), before.end(), path) == before.end()) {
      made = path;
      break;
    }
  }
  if (made == nullptr) return std::nullopt;
  guard.added(made);

  const std::optional<gint> stroke = first_stroke(made);
  if (!stroke) {
    gimp_image_remove_path(image, made);
    guard.release(made);
    return std::nullopt;
  }
  return OutlineSource{made, *stroke, true};
}

OutlineSource outline_from_paths(GimpImage* image) {
  const std::vector<GimpPath*> paths = paths_of(image);
  if (paths.empty()) return {};
  const std::optional<gint> stroke = first_stroke(paths.front());
  if (!stroke) return {};
  return OutlineSource{paths.front(), *stroke, false};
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
StrokePoints initial_stroke(GimpImage* image, const OutlineSource& source, GimpDrawable* drawable,
                            const Offsets& offsets, ImageRunGuard& guard) {
  if (source.path == nullptr) {
    return frame_contour(static_cast<uint32_t>(gimp_drawable_get_width(drawable)),
                         static_cast<uint32_t>(gimp_drawable_get_height(drawable)));
  }
  gimp_path_stroke_close(source.path, source.stroke);
  gsize count = 0;
  gdouble* points = nullptr;
  gboolean closed = FALSE;
  gimp_path_stroke_get_points(source.path, source.stroke, &count, &points, &closed);
  StrokePoints stroke = stroke_copy_of(points, static_cast<int32_t>(count));
  g_free(points);
  if (source.made_from_selection) {
    gimp_image_remove_path(image, source.path);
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

// The result replaces the selection as the 2.10 host made it: antialiased,
// not feathered, whatever the user's context says.
void select_path(GimpImage* image, GimpPath* path) {
  gimp_context_push();
  gimp_context_set_antialias(TRUE);
  gimp_context_set_feather(FALSE);
  gimp_image_select_item(image, GIMP_CHANNEL_OP_REPLACE, GIMP_ITEM(path));
  gimp_context_pop();
}

void apply_result(GimpImage* image, const StrokePoints& stroke, const SnakeSettings& settings,
                  ImageRunGuard& guard) {
  GimpPath* path = gimp_path_new(image, _("Vilo path"));
  gimp_image_insert_path(image, path, nullptr, -1);
  guard.added(path);
  gimp_path_stroke_new_from_points(path, GIMP_PATH_STROKE_TYPE_BEZIER,
                                   static_cast<gsize>(std::max<int32_t>(stroke.length, 0)),
                                   stroke.coords.get(), TRUE);
  select_path(image, path);
  if (settings.export_path == 0) gimp_image_remove_path(image, path);
  guard.release(path);
}

}  // namespace

void select_object(GimpImage* image, GimpDrawable* drawable, const SnakeSettings& settings) {
  ImageRunGuard guard(image);

  OutlineSource source;
  if (!gimp_selection_is_empty(image)) {
    const std::optional<OutlineSource> from_selection =
        outline_from_selection(image, drawable, guard);
    // Nothing to start from: the user's selection stays as it was.
    if (!from_selection) return;
    source = *from_selection;
    gimp_selection_none(image);
  } else {
    source = outline_from_paths(image);
  }

  Offsets offsets;
  gimp_drawable_get_offsets(drawable, &offsets.x, &offsets.y);
  StrokePoints stroke = initial_stroke(image, source, drawable, offsets, guard);

  const BlurRequest blur = {flag_exactly_one(settings.gaussian_blur), settings.blur_radius};
  GimpProgress progress;
  fit_stroke(
      stroke, [drawable, blur] { return read_intensity(drawable, blur); }, settings, thread_count(),
      progress);

  shift(stroke, offsets.x, offsets.y);
  apply_result(image, stroke, settings, guard);
  g_log(nullptr, G_LOG_LEVEL_MESSAGE, "%s", _("Done."));
}

#include "gimp3/select_object.h"

#include <gegl.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "core/geometry/frame_contour.h"
#include "core/geometry/stroke.h"
#include "core/image/edge_map.h"
#include "core/procedures/selected_pixel.h"
#include "core/procedures/snake_settings.h"
#include "gimp3/host_progress.h"
#include "gimp3/host_threads.h"
#include "gimp3/i18n.h"
#include "gimp3/read_intensity.h"
#include "gimp3/run_guard.h"
#include "gimp3/run_target.h"

namespace {

// The initial outline in image coordinates: one stroke, or one per part of
// the selection.
struct Outline {
  std::vector<StrokePoints> strokes;
  bool from_frame = false;
  // The user's stroke the run started from, closed once the run succeeds;
  // no path when the run started elsewhere.
  GimpPath* user_path = nullptr;
  gint user_stroke = 0;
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

std::vector<gint> strokes_of(GimpPath* path) {
  gsize count = 0;
  gint* strokes = gimp_path_get_strokes(path, &count);
  std::vector<gint> result;
  if (strokes != nullptr) result.assign(strokes, strokes + count);
  g_free(strokes);
  return result;
}

bool path_has_stroke(GimpPath* path, gint stroke) {
  const std::vector<gint> strokes = strokes_of(path);
  return std::find(strokes.begin(), strokes.end(), stroke) != strokes.end();
}

bool stroke_is_closed(GimpPath* path, gint stroke) {
  gsize count = 0;
  gdouble* points = nullptr;
  gboolean closed = FALSE;
  gimp_path_stroke_get_points(path, stroke, &count, &points, &closed);
  g_free(points);
  return closed != FALSE;
}

// Closes the stroke in place (GIMP may drop a redundant last segment then),
// and reads its control points.
StrokePoints closed_stroke(GimpPath* path, gint stroke) {
  gimp_path_stroke_close(path, stroke);
  gsize count = 0;
  gdouble* points = nullptr;
  gboolean closed = FALSE;
  gimp_path_stroke_get_points(path, stroke, &count, &points, &closed);
  StrokePoints result = stroke_copy_of(points, static_cast<int32_t>(count));
  g_free(points);
  return result;
}

// The first stroke's control points as closing it gives them, read from a
// closed copy of the path outside the image: the user's own stroke is only
// closed once the run is known to succeed, so a failed run leaves it as it
// was.
StrokePoints closed_copy_of_first_stroke(GimpPath* path, ImageRunGuard& guard) {
  GimpPath* copy = gimp_path_copy(path);
  guard.held(copy);
  StrokePoints result = closed_stroke(copy, strokes_of(copy).at(0));
  gimp_item_delete(GIMP_ITEM(copy));
  return result;
}

// Whether the user cancelled the tracing through its progress bar (GIMP
// then ends that plug-in, and this run is cancelled with it). Its other
// outcomes are not relied on: what counts is whether a path appeared.
bool call_sel2path(GimpImage* image, GimpDrawable* drawable) {
  GimpProcedure* procedure = gimp_pdb_lookup_procedure(gimp_get_pdb(), "plug-in-sel2path");
  if (procedure == nullptr) return false;
  GimpDrawable* drawables[] = {drawable, nullptr};
  GimpValueArray* values = gimp_procedure_run(procedure, "run-mode", GIMP_RUN_NONINTERACTIVE,
                                              "image", image, "drawables", drawables, nullptr);
  if (values == nullptr) return false;
  const bool cancelled = GIMP_VALUES_GET_ENUM(values, 0) == GIMP_PDB_CANCEL;
  gimp_value_array_unref(values);
  return cancelled;
}

// GIMP inserts its path above the active one, which need not be the top of
// the list: the new path is the one that was not there before.
GimpPath* path_made_from_selection(GimpImage* image, GimpDrawable* drawable, bool& cancelled) {
  const std::vector<GimpPath*> before = paths_of(image);
  cancelled = call_sel2path(image, drawable);
  for (GimpPath* path : paths_of(image)) {
    if (std::find(before.begin(), before.end(), path) == before.end()) return path;
  }
  return nullptr;
}

// Every closed stroke of GIMP's path is one part of the selection (an outer
// outline or a hole); the path leaves the image as soon as they are read.
// Nothing when GIMP made no path or a path without strokes, or when the user
// cancelled the tracing (`cancelled` says so).
std::optional<Outline> outline_from_selection(GimpImage* image, GimpDrawable* drawable,
                                              ImageRunGuard& guard, bool& cancelled) {
  // The traced path comes and goes before anything is applied.
  UndoFrozen frozen(image);
  GimpPath* made = path_made_from_selection(image, drawable, cancelled);
  if (made == nullptr) return std::nullopt;
  guard.added(made);
  if (cancelled) return std::nullopt;  // a path the tracing left; the guard removes it

  Outline outline;
  const std::vector<gint> strokes = strokes_of(made);
  std::vector<bool> closed;
  for (gint stroke : strokes) closed.push_back(stroke_is_closed(made, stroke));
  // A path of open strokes only gives its first stroke, closed, as for a
  // path of the user's.
  for (size_t k : strokes_to_fit(closed))
    outline.strokes.push_back(closed_stroke(made, strokes[k]));
  gimp_image_remove_path(image, made);
  guard.release(made);
  if (outline.strokes.empty()) return std::nullopt;
  return outline;
}

// The first stroke of the image's first path, as closed; later strokes and
// paths are never looked at. The frame when there is none.
Outline outline_from_paths(GimpImage* image, ImageRunGuard& guard) {
  Outline outline;
  const std::vector<GimpPath*> paths = paths_of(image);
  const std::vector<gint> strokes = paths.empty() ? std::vector<gint>{} : strokes_of(paths[0]);
  if (strokes.empty()) {
    outline.from_frame = true;
  } else {
    outline.strokes.push_back(closed_copy_of_first_stroke(paths[0], guard));
    outline.user_path = paths[0];
    outline.user_stroke = strokes[0];
  }
  return outline;
}

// The result replaces the selection as the 2.10 host makes it: antialiased,
// not feathered, whatever the user's context says.
void select_path(GimpImage* image, GimpPath* path) {
  gimp_context_push();
  gimp_context_set_antialias(TRUE);
  gimp_context_set_feather(FALSE);
  gimp_image_select_item(image, GIMP_CHANNEL_OP_REPLACE, GIMP_ITEM(path));
  gimp_context_pop();
}

// The result path, one closed Bezier stroke per part, in the image; the
// guard removes it unless released.
GimpPath* result_path(GimpImage* image, const std::vector<StrokePoints>& strokes,
                      ImageRunGuard& guard) {
  GimpPath* path = gimp_path_new(image, _("Vilo path"));
  gimp_image_insert_path(image, path, nullptr, -1);
  guard.added(path);
  for (const StrokePoints& stroke : strokes) {
    gimp_path_stroke_new_from_points(path, GIMP_PATH_STROKE_TYPE_BEZIER,
                                     static_cast<gsize>(std::max<int32_t>(stroke.length, 0)),
                                     stroke.coords.get(), TRUE);
  }
  return path;
}

// Whether the image's selection holds a pixel (mask_selects_a_pixel), read
// through GEGL in the mask's own linear values.
bool selection_holds_a_pixel(GimpImage* image) {
  gboolean any = FALSE;
  gint x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gimp_selection_bounds(image, &any, &x1, &y1, &x2, &y2);
  if (!any) return false;
  GeglBuffer* buffer = gimp_drawable_get_buffer(GIMP_DRAWABLE(gimp_image_get_selection(image)));
  const GeglRectangle bounds = {x1, y1, x2 - x1, y2 - y1};
  std::vector<guchar> values(static_cast<size_t>(bounds.width) * bounds.height);
  gegl_buffer_get(buffer, &bounds, 1.0, babl_format("Y u8"), values.data(), GEGL_AUTO_ROWSTRIDE,
                  GEGL_ABYSS_NONE);
  g_object_unref(buffer);
  return mask_selects_a_pixel(values.data(), values.size());
}

// The selection the result path makes, as a copy outside the image (held by
// the guard), or null when it holds no pixel. Found with the undo stack
// frozen, the path taken out and the selection put back, so a result that
// encloses nothing leaves neither a change nor an undo step.
GimpChannel* selection_of_result(GimpImage* image, const std::vector<StrokePoints>& strokes,
                                 ImageRunGuard& guard) {
  UndoFrozen frozen(image);
  GimpChannel* selection = GIMP_CHANNEL(gimp_image_get_selection(image));
  GimpChannel* saved = gimp_channel_copy(selection);
  guard.held(saved);
  GimpPath* path = result_path(image, strokes, guard);
  select_path(image, path);
  GimpChannel* made = nullptr;
  if (selection_holds_a_pixel(image)) {
    made = gimp_channel_copy(selection);
    guard.held(made);
  }
  gimp_channel_combine_masks(selection, saved, GIMP_CHANNEL_OP_REPLACE, 0, 0);
  gimp_image_remove_path(image, path);
  guard.release(path);
  return made;
}

// The result path, one closed Bezier stroke per part, becomes the selection
// (a hole stays a hole), and the user's stroke the run started from ends
// closed. A result from a stroke or a selection whose interior holds no
// pixel changes nothing and returns false; the path is not kept then.
bool apply_result(GimpImage* image, const Outline& outline, const SnakeSettings& settings,
                  ImageRunGuard& guard) {
  const std::vector<StrokePoints>& strokes = outline.strokes;
  const bool must_enclose = !outline.from_frame;
  GimpChannel* made = must_enclose ? selection_of_result(image, strokes, guard) : nullptr;
  if (must_enclose && made == nullptr) return false;
  guard.open_undo_group();
  // Closing the user's stroke is part of the run, undone with it. The user
  // may have deleted the path, or that stroke of it, while the run went on.
  if (outline.user_path != nullptr && gimp_item_is_valid(GIMP_ITEM(outline.user_path)) &&
      path_has_stroke(outline.user_path, outline.user_stroke))
    gimp_path_stroke_close(outline.user_path, outline.user_stroke);
  if (made != nullptr) {
    // The very selection the path made: the same as selecting it again.
    gimp_channel_combine_masks(GIMP_CHANNEL(gimp_image_get_selection(image)), made,
                               GIMP_CHANNEL_OP_REPLACE, 0, 0);
  }
  if (!must_enclose || settings.export_path != 0) {
    GimpPath* path = result_path(image, strokes, guard);
    if (!must_enclose) select_path(image, path);
    if (settings.export_path == 0) gimp_image_remove_path(image, path);
    guard.release(path);
  }
  return true;
}

bool lies_partly_on_canvas(GimpImage* image, GimpDrawable* drawable) {
  Offsets at;
  gimp_drawable_get_offsets(drawable, &at.x, &at.y);
  return at.x < gimp_image_get_width(image) && at.x + gimp_drawable_get_width(drawable) > 0 &&
         at.y < gimp_image_get_height(image) && at.y + gimp_drawable_get_height(drawable) > 0;
}

}  // namespace

RunOutcome select_object(GimpImage* image, GimpDrawable* drawable, const SnakeSettings& settings) {
  // Only the canvas can be selected: of a drawable wholly off it, no outline
  // could select anything (its frame would be reported as a success).
  if (!lies_partly_on_canvas(image, drawable))
    return {true, _("The drawable lies wholly outside the canvas, where nothing can be "
                    "selected: the selection is unchanged.")};

  // The undo group opens once the run changes the image: a run refused
  // before that leaves no undo step at all.
  ImageRunGuard guard(image, false);

  GimpProgress progress;
  Outline outline;
  if (!gimp_selection_is_empty(image)) {
    bool cancelled = false;
    std::optional<Outline> from_selection =
        outline_from_selection(image, drawable, guard, cancelled);
    if (cancelled) return {true, nullptr, true};
    // Nothing to start from: the user's selection stays as it was.
    if (!from_selection)
      return {true, _("No outline could be traced from the selection (too small or too faint): "
                      "the selection is unchanged.")};
    outline = std::move(*from_selection);
    // GIMP leaves the tracing's progress bar on screen once the tracing has
    // returned, and its Cancel reaches no one until this run starts a bar
    // of its own: pressed while the layer is read (seconds on a large
    // image), it would end nothing. The run takes the bar over now, the
    // image as it was (the traced path gone, the undo stack thawed), under
    // its first stage's title, so a Cancel from here on ends the run.
    progress.init(EDGE_MAP_TITLE);
  } else {
    outline = outline_from_paths(image, guard);
  }

  // The layer as the fit reads it; the user may change it meanwhile.
  const RunTarget target = run_target_of(image, drawable);
  const Offsets offsets{target.x, target.y};
  if (outline.from_frame) {
    outline.strokes.push_back(
        frame_contour(static_cast<uint32_t>(target.width), static_cast<uint32_t>(target.height)));
  } else {
    shift_strokes(outline.strokes, -offsets.x, -offsets.y);
    // Wholly beside the drawable, the outline holds none of its pixels: the
    // snake would only find the drawable's edge and bring back a sliver of it.
    if (!strokes_reach_into(outline.strokes, target.width, target.height))
      return {true, _("The outline lies wholly outside the drawable, which holds nothing to fit "
                      "it to: the selection is unchanged.")};
  }

  const BlurRequest blur = {flag_exactly_one(settings.gaussian_blur), settings.blur_radius};
  const std::vector<SnakeStatus> statuses = fit_strokes(
      outline.strokes, [drawable, blur] { return read_intensity(drawable, blur); }, settings,
      host_thread_count(), progress);
  end_host_progress();
  // An outline fitted to the layer as it was does not fit it scaled,
  // cropped, moved or flipped, and a closed image takes no result.
  if (const char* changed = run_target_changed(target)) return {true, changed};
  // A fit whose points overflowed (settings far too large) leaves the initial
  // outline in place: applying it would pass a failed fit off as a result.
  if (std::find(statuses.begin(), statuses.end(), SnakeStatus::not_finite) != statuses.end())
    return {true, _("The outline could not be fitted: its points stopped being finite (a "
                    "setting far too large, or not a number): the selection is unchanged.")};

  shift_strokes(outline.strokes, offsets.x, offsets.y);
  if (!apply_result(image, outline, settings, guard)) {
    return {true, _("The outline encloses no pixel (a stroke of fewer than three anchors, or an "
                    "object too small to hold one): the selection is unchanged.")};
  }
  g_log(nullptr, G_LOG_LEVEL_MESSAGE, "%s", _("Done."));
  return {};
}

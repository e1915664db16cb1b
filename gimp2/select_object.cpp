#include "gimp2/select_object.h"

#include <gegl.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <vector>

#include "core/geometry/frame_contour.h"
#include "core/geometry/stroke.h"
#include "core/image/edge_map.h"
#include "core/procedures/selected_pixel.h"
#include "core/procedures/snake_settings.h"
#include "gimp2/fault_point.h"
#include "gimp2/host_progress.h"
#include "gimp2/host_threads.h"
#include "gimp2/i18n.h"
#include "gimp2/read_intensity.h"
#include "gimp2/run_guard.h"
#include "gimp2/run_target.h"

namespace {

// The initial outline in image coordinates: one stroke, or one per part of
// the selection.
struct Outline {
  std::vector<StrokePoints> strokes;
  bool from_frame = false;
  // The user's stroke the run started from, closed once the run succeeds;
  // -1 when the run started elsewhere.
  gint32 user_path = -1;
  gint32 user_stroke = -1;
};

struct Offsets {
  gint x = 0;
  gint y = 0;
};

// The ids of a list the host handed out; the list is released here.
std::vector<gint32> take_ids(gint* ids, gint count) {
  std::vector<gint32> result;
  if (ids != nullptr && count > 0) result.assign(ids, ids + count);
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

bool path_has_stroke(gint32 path, gint32 stroke) {
  const std::vector<gint32> strokes = strokes_of(path);
  return std::find(strokes.begin(), strokes.end(), stroke) != strokes.end();
}

bool stroke_is_closed(gint32 path, gint32 stroke) {
  gint count = 0;
  gdouble* points = nullptr;
  gboolean closed = FALSE;
  gimp_vectors_stroke_get_points(path, stroke, &count, &points, &closed);
  g_free(points);
  return closed;
}

// Closes the stroke in place (the host may drop a redundant last segment
// then), and reads its control points.
StrokePoints closed_stroke(gint32 path, gint32 stroke) {
  gimp_vectors_stroke_close(path, stroke);
  gint count = 0;
  gdouble* points = nullptr;
  gboolean closed = FALSE;
  gimp_vectors_stroke_get_points(path, stroke, &count, &points, &closed);
  StrokePoints result = stroke_copy_of(points, count);
  g_free(points);
  return result;
}

// The first stroke's control points as closing it gives them, read from a
// closed copy of the path outside the image: the user's own stroke is only
// closed once the run is known to succeed, so a failed run leaves it as it
// was.
StrokePoints closed_copy_of_first_stroke(gint32 path, ImageRunGuard& guard) {
  const gint32 copy = gimp_vectors_copy(path);
  guard.held(copy);
  StrokePoints result = closed_stroke(copy, strokes_of(copy).at(0));
  gimp_item_delete(copy);
  return result;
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

// Calls a host procedure by name; the status it reported (an execution
// error when it reported none). Its return values are released in every case.
template <std::size_t N>
GimpPDBStatusType run_host_procedure(const char* name, GimpParam (&params)[N]) {
  gint count = 0;
  GimpParam* values = gimp_run_procedure2(name, &count, static_cast<gint>(N), params);
  const GimpPDBStatusType status = values != nullptr && count > 0 &&
                                           values[0].type == GIMP_PDB_STATUS
                                       ? values[0].data.d_status
                                       : GIMP_PDB_EXECUTION_ERROR;
  gimp_destroy_params(values, count);
  return status;
}

// Whether the user cancelled the tracing through its progress bar (the host
// then ends that plug-in, and this run is cancelled with it). Its other
// outcomes are not relied on: what counts is whether a path appeared.
bool call_sel2path(gint32 image, gint32 drawable) {
  GimpParam params[] = {int32_param(GIMP_RUN_NONINTERACTIVE), image_param(image),
                        drawable_param(drawable)};
  return run_host_procedure("plug_in_sel2path", params) == GIMP_PDB_CANCEL;
}

// The host inserts its path above the active one, which need not be the top
// of the list: the new path is the one that was not there before.
std::optional<gint32> path_made_from_selection(gint32 image, gint32 drawable, bool& cancelled) {
  const std::vector<gint32> before = paths_of(image);
  cancelled = call_sel2path(image, drawable);
  for (gint32 path : paths_of(image)) {
    if (std::find(before.begin(), before.end(), path) == before.end()) return path;
  }
  return std::nullopt;
}

// Every closed stroke of the host's path is one part of the selection (an
// outer outline or a hole); the path leaves the image as soon as they are
// read. Nothing when the host made no path or a path without strokes, or
// when the user cancelled the tracing (`cancelled` says so).
std::optional<Outline> outline_from_selection(gint32 image, gint32 drawable, ImageRunGuard& guard,
                                              bool& cancelled) {
  // The traced path comes and goes before anything is applied.
  UndoFrozen frozen(image);
  const std::optional<gint32> made = path_made_from_selection(image, drawable, cancelled);
  if (!made) return std::nullopt;
  guard.added(*made);
  if (cancelled) return std::nullopt;  // a path the tracing left; the guard removes it

  Outline outline;
  const std::vector<gint32> strokes = strokes_of(*made);
  std::vector<bool> closed;
  for (gint32 stroke : strokes) closed.push_back(stroke_is_closed(*made, stroke));
  // A path of open strokes only gives its first stroke, closed, as for a
  // path of the user's.
  for (size_t k : strokes_to_fit(closed))
    outline.strokes.push_back(closed_stroke(*made, strokes[k]));
  gimp_image_remove_vectors(image, *made);
  guard.release(*made);
  if (outline.strokes.empty()) return std::nullopt;
  return outline;
}

// The first stroke of the image's first path, as closed; later strokes and
// paths are never looked at. The frame when there is none.
Outline outline_from_paths(gint32 image, ImageRunGuard& guard) {
  Outline outline;
  const std::vector<gint32> paths = paths_of(image);
  const std::vector<gint32> strokes = paths.empty() ? std::vector<gint32>{} : strokes_of(paths[0]);
  if (strokes.empty()) {
    outline.from_frame = true;
  } else {
    outline.strokes.push_back(closed_copy_of_first_stroke(paths[0], guard));
    outline.user_path = paths[0];
    outline.user_stroke = strokes[0];
  }
  return outline;
}

// The result path, one closed Bezier stroke per part, in the image; the
// guard removes it unless released.
gint32 result_path(gint32 image, const std::vector<StrokePoints>& strokes, ImageRunGuard& guard) {
  const gint32 path = gimp_vectors_new(image, _("Vilo path"));
  gimp_image_add_vectors(image, path, -1);
  guard.added(path);
  for (const StrokePoints& stroke : strokes) {
    gimp_vectors_stroke_new_from_points(path, GIMP_VECTORS_STROKE_TYPE_BEZIER, stroke.length,
                                        stroke.coords.get(), TRUE);
  }
  return path;
}

void select_path(gint32 path) {
  gimp_vectors_to_selection(path, GIMP_CHANNEL_OP_REPLACE, TRUE, FALSE, 0.0, 0.0);
}

// Whether the image's selection holds a pixel (mask_selects_a_pixel), read
// through GEGL in the mask's own linear values.
bool selection_holds_a_pixel(gint32 image) {
  gboolean any = FALSE;
  gint x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gimp_selection_bounds(image, &any, &x1, &y1, &x2, &y2);
  if (!any) return false;
  gegl_init(nullptr, nullptr);  // already set up by the pixel read, but for indexed layers
  GeglBuffer* buffer = gimp_drawable_get_buffer(gimp_image_get_selection(image));
  const GeglRectangle bounds = {x1, y1, x2 - x1, y2 - y1};
  std::vector<guchar> values(static_cast<size_t>(bounds.width) * bounds.height);
  gegl_buffer_get(buffer, &bounds, 1.0, babl_format("Y u8"), values.data(), GEGL_AUTO_ROWSTRIDE,
                  GEGL_ABYSS_NONE);
  g_object_unref(buffer);
  return mask_selects_a_pixel(values.data(), values.size());
}

// The selection the result path makes, as a copy outside the image (held by
// the guard), or nothing when it holds no pixel. Found with the undo stack
// frozen, the path taken out and the selection put back, so a result that
// encloses nothing leaves neither a change nor an undo step.
std::optional<gint32> selection_of_result(gint32 image, const std::vector<StrokePoints>& strokes,
                                          ImageRunGuard& guard) {
  UndoFrozen frozen(image);
  const gint32 selection = gimp_image_get_selection(image);
  const gint32 saved = gimp_channel_copy(selection);
  guard.held(saved);
  const gint32 path = result_path(image, strokes, guard);
  select_path(path);
  std::optional<gint32> made;
  if (selection_holds_a_pixel(image)) {
    made = gimp_channel_copy(selection);
    guard.held(*made);
  }
  gimp_channel_combine_masks(selection, saved, GIMP_CHANNEL_OP_REPLACE, 0, 0);
  gimp_image_remove_vectors(image, path);
  guard.release(path);
  return made;
}

// The result path, one closed Bezier stroke per part, becomes the selection
// (a hole stays a hole), and the user's stroke the run started from ends
// closed. A result from a stroke or a selection whose interior holds no
// pixel changes nothing and returns false; the path is not kept then.
bool apply_result(gint32 image, const Outline& outline, const SnakeSettings& settings,
                  ImageRunGuard& guard) {
  const std::vector<StrokePoints>& strokes = outline.strokes;
  const bool must_enclose = !outline.from_frame;
  std::optional<gint32> made;
  if (must_enclose) {
    made = selection_of_result(image, strokes, guard);
    if (!made) return false;
  }
  guard.open_undo_group();
  // Closing the user's stroke is part of the run, undone with it. The user
  // may have deleted the path, or that stroke of it, while the run went on.
  if (outline.user_path != -1 && gimp_item_is_valid(outline.user_path) &&
      path_has_stroke(outline.user_path, outline.user_stroke))
    gimp_vectors_stroke_close(outline.user_path, outline.user_stroke);
  if (made) {
    // The very selection the path made: the same as selecting it again.
    gimp_channel_combine_masks(gimp_image_get_selection(image), *made, GIMP_CHANNEL_OP_REPLACE, 0,
                               0);
  }
  if (!must_enclose || settings.export_path != 0) {
    const gint32 path = result_path(image, strokes, guard);
    if (!must_enclose) select_path(path);
    if (settings.export_path == 0) gimp_image_remove_vectors(image, path);
    guard.release(path);
  }
  return true;
}

std::optional<double> blur_radius(const SnakeSettings& settings) {
  if (!flag_exactly_one(settings.gaussian_blur)) return std::nullopt;
  return settings.blur_radius;
}

bool lies_partly_on_canvas(gint32 image, gint32 drawable) {
  Offsets at;
  gimp_drawable_offsets(drawable, &at.x, &at.y);
  return at.x < gimp_image_width(image) && at.x + gimp_drawable_width(drawable) > 0 &&
         at.y < gimp_image_height(image) && at.y + gimp_drawable_height(drawable) > 0;
}

}  // namespace

RunOutcome select_object(gint32 image, gint32 drawable, const SnakeSettings& settings) {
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
    // The host leaves the tracing's progress bar on screen once the tracing
    // has returned, and its Cancel reaches no one until this run starts a
    // bar of its own: pressed while the layer is read (seconds on a large
    // image), it would end nothing. The run takes the bar over now, the
    // image as it was (the traced path gone, the undo stack thawed), under
    // its first stage's title, so a Cancel from here on ends the run.
    progress.init(EDGE_MAP_TITLE);
  } else {
    outline = outline_from_paths(image, guard);
  }

  // The layer as the fit reads it; the user may change it meanwhile.
  const RunTarget target = run_target_of(image, drawable);
  gint width = target.width;
  gint height = target.height;
  const Offsets offsets{target.x, target.y};
  if (outline.from_frame) {
    outline.strokes.push_back(
        frame_contour(static_cast<uint32_t>(width), static_cast<uint32_t>(height)));
  } else {
    shift_strokes(outline.strokes, -offsets.x, -offsets.y);
    // Wholly beside the drawable, the outline holds none of its pixels: the
    // snake would only find the drawable's edge and bring back a sliver of it.
    if (!strokes_reach_into(outline.strokes, width, height))
      return {true, _("The outline lies wholly outside the drawable, which holds nothing to fit "
                      "it to: the selection is unchanged.")};
  }

  const std::optional<double> radius = blur_radius(settings);
  const std::vector<SnakeStatus> statuses = fit_strokes(
      outline.strokes,
      [drawable, radius] {
        std::optional<IntGrid> intensity = read_intensity(drawable, radius);
        fault_point("working_layer");
        return intensity;
      },
      settings, host_thread_count(), progress);
  end_host_progress();
  fault_point("after_snake");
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

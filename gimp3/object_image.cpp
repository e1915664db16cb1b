#include "gimp3/object_image.h"

#include <gegl.h>

#include <utility>
#include <vector>

#include "core/procedures/object_progress_steps.h"
#include "core/procedures/object_registration.h"
#include "core/procedures/object_worker.h"
#include "gimp3/host_progress.h"
#include "gimp3/host_threads.h"
#include "gimp3/i18n.h"
#include "gimp3/run_guard.h"
#include "gimp3/run_target.h"

using vilo::object::ByteMask;
using vilo::object::ObjectImage;
using vilo::object::ObjectResult;

namespace {

constexpr int POLL_MILLISECONDS = 100;
// How finely GIMP flattens a stroke's curves, in pixels.
constexpr gdouble FLATTENING = 0.25;

// A GEGL buffer of a drawable, released on every way out.
struct BufferRef {
  GeglBuffer* buffer;
  ~BufferRef() {
    if (buffer != nullptr) g_object_unref(buffer);
  }
};

struct GimpObjectProgressBar final : ObjectProgressBar {
  void start(const char* title) override { gimp_progress_init(_(title)); }
  void retitle(const char* title) override { gimp_progress_set_text(_(title)); }
  void update(double fraction) override { gimp_progress_update(fraction); }
};

ObjectArea drawable_area(GimpDrawable* drawable) {
  ObjectArea area;
  gimp_drawable_get_offsets(drawable, &area.x, &area.y);
  area.width = gimp_drawable_get_width(drawable);
  area.height = gimp_drawable_get_height(drawable);
  return area;
}

// Floats 0..1 in sRGB encoding, RGB or grey, alpha last: the formats the
// 2.10 host reads, so both hosts hand the engine the same values.
ObjectImage read_object_image(GimpDrawable* drawable) {
  ObjectImage image;
  image.width = gimp_drawable_get_width(drawable);
  image.height = gimp_drawable_get_height(drawable);
  image.has_alpha = gimp_drawable_has_alpha(drawable);
  const bool grey = gimp_drawable_is_gray(drawable);
  image.channels = (grey ? 1 : 3) + (image.has_alpha ? 1 : 0);
  const char* format = grey ? (image.has_alpha ? "Y'A float" : "Y' float")
                            : (image.has_alpha ? "R'G'B'A float" : "R'G'B' float");
  image.pixels.resize(static_cast<size_t>(image.width) * image.height * image.channels);
  BufferRef source{gimp_drawable_get_buffer(drawable)};
  const GeglRectangle all = {0, 0, image.width, image.height};
  gegl_buffer_get(source.buffer, &all, 1.0, babl_format(format), image.pixels.data(),
                  GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
  return image;
}

// The selection is read as coverage ("Y u8", linear as GIMP composes
// masks); a hints channel as the grey levels painted and shown ("Y' u8",
// as 8-bit images store channels), so mid grey marks background.
constexpr const char* COVERAGE_FORMAT = "Y u8";
constexpr const char* HINTS_FORMAT = "Y' u8";

// A channel's bytes over the area; what lies outside the channel reads 0.
ByteMask read_channel_area(GimpDrawable* channel, const ObjectArea& area, const char* format) {
  ByteMask mask;
  mask.width = area.width;
  mask.height = area.height;
  mask.values.assign(static_cast<size_t>(area.width) * area.height, 0);
  BufferRef source{gimp_drawable_get_buffer(channel)};
  // A channel's buffer starts at its own corner: the image's for a channel,
  // its layer's for a layer mask.
  gint x = 0, y = 0;
  gimp_drawable_get_offsets(channel, &x, &y);
  const GeglRectangle wanted = {area.x - x, area.y - y, area.width, area.height};
  gegl_buffer_get(source.buffer, &wanted, 1.0, babl_format(format), mask.values.data(),
                  GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
  return mask;
}

// The first stroke of the first path, flattened, or nothing (zero width);
// the path itself is only read.
ByteMask first_stroke_coverage(GimpImage* image, const ObjectArea& area) {
  GimpPath** paths = gimp_image_get_paths(image);
  GimpPath* path = paths != nullptr ? paths[0] : nullptr;
  g_free(paths);
  if (path == nullptr) return {};
  gsize count = 0;
  gint* strokes = gimp_path_get_strokes(path, &count);
  const gint stroke = strokes != nullptr && count > 0 ? strokes[0] : -1;
  g_free(strokes);
  if (stroke < 0) return {};
  gsize values = 0;
  gboolean closed = FALSE;
  gdouble* coords = gimp_path_stroke_interpolate(path, stroke, FLATTENING, &values, &closed);
  ByteMask enclosed = stroke_coverage(coords, coords != nullptr ? values : 0, area);
  g_free(coords);
  return enclosed;
}

vilo::object::ObjectStart find_object_start(GimpImage* image, const ObjectArea& area) {
  if (!gimp_selection_is_empty(image)) {
    vilo::object::ObjectStart start;
    start.inside =
        read_channel_area(GIMP_DRAWABLE(gimp_image_get_selection(image)), area, COVERAGE_FORMAT);
    return start;
  }
  ByteMask enclosed = first_stroke_coverage(image, area);
  if (enclosed.width > 0) {
    vilo::object::ObjectStart start;
    start.inside = std::move(enclosed);
    return start;
  }
  return frame_start(area);
}

// The kept path, one closed stroke per entry of result_strokes.
GimpPath* add_result_path(const ObjectInputs& inputs,
                          const std::vector<std::vector<double>>& strokes, ImageRunGuard& guard) {
  GimpPath* path = gimp_path_new(inputs.image, _(OBJECT_PATH_NAME));
  gimp_image_insert_path(inputs.image, path, nullptr, -1);
  guard.added(path);
  for (const std::vector<double>& controls : strokes)
    gimp_path_stroke_new_from_points(path, GIMP_PATH_STROKE_TYPE_BEZIER, controls.size(),
                                     controls.data(), TRUE);
  return path;
}

// Replaces the selection by the canvas's bytes `values` as one undo step:
// the selection's own bytes are written, so every part, hole and
// antialiased edge is kept as the engine made it.
void write_selection(const ObjectInputs& inputs, const std::vector<uint8_t>& values) {
  GimpDrawable* selection = GIMP_DRAWABLE(gimp_image_get_selection(inputs.image));
  const gint width = gimp_image_get_width(inputs.image);
  const gint height = gimp_image_get_height(inputs.image);
  {
    BufferRef shadow{gimp_drawable_get_shadow_buffer(selection)};
    const GeglRectangle all = {0, 0, width, height};
    gegl_buffer_set(shadow.buffer, &all, 0, babl_format("Y u8"), values.data(),
                    GEGL_AUTO_ROWSTRIDE);
  }  // released, so its tiles reach GIMP before the merge
  gimp_drawable_merge_shadow(selection, TRUE);
  gimp_drawable_update(selection, 0, 0, width, height);
}

CallStatus apply_object_result(const ObjectInputs& inputs, const ObjectResult& result,
                               const ObjectSettings& settings, const char** message) {
  // The inputs were read when the run (or its dialog) began; the user may
  // have changed the image since. A cancelled run stays a cancel.
  if (result.status != vilo::object::ObjectStatus::cancelled) {
    if (const char* changed = run_target_changed(inputs.target)) {
      *message = changed;
      return CallStatus::execution_error;
    }
  }
  const ObjectVerdict verdict = object_verdict(
      result, inputs.area, gimp_image_get_width(inputs.image), gimp_image_get_height(inputs.image));
  if (verdict.status != CallStatus::success) {
    if (verdict.message != nullptr) *message = _(verdict.message);
    return verdict.status;
  }
  // What needs memory is made before the undo group opens, so a failure
  // there leaves not even an empty undo step; inside it only the host's
  // calls: the path first, which the guard takes out again should the
  // selection's write go wrong.
  std::vector<std::vector<double>> strokes;
  if (settings.keep_path == 1) strokes = result_strokes(result, inputs.area);
  const std::vector<uint8_t> values =
      canvas_selection(result.coverage, inputs.area, gimp_image_get_width(inputs.image),
                       gimp_image_get_height(inputs.image));
  ImageRunGuard guard(inputs.image);
  GimpPath* path = settings.keep_path == 1 ? add_result_path(inputs, strokes, guard) : nullptr;
  write_selection(inputs, values);
  if (path != nullptr) guard.release(path);
  return CallStatus::success;
}

}  // namespace

ObjectInputs read_object_inputs(GimpImage* image, GimpDrawable* drawable) {
  ObjectInputs inputs;
  inputs.image = image;
  inputs.drawable = drawable;
  inputs.area = drawable_area(drawable);
  inputs.target = run_target_of(image, drawable);
  inputs.start = find_object_start(image, inputs.area);
  inputs.pixels = std::make_shared<const ObjectImage>(read_object_image(drawable));
  return inputs;
}

ObjectHints read_object_hints(GimpChannel* channel, const ObjectArea& area) {
  if (channel == nullptr) return nullptr;
  return hints_of_bytes(read_channel_area(GIMP_DRAWABLE(channel), area, HINTS_FORMAT));
}

CallStatus finish_object_run(const ObjectInputs& inputs, ObjectWorker& worker,
                             const ObjectSettings& settings, const char** message) {
  GimpObjectProgressBar bar;
  ObjectProgressSteps progress(bar);
  while (!worker.wait(POLL_MILLISECONDS)) progress.show(worker.progress());
  progress.show(worker.progress());
  end_host_progress();
  return apply_object_result(inputs, worker.result(), settings, message);
}

CallStatus run_object_selection(const ObjectInputs& inputs, const ObjectHints& hints,
                                const ObjectSettings& settings, const char** message) {
  ObjectWorker worker(
      {inputs.pixels, inputs.start, hints, object_params_of(settings), host_thread_count()});
  return finish_object_run(inputs, worker, settings, message);
}

/*
 * Carries one object selection from the image into the engine and back. read_object_inputs gathers
 * area, start and pixels once; both run_object_selection overloads feed run_from_start, which
 * gives a job to a worker, polls it for progress and passes the result to apply_object_result. The
 * dialog also calls that last step directly with a preview's result, so its checks belong there
 * rather than in the run. Refusals and allocations come before the guard is made, changes to the
 * image after it.
 */
#include "gimp2/object_driver.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/procedures/object_registration.h"
#include "core/procedures/object_worker.h"
#include "gimp2/fault_point.h"
#include "gimp2/host_progress.h"
#include "gimp2/host_threads.h"
#include "gimp2/i18n.h"
#include "gimp2/object_progress.h"
#include "gimp2/object_start.h"
#include "gimp2/run_guard.h"
#include "gimp2/run_target.h"
#include "gimp2/step_times.h"

using vilo::object::ObjectResult;

namespace {

constexpr int POLL_MILLISECONDS = 100;

// The kept path, one closed stroke per entry of result_strokes.
gint32 add_result_path(const ObjectInputs& inputs, std::vector<std::vector<double>>& strokes,
                       ImageRunGuard& guard) {
  const gint32 path = gimp_vectors_new(inputs.image, _(OBJECT_PATH_NAME));
  gimp_image_insert_vectors(inputs.image, path, 0, -1);
  guard.added(path);
  // The count passed is of doubles, not points: a bezier anchor takes six (handle, anchor, handle,
  // each x and y), so a ring of 4 anchors passes 24.
  for (std::vector<double>& controls : strokes)
    gimp_vectors_stroke_new_from_points(path, GIMP_VECTORS_STROKE_TYPE_BEZIER,
                                        static_cast<gint>(controls.size()), controls.data(), TRUE);
  return path;
}

}  // namespace

ObjectInputs read_object_inputs(gint32 image, gint32 drawable) {
  ObjectInputs inputs;
  inputs.image = image;
  inputs.drawable = drawable;
  inputs.area = drawable_area(drawable);
  // Taken before the reads below, so the state compared later is no newer than the pixels.
  inputs.target = run_target_of(image, drawable);
  {
    StepTime step("start read");
    inputs.start = find_object_start(image, inputs.area).start;
  }
  StepTime step("pixel read");
  inputs.pixels = std::make_shared<const vilo::object::ObjectImage>(read_object_image(drawable));
  return inputs;
}

ObjectHints read_hints(gint32 channel, const DrawableArea& area) {
  if (channel < 0) return nullptr;
  return hints_of_bytes(read_channel_area(channel, area, HINTS_FORMAT));
}

namespace {

// Takes the start by value: one overload passes a copy and keeps its inputs reusable, the other
// moves its own in.
CallStatus run_from_start(const ObjectInputs& inputs, vilo::object::ObjectStart start,
                          const ObjectHints& hints, const ObjectSettings& settings,
                          const char** message) {
  ObjectJob job{inputs.pixels, std::move(start), hints, object_params_of(settings),
                host_thread_count()};
  ObjectWorker worker(std::move(job));
  {
    StepTime step("engine");
    GimpObjectProgressBar bar;
    ObjectProgressSteps progress(bar);
    while (!worker.wait(POLL_MILLISECONDS)) progress.show(worker.progress());
    // The worker may finish after the last poll's update, so its final progress is shown once
    // more.
    progress.show(worker.progress());
  }
  end_host_progress();
  fault_point("object_engine");
  return apply_object_result(inputs, worker.result(), settings, message);
}

}  // namespace

CallStatus run_object_selection(const ObjectInputs& inputs, const ObjectHints& hints,
                                const ObjectSettings& settings, const char** message) {
  return run_from_start(inputs, inputs.start, hints, settings, message);
}

CallStatus run_object_selection(ObjectInputs&& inputs, const ObjectHints& hints,
                                const ObjectSettings& settings, const char** message) {
  // From here inputs.start is moved-from; the run and apply_object_result read only the other
  // fields.
  vilo::object::ObjectStart start = std::move(inputs.start);
  return run_from_start(inputs, std::move(start), hints, settings, message);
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
  const ObjectVerdict verdict = object_verdict(result, inputs.area, gimp_image_width(inputs.image),
                                               gimp_image_height(inputs.image));
  // A verdict without a message leaves *message as the caller had it.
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
  // Empty when the selection stores 8-bit mask bytes: write_selection then copies rows straight
  // from the coverage and ignores the canvas.
  const std::vector<guchar> canvas = selection_canvas(inputs.image, inputs.area, result.coverage);
  fault_point("object_result");
  ImageRunGuard guard(inputs.image);
  const gint32 path = settings.keep_path == 1 ? add_result_path(inputs, strokes, guard) : -1;
  {
    StepTime step("selection write");
    fault_point("selection_write");  // its strips are allocated in there
    write_selection(inputs.image, inputs.area, result.coverage, canvas);
  }
  // Must stay last: released earlier, a failed selection write would leave the new path behind.
  // Without a kept path this passes -1.
  guard.release(path);
  return CallStatus::success;
}

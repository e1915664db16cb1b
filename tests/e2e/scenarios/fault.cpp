// A run that fails inside (an exhausted allocator, say) must come back as an
// execution error and leave the image as the user had it. These scenarios
// run the fault-injected build; the runner sets VILO_FAULT to the point that
// fails, the scenario name without its "fault_" prefix.

#include "../driver/host.h"
#include "../driver/object_host.h"
#include "../driver/scenario.h"

namespace {

// A dark disc on a light ground: each failing run has an object to find.
TestImage disc_image() {
  return make_image(120, 100, GIMP_RGB, GIMP_RGB_IMAGE, [](int x, int y, guchar* p) {
    const bool inside = (x - 60) * (x - 60) + (y - 50) * (y - 50) <= 28 * 28;
    p[0] = p[1] = p[2] = inside ? 40 : 200;
  });
}

void expect_failed_run_leaves_the_image(Checks& checks) {
  // GIMP 2.10 prints a failed call with its message under "Calling error".
  expect_calling_errors();
  const std::vector<double> stroke = {10, 10, 10, 10, 10, 10, 90, 10, 90,
                                      10, 90, 10, 90, 80, 90, 80, 90, 80};
  // The run starts from the user's stroke closed: an open one must stay open.
  for (bool closed : {true, false}) {
    const char* what = closed ? "closed stroke" : "open stroke";
    const TestImage img = disc_image();
    const gint32 path = add_path(img.image, "User path", {stroke}, closed, 0);
    const ImageState before = image_state(img.image);
    const gint32 active_layer = gimp_image_get_active_layer(img.image);

    SettingArguments arguments;
    arguments.export_path = 1;
    const int status =
        call_procedure("vilo-plug-in", GIMP_RUN_NONINTERACTIVE, img.image, img.layer, arguments);
    checks.expect(status == GIMP_PDB_EXECUTION_ERROR,
                  format("%s: status %d, not an execution error", what, status));
    const ImageState after = image_state(img.image);
    checks.expect(after == before, format("%s: image changed: before ", what) + describe(before) +
                                       ", after " + describe(after));
    checks.expect(gimp_image_get_active_layer(img.image) == active_layer,
                  format("%s: active layer changed", what));
    const std::vector<gint32> strokes = strokes_of(path);
    bool now_closed = !closed;
    const bool same = strokes.size() == 1 && stroke_points(path, strokes[0], &now_closed) == stroke;
    checks.expect(same && now_closed == closed,
                  format("%s: the user's stroke is as it was (%zu strokes, %s)", what,
                         strokes.size(), now_closed ? "closed" : "open"));
    gimp_image_delete(img.image);
  }
}

}  // namespace

SCENARIO(fault_working_layer) { expect_failed_run_leaves_the_image(checks); }

SCENARIO(fault_after_snake) { expect_failed_run_leaves_the_image(checks); }

// The object procedure fails once its result is ready, where memory for the
// path's points and the selection's bytes runs out: nothing is written, not
// even an empty undo step.
SCENARIO(fault_object_result) {
  expect_calling_errors();
  const TestImage img = disc_image();
  gimp_image_select_ellipse(img.image, GIMP_CHANNEL_OP_REPLACE, 20, 14, 84, 76);
  const ImageState before = image_state(img.image);
  gimp_image_clean_all(img.image);
  ObjectArguments arguments;
  arguments.keep_path = 1;
  const ObjectCall call = call_object(GIMP_RUN_NONINTERACTIVE, img.image, img.layer, arguments);
  checks.expect(call.status == GIMP_PDB_EXECUTION_ERROR && !call.message.empty(),
                format("an execution error with a message, got %d", call.status));
  const ImageState after = image_state(img.image);
  checks.expect(after == before,
                "image changed: before " + describe(before) + ", after " + describe(after));
  checks.expect(!gimp_image_is_dirty(img.image), "no undo step is left behind");
}

// The object procedure fails while it writes the selection, after the kept
// path went in: the run's guard takes the path out again, and the
// selection stays the user's.
SCENARIO(fault_selection_write) {
  expect_calling_errors();
  const TestImage img = disc_image();
  gimp_image_select_ellipse(img.image, GIMP_CHANNEL_OP_REPLACE, 20, 14, 84, 76);
  const ImageState before = image_state(img.image);
  const std::vector<guchar> selection = selection_bytes(img.image);
  ObjectArguments arguments;
  arguments.keep_path = 1;
  const ObjectCall call = call_object(GIMP_RUN_NONINTERACTIVE, img.image, img.layer, arguments);
  checks.expect(call.status == GIMP_PDB_EXECUTION_ERROR && !call.message.empty(),
                format("an execution error with a message, got %d", call.status));
  const ImageState after = image_state(img.image);
  checks.expect(after == before && selection_bytes(img.image) == selection,
                "image changed: before " + describe(before) + ", after " + describe(after));
}

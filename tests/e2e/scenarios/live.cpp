// The image changed in GIMP's own windows while a run shows its progress
// (GIMP keeps them live meanwhile): the user scales, crops or closes the
// image, moves or removes the layer. The run read the layer before that;
// its result no longer fits and must not be applied, and the run says why.
// Changes that leave the layer where and as large as it was (more canvas,
// another mode) keep the result. The change is made inside the run, at its
// first progress update, by the preloaded live_change.c.

#include <iterator>
#include <string>
#include <utility>

#include "../driver/live_host.h"
#include "../driver/object_host.h"
#include "../driver/scenario.h"

namespace {

std::pair<int, std::string> object_run(const TestImage& img) {
  const ObjectCall call = call_object(GIMP_RUN_NONINTERACTIVE, img.image, img.layer);
  return {call.status, call.message};
}

std::pair<int, std::string> snake_run(const TestImage& img) {
  std::string message;
  const int status = call_procedure("vilo-plug-in", GIMP_RUN_NONINTERACTIVE, img.image, img.layer,
                                    {}, 16, &message);
  return {status, message};
}

}  // namespace

SCENARIO(live_object_run_refuses_a_layer_changed_under_it) {
  expect_refused_after_each_change(checks, "progress", object_run);
}

SCENARIO(live_object_run_keeps_its_result_when_the_layer_stays) {
  expect_kept_after_each_change(checks, "progress", object_run);
}

SCENARIO(live_snake_run_refuses_a_layer_changed_under_it) {
  expect_refused_after_each_change(checks, "progress", snake_run);
}

SCENARIO(live_snake_run_keeps_its_result_when_the_layer_stays) {
  expect_done_messages(static_cast<int>(std::size({LIVE_CHANGES_KEPT})));
  expect_kept_after_each_change(checks, "progress", snake_run);
}

// The snake starts from the first stroke of the first path and closes it
// once it succeeds; the user may delete that stroke (or the path) meanwhile.
// The result still fits the layer, and nothing is asked of a stroke that is
// gone (GIMP would show the user its calling error).
SCENARIO(live_snake_run_from_a_stroke_deleted_under_it_applies) {
  expect_done_messages(2);
  for (const char* change : {"remove-first-stroke", "remove-path"}) {
    const TestImage img = disc_scene();
    gimp_selection_none(img.image);
    add_path(img.image, "start", {{28,  16,  28,  16,  28,  16,  132, 16,  132, 16,  132, 16,
                                   132, 112, 132, 112, 132, 112, 28,  112, 28,  112, 28,  112}},
             false, 0);
    change_during(img.image, change, "progress");
    const auto [status, message] = snake_run(img);
    const double overlap = selection_overlap(img.image, in_disc);
    checks.expect(status == GIMP_PDB_SUCCESS && overlap > 0.9,
                  format("%s: the result is applied (status %d, \"%s\", overlap %.3f)", change,
                         status, message.c_str(), overlap));
    gimp_image_delete(img.image);
  }
}

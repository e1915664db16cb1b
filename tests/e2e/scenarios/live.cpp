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

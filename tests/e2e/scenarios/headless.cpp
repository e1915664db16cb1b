// Interactive calls in a GIMP without an interface (gimp-console, a batch
// run on a server): the runner takes the display away from these scenarios,
// as on such a machine. A dialog cannot open there; the call must say so and
// leave the image as it was, never take the plug-in down with it.

#include <string>

#include "../driver/host.h"
#include "../driver/object_host.h"
#include "../driver/scenario.h"

SCENARIO(headless_interactive_calls_with_a_dialog_fail_cleanly) {
  expect_calling_errors();  // GIMP 2.10 prints a failed call under "Calling error"
  expect_done_messages(0);
  struct Case {
    const char* procedure;
  } cases[] = {{"vilo-plug-in-advanced"}, {"vilo-plug-in-object"}};
  for (const Case& c : cases) {
    const TestImage img = make_image(120, 100, GIMP_RGB, GIMP_RGB_IMAGE);
    gimp_image_select_rectangle(img.image, GIMP_CHANNEL_OP_REPLACE, 20, 15, 80, 70);
    const std::vector<guchar> mask = selection_mask(img.image);
    const ImageState before = image_state(img.image);
    gimp_image_clean_all(img.image);
    int status = -1;
    std::string message;
    if (std::string(c.procedure) == "vilo-plug-in-object") {
      const ObjectCall call = call_object(GIMP_RUN_INTERACTIVE, img.image, img.layer);
      status = call.status;
      message = call.message;
    } else {
      status = call_procedure(c.procedure, GIMP_RUN_INTERACTIVE, img.image, img.layer, {}, 16,
                              &message);
    }
    checks.expect(status == GIMP_PDB_EXECUTION_ERROR,
                  format("%s: an execution error (status %d)", c.procedure, status));
    checks.expect(message.find("no display") != std::string::npos,
                  format("%s: the message says why (\"%s\")", c.procedure, message.c_str()));
    checks.expect(selection_mask(img.image) == mask && image_state(img.image) == before,
                  format("%s: the image is as it was", c.procedure));
    checks.expect(!gimp_image_is_dirty(img.image), format("%s: no undo step", c.procedure));
    gimp_image_delete(img.image);
  }
  expect_nothing_stored(checks, "after the refused snake dialog");
  checks.expect(gimp_procedural_db_get_data_size(OBJECT_DATA_KEY) == 0,
                "the object select stored nothing");
}

// The image changed in GIMP's own windows while a dialog is open (a
// plug-in's dialog does not block them). The object dialog's preview was
// computed from the layer as the dialog found it, and OK must not apply it
// to a layer that is gone, or scaled, cropped or moved since; it says why
// instead. After a change that leaves the layer where and as large as it
// was, OK applies the preview as usual. The change is made as the dialog
// starts, by the preloaded live_change.c.

#include <string>
#include <utility>

#include "../driver/dialog_user.h"
#include "../driver/live_host.h"
#include "../driver/object_host.h"
#include "../driver/scenario.h"

namespace {

// The user waits for the preview to settle and presses OK.
std::pair<int, std::string> object_dialog_ok(const TestImage& img) {
  g_setenv("VILO_DIALOG_TITLE", "Vilo Object Select", TRUE);
  DialogUser user =
      start_dialog_user({"wait:GtkLabel text=\"Settled in", "click:label=\"gtk-ok\""});
  const ObjectCall call = call_object(GIMP_RUN_INTERACTIVE, img.image, img.layer, {}, 3);
  if (!finish_dialog_user(user)) return {-2, "the user could not answer the dialog"};
  return {call.status, call.message};
}

// The snake's options dialog: the user presses OK at once.
std::pair<int, std::string> snake_dialog_ok(const TestImage& img) {
  g_setenv("VILO_DIALOG_TITLE", "Vilo Tool", TRUE);
  DialogUser user = start_dialog_user({"key:Return"});
  std::string message;
  const int status = call_procedure("vilo-plug-in-advanced", GIMP_RUN_INTERACTIVE, img.image,
                                    img.layer, {}, 16, &message);
  if (!finish_dialog_user(user)) return {-2, "the user could not answer the dialog"};
  return {status, message};
}

}  // namespace

SCENARIO(dialog_live_object_ok_refuses_a_layer_changed_while_open) {
  expect_refused_after_each_change(checks, "dialog", object_dialog_ok);
}

SCENARIO(dialog_live_object_ok_applies_when_the_layer_stays) {
  expect_kept_after_each_change(checks, "dialog", object_dialog_ok);
}

// The snake's dialog only chooses settings, and its run reads the layer as
// OK finds it: a scaled, cropped or moved layer is fitted as it is then,
// but a closed image or a removed layer leaves nothing to fit.
SCENARIO(dialog_live_snake_ok_refuses_a_layer_gone_while_open) {
  expect_refused_after_each_change(checks, "dialog", snake_dialog_ok, {LIVE_CHANGES_GONE});
}

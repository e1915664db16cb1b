// The options dialog in the user's language. The test runs GIMP with
// LANGUAGE=de and the catalogues installed beside the plug-in, as a user
// install lays them out; the plug-in must find them there and show every
// text of the dialog in German, with mnemonics that still work.

#include <string>
#include <vector>

#include "../driver/dialog_user.h"
#include "../driver/host.h"
#include "../driver/scenario.h"

namespace {

// Texts of every kind of widget: frame titles, labels of scale entries,
// radio and check buttons, tooltips.
constexpr const char* GERMAN[] = {
    "label=\"Vilo-Werkzeugoptionen\"",
    "label=\"Bildkraft\"",
    "label=\"GVF-Parameter\"",
    "label=\"Gewichte der Kräfte\"",
    "label=\"Verbesserungen\"",
    "text=\"Iterationen:\"",
    "text=\"Rauschparameter:\"",
    "text=\"Weichzeichnungsradius:\"",
    "label=\"Gradientenvektorfeld\"",
    "label=\"_Kantenkarte\"",
    "label=\"Kan_tenstoppkraft\"",
    "label=\"Gaußscher _Weichzeichner\"",
    "label=\"Pfad exportieren\"",
    "tooltip=\"Anzahl der GVF-Iterationen\"",
    "tooltip=\"Gewicht der Biegekraft\"",
    "tooltip=\"Glättet das Bild\"",
};
constexpr const char* ENGLISH[] = {"Vilo Tool Options", "Iterations :", "Gaussian blur",
                                   "Forces weights", "Smoothing the image"};

}  // namespace

SCENARIO(dialog_in_german_shows_german_texts_and_mnemonics) {
  const TestImage img = make_image(16, 12, GIMP_RGB, GIMP_RGB_IMAGE);
  store_record(SETTINGS_DEFAULTS);  // blur off
  // Alt+W is the blur button's German mnemonic (G is GIMP 3's "Load Saved
  // Settings" in German).
  DialogUser user = start_dialog_user({"probe", "key:alt+w", "key:Return"});
  const int status =
      call_procedure("vilo-plug-in-advanced", GIMP_RUN_INTERACTIVE, img.image, img.layer);
  checks.expect(finish_dialog_user(user), "the user performed every action on the dialog");
  checks.expect(status == GIMP_PDB_SUCCESS, format("OK gives success, got %d", status));

  const std::string snapshot = dialog_snapshot(1);
  for (const char* text : GERMAN) {
    checks.expect(snapshot.find(text) != std::string::npos, format("the dialog shows %s", text));
  }
  for (const char* text : ENGLISH) {
    checks.expect(snapshot.find(text) == std::string::npos,
                  format("the dialog shows no English \"%s\"", text));
  }
  SnakeSettings blurred = SETTINGS_DEFAULTS;
  blurred.gaussian_blur = 1;
  expect_stored(checks, blurred, "after the blur button's German mnemonic and OK");
}

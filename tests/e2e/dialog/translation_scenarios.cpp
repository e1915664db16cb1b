// The dialogs in the user's language. The tests run GIMP with LANGUAGE=de
// (the options dialog) or fr (the object dialog) and the catalogues
// installed beside the plug-in, as a user install lays them out; the
// plug-in must find them there and show every text of the dialog in that
// language, with mnemonics that still work and numbers as the locale
// writes them (a decimal comma in both).

#include <cstring>
#include <string>
#include <vector>

#include "../driver/dialog_user.h"
#include "../driver/host.h"
#include "../driver/object_host.h"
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

// The object dialog's texts, its run's status line among them.
constexpr const char* FRENCH[] = {
    "title=\"Sélection d'objet Vilo\"",
    "text=\"_Douceur :\"",
    "text=\"_Portée :\"",
    "text=\"E_ffort :\"",
    "text=\"_Attraction des bords :\"",
    "label=\"_Garder le contour comme chemin\"",
    "label=\"Effacer les _indications\"",
    "label=\"Indications\"",
    "tooltip=\"Zoom avant\"",
    "text=\"Stabilisé en ",
};
constexpr const char* OBJECT_ENGLISH[] = {"Smoothness", "Reach", "Edge pull", "Clear hints",
                                          "Settled in", "Zoom in"};
const std::string FRENCH_SETTLED = "wait:GtkLabel text=\"Stabilisé en";

// Types TEXT into the spin entry whose tooltip starts with TOOLTIP.
std::vector<std::string> type_into(const char* tooltip, const char* text) {
  return {std::string("click:GimpSpinButton .*tooltip=\"") + tooltip, "key:ctrl+a",
          std::string("type:") + text, "key:Tab"};
}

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

SCENARIO(dialog_object_in_french_shows_french_texts_and_reads_decimal_commas) {
  const TestImage img =
      make_image(160, 120, GIMP_RGB, GIMP_RGB_IMAGE, [](int x, int y, guchar* p) {
        const double dx = x + 0.5 - 80, dy = y + 0.5 - 60;
        p[0] = p[1] = p[2] = dx * dx + dy * dy <= 35 * 35 ? 50 : 210;
      });
  gimp_image_select_ellipse(img.image, GIMP_CHANNEL_OP_REPLACE, 30, 10, 100, 100);
  g_setenv("VILO_DIALOG_TITLE", "Sélection d'objet Vilo", TRUE);
  std::vector<std::string> actions = {FRENCH_SETTLED};
  for (const auto& typed : {type_into("Plus haut : un contour", "0,9"),
                            type_into("Avec quelle force", "0,25")}) {
    actions.insert(actions.end(), typed.begin(), typed.end());
  }
  actions.insert(actions.end(), {FRENCH_SETTLED, "probe", "click:label=\"gtk-ok\""});
  DialogUser user = start_dialog_user(actions);
  const ObjectCall call = call_object(GIMP_RUN_INTERACTIVE, img.image, img.layer, {}, 3);
  checks.expect(finish_dialog_user(user), "the user performed every action on the dialog");
  checks.expect(call.status == GIMP_PDB_SUCCESS,
                format("Valider gives success, got %d: %s", call.status, call.message.c_str()));

  const std::string snapshot = dialog_snapshot(dialog_snapshot_count() - 1);
  for (const char* text : FRENCH) {
    checks.expect(snapshot.find(text) != std::string::npos, format("the dialog shows %s", text));
  }
  for (const char* text : OBJECT_ENGLISH) {
    checks.expect(snapshot.find(std::string("\"") + text) == std::string::npos,
                  format("the dialog shows no English \"%s\"", text));
  }
  const size_t settled = snapshot.find("Stabilisé en ");
  const std::string status =
      settled == std::string::npos ? "" : snapshot.substr(settled, snapshot.find('"', settled) - settled);
  checks.expect(status.find(',') != std::string::npos && status.find('.') == std::string::npos,
                "the seconds have a decimal comma: " + status);
  checks.expect(snapshot.find("text=\"0,90\"") != std::string::npos &&
                    snapshot.find("text=\"0,25\"") != std::string::npos,
                "the entries show what was typed, with commas");

  ObjectSettings stored{};
  const bool found = gimp_procedural_db_get_data_size(OBJECT_DATA_KEY) == sizeof stored &&
                     gimp_procedural_db_get_data(OBJECT_DATA_KEY, &stored);
  checks.expect(found && stored.smoothness == 0.9 && stored.edge_pull == 0.25 &&
                    stored.reach == OBJECT_DEFAULTS.reach && stored.effort == OBJECT_DEFAULTS.effort,
                format("the typed 0,9 and 0,25 are stored as 0.9 and 0.25: %s %g %g %g %g",
                       found ? "stored" : "nothing stored", stored.smoothness, stored.reach,
                       stored.effort, stored.edge_pull));
}

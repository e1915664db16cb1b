// The options dialog of the advanced procedure, answered by a user at the
// keyboard and mouse of a private X server (see answer_dialog.sh for the
// actions). What the dialog did shows in the status of the call, in the
// record the host stores, and in snapshots of its widgets taken by the probe
// module inside the plug-in while the dialog is open.

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/dialog_user.h"
#include "../driver/host.h"
#include "../driver/scenario.h"

namespace {

// Each scenario seeds the host's stored record if it needs one, opens the dialog while a scripted
// user works it, and then judges the returned status, the record left behind and the snapshots. A
// snapshot is plain text with one widget per line, so the helpers pick lines by a marker and read
// attributes out of them. Snapshots are numbered from 1 again for each dialog, and both a "probe"
// action and a click take one, so changing an action list can shift the numbers a scenario reads.
// Later calls in a scenario open on whatever the earlier ones stored.
constexpr const char* ADVANCED = "vilo-plug-in-advanced";
constexpr int SUCCESS = GIMP_PDB_SUCCESS;
constexpr int CANCEL = GIMP_PDB_CANCEL;

// Tooltips tell the entries apart (both iteration entries say "Iterations :").
constexpr const char* GVF_ITERATIONS = "Number of GVF iterations";
// The helpers put quotes around these texts and compare the whole tooltip, so each must match the
// dialog's wording exactly.
constexpr const char* GVF_NOISE = "Higher values in noisy images";
constexpr const char* BLUR_RADIUS = "Smoothing the image";

// Actions naming widgets for a click.
const std::string OK_BUTTON = "click:label=\"gtk-ok\"";
// The radio button's line carries the text as label= while the GtkLabel inside it carries it as
// text=, so this pattern names the button alone.
const std::string GVF_RADIO = "click:label=\"Gradient vector field\"";

TestImage small_image() { return make_image(16, 12, GIMP_RGB, GIMP_RGB_IMAGE); }

// A stored record unlike the defaults in every field, gaps included. Values
// have at most two decimals, as the entries show them, so an untouched dialog
// has nothing to round; flags other than 0 and 1 must survive too.
SnakeSettings earlier_record() {
  // Starting from the defaults leaves no field uninitialised, which matters because the record is
  // later compared byte for byte.
  SnakeSettings s = SETTINGS_DEFAULTS;
  s.iterations = 7;
  // Zero selects the edge map, the opposite of the default, so the dialog must open with the GVF
  // entries insensitive.
  s.image_force = 0;
  s.gvf_iterations = 15;
  // A recognisable pattern in the gap shows whether the dialog hands back the record it loaded;
  // one rebuilt field by field would lose these bytes.
  s.gap_0 = 0x5a5a5a5a;
  s.gvf_noise = 0.15;
  s.tension = 1.75;
  s.flexure = 0.25;
  s.image_weight = 2.5;
  // The toggle shows 2 as active, yet OK must store 2 again and not a normalised 1. export_path =
  // 3 below tests the same rule.
  s.stopping = 2;
  s.iterations_force = 0;
  s.auto_iterations = 0;
  // With the blur on, the radius entry opens sensitive, again unlike the defaults.
  s.gaussian_blur = 1;
  s.blur_radius = 2.25;
  s.export_path = 3;
  s.gap_1 = 0x12345678;
  return s;
}

// Calls the advanced procedure interactively while the user performs the
// actions on its dialog; returns the status.
int call_with_dialog(Checks& checks, const TestImage& img, const std::vector<std::string>& actions,
                     const std::vector<std::string>& gtk_settings = {}) {
  // The user has to be started first: the interactive call below does not return until the dialog
  // has been answered.
  DialogUser user = start_dialog_user(actions, gtk_settings);
  const int status = call_procedure(ADVANCED, GIMP_RUN_INTERACTIVE, img.image, img.layer);
  // Collected after the call, when the dialog is gone. An action that could not be performed is
  // reported here, so a wrong status can be told apart from a user who got stuck.
  checks.expect(finish_dialog_user(user), "the user performed every action on the dialog");
  return status;
}

// Returns the lines containing the marker in snapshot order, or an empty vector when there are
// none. The marker is a plain substring, unlike the click actions, which accept patterns such as
// ".*".
std::vector<std::string> lines_with(const std::string& snapshot, const std::string& marker) {
  std::vector<std::string> found;
  std::istringstream lines(snapshot);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(marker) != std::string::npos) found.push_back(line);
  }
  return found;
}

// A scale entry is its label, scale and spin button, all carrying the tooltip.
enum class Sensitivity { sensitive, insensitive, mixed, missing };

// Reduces the three widgets of an entry to one state, so that an entry whose label, scale and spin
// button disagree shows up as mixed instead of passing for either state.
Sensitivity entry_sensitivity(const std::string& snapshot, const char* tooltip) {
  const auto parts = lines_with(snapshot, std::string("tooltip=\"") + tooltip + "\"");
  // More than three matches count as missing too, since the tooltip then no longer identifies one
  // entry.
  if (parts.size() != 3) return Sensitivity::missing;
  int insensitive = 0;
  // Each match adds 1. On the default dialog the three "Smoothing the image" lines give 3, hence
  // insensitive, and the three noise lines give 0, hence sensitive; 1 or 2 would be mixed.
  for (const std::string& part : parts)
    insensitive += part.find(" insensitive") != std::string::npos;
  return insensitive == 0   ? Sensitivity::sensitive
         : insensitive == 3 ? Sensitivity::insensitive
                            : Sensitivity::mixed;
}

// Words for the failure messages of expect_entry.
const char* name(Sensitivity s) {
  switch (s) {
    case Sensitivity::sensitive:
      return "sensitive";
    case Sensitivity::insensitive:
      return "insensitive";
    case Sensitivity::mixed:
      return "partly sensitive";
    case Sensitivity::missing:
      return "missing";
  }
  // Reached only by a value outside the enumerators; the function still needs a return on that
  // path.
  return "?";
}

// Reads the numbered snapshot of the most recent dialog, so it has to be called before the next
// dialog is opened.
void expect_entry(Checks& checks, int snapshot, const char* tooltip, Sensitivity expected) {
  const Sensitivity actual = entry_sensitivity(dialog_snapshot(snapshot), tooltip);
  checks.expect(actual == expected, format("snapshot %d: entry \"%s\" is %s, expected %s", snapshot,
                                           tooltip, name(actual), name(expected)));
}

// True when the toggle button with this label is active.
bool toggle_active(const std::string& snapshot, const char* label) {
  // The label must match exactly one line; none or several give false, just as an inactive button
  // does. The space in " active" matters, because "inactive" contains "active" as well.
  const auto found = lines_with(snapshot, std::string("label=\"") + label + "\"");
  return found.size() == 1 && found[0].find(" active") != std::string::npos;
}

// The message words the expected state, not the one found: a failure reading "is active" means the
// button was not.
void expect_toggle(Checks& checks, int snapshot, const char* label, bool active) {
  checks.expect(
      toggle_active(dialog_snapshot(snapshot), label) == active,
      format("snapshot %d: \"%s\" is %s", snapshot, label, active ? "active" : "inactive"));
}

// The text a spin button shows, from its snapshot line.
std::string spin_text(const std::string& snapshot, const char* tooltip) {
  // Label, scale and spin button share the tooltip, and the label has a text= of its own (such as
  // "Blur radius :"), so lines of other widget types are skipped before the text is read.
  for (const std::string& line : lines_with(snapshot, std::string("tooltip=\"") + tooltip + "\"")) {
    if (line.find("GimpSpinButton") == std::string::npos) continue;
    const size_t start = line.find(" text=\"");
    if (start == std::string::npos) return "";
    // 7 is the length of the marker, from its leading space to the opening quote. For text="0.20"
    // the value starts at start + 7 and the closing quote is found at start + 11, which leaves 4
    // characters.
    return line.substr(start + 7, line.find('"', start + 7) - start - 7);
  }
  return "";
}

// The id of the handler named `handler` in a snapshot line, 0 when absent.
// Ids grow with each connection, so they give the order of connection.
unsigned long handler_id(const std::string& line, const std::string& handler) {
  // The search begins at " #", so a matching word earlier in the line, in a label for instance, is
  // not taken for a handler. Without a " #" the inner find gives npos, the outer one then finds
  // nothing, and the result is 0.
  const size_t at = line.find(" " + handler + "=", line.find(" #"));
  // The 2 covers the space before the name and the "=" after it: for " other=12" the number starts
  // 5 + 2 characters on. stoul stops at the first character that is not a digit.
  return at == std::string::npos ? 0 : std::stoul(line.substr(at + handler.size() + 2));
}

// The x of a widget's left edge in the dialog, -1 when the line has none.
int left_edge(const std::string& line) {
  // stoi reads the number right after " @" and ignores the rest of the line.
  const size_t at = line.find(" @");
  return at == std::string::npos ? -1 : std::stoi(line.substr(at + 2));
}

// Gives an empty string when no line or more than one matches. handler_id then yields 0 and
// left_edge -1, so an ambiguous marker fails the caller's check instead of comparing the wrong
// widget.
std::string only_line(const std::string& snapshot, const std::string& marker) {
  const auto found = lines_with(snapshot, marker);
  return found.size() == 1 ? found[0] : "";
}

// The whole widget tree on first use (nothing stored): every title, label,
// tooltip, value, range, step, page, digits, table size and spacing, cell,
// packing, response and sensitivity. Geometry and handler ids are left out.
// Table children are listed in the order they were attached.
const char* const DEFAULT_LAYOUT = R"(
GimpDialog title="Vilo Tool" role="Vilo plugin" help-id="vilo-plug-in"
  GtkVBox spacing=0 border=2
    GtkVBox spacing=12 border=12 pack=start,expand,fill
      GimpFrame label="Vilo Tool Options" pack=start
        GtkTable size=3x3 col-spacing=6 row-spacing=2
          GtkLabel text="Iterations :" tooltip="Number of iterations" cell=0..1x0..1
          GtkHScale value=500 range=[1,1000] step=1 page=50 digits=0 width-request=100 tooltip="Number of iterations" cell=1..2x0..1 focus
          GimpSpinButton value=500 range=[1,1000] step=1 page=50 digits=0 text="500" width-request=50 tooltip="Number of iterations" cell=2..3x0..1
        GtkLabel text="Vilo Tool Options"
      GimpFrame label="Image force" pack=start
        GtkVBox spacing=2
          GtkRadioButton label="Gradient vector field" active tooltip="GVF" pack=start
            GtkLabel text="Gradient vector field"
          GtkRadioButton label="E_dge map" inactive tooltip="5x5 matrix on edge map." pack=start
            GtkLabel text="E_dge map"
        GtkLabel text="Image force"
      GimpFrame label="GVF parameters" pack=start
        GtkTable size=5x6 col-spacing=6 row-spacing=2
          GtkLabel text="Iterations :" tooltip="Number of GVF iterations" cell=0..1x0..1
          GtkHScale value=40 range=[10,100] step=5 page=10 digits=0 width-request=100 tooltip="Number of GVF iterations" cell=1..2x0..1
          GimpSpinButton value=40 range=[10,100] step=5 page=10 digits=0 text="40" width-request=50 tooltip="Number of GVF iterations" cell=2..3x0..1
          GtkLabel text="Noise parameter :" tooltip="Higher values in noisy images" cell=0..1x1..2
          GtkHScale value=0.2 range=[0.01,0.3] step=0.01 page=0.1 digits=2 width-request=100 tooltip="Higher values in noisy images" cell=1..2x1..2
          GimpSpinButton value=0.2 range=[0.01,0.3] step=0.01 page=0.1 digits=2 text="0.20" width-request=50 tooltip="Higher values in noisy images" cell=2..3x1..2
        GtkLabel text="GVF parameters"
      GimpFrame label="Forces weights" pack=start
        GtkTable size=5x6 col-spacing=6 row-spacing=2
          GtkLabel text="Tension :" tooltip="Weight of tensile force" cell=0..1x0..1
          GtkHScale value=1 range=[0,2] step=0.01 page=0.1 digits=2 width-request=100 tooltip="Weight of tensile force" cell=1..2x0..1
          GimpSpinButton value=1 range=[0,2] step=0.01 page=0.1 digits=2 text="1.00" width-request=50 tooltip="Weight of tensile force" cell=2..3x0..1
          GtkLabel text="Rigidity :" tooltip="Weight of flexural force" cell=0..1x1..2
          GtkHScale value=0.7 range=[0,2] step=0.01 page=0.1 digits=2 width-request=100 tooltip="Weight of flexural force" cell=1..2x1..2
          GimpSpinButton value=0.7 range=[0,2] step=0.01 page=0.1 digits=2 text="0.70" width-request=50 tooltip="Weight of flexural force" cell=2..3x1..2
          GtkLabel text="Image :" tooltip="Weight of image force" cell=0..1x2..3
          GtkHScale value=2 range=[0,3] step=0.01 page=0.1 digits=2 width-request=100 tooltip="Weight of image force" cell=1..2x2..3
          GimpSpinButton value=2 range=[0,3] step=0.01 page=0.1 digits=2 text="2.00" width-request=50 tooltip="Weight of image force" cell=2..3x2..3
          GtkCheckButton label="_Edge-stopping force" active cell=0..2x3..4
            GtkLabel text="_Edge-stopping force"
          GtkCheckButton label="Iterations force" active cell=0..2x4..5
            GtkLabel text="Iterations force"
        GtkLabel text="Forces weights"
      GimpFrame label="Improvements" pack=start
        GtkTable size=6x3 col-spacing=6 row-spacing=2
          GtkCheckButton label="Optimalized number of iterations" active cell=0..2x0..1
            GtkLabel text="Optimalized number of iterations"
          GtkCheckButton label="_Gaussian blur" inactive cell=0..3x1..2
            GtkLabel text="_Gaussian blur"
          GtkLabel text="Blur radius :" tooltip="Smoothing the image" cell=0..1x2..3 insensitive
          GtkHScale value=5 range=[0,20] step=0.25 page=2 digits=2 width-request=100 tooltip="Smoothing the image" cell=1..2x2..3 insensitive
          GimpSpinButton value=5 range=[0,20] step=0.25 page=2 digits=2 text="5.00" width-request=50 tooltip="Smoothing the image" cell=2..3x2..3 insensitive
          GtkCheckButton label="Export path" inactive cell=0..2x5..6
            GtkLabel text="Export path"
        GtkLabel text="Improvements"
    GtkHButtonBox border=5 pack=end,fill
      GtkButton label="gtk-cancel" pack=end,fill response=-6
        GtkAlignment
          GtkHBox spacing=2
            GtkImage pack=start
            GtkLabel text="_Cancel" pack=end
      GtkButton label="gtk-ok" pack=end,fill response=-5
        GtkAlignment
          GtkHBox spacing=2
            GtkImage pack=start
            GtkLabel text="_OK" pack=end
      GtkButton label="_Help" pack=end,fill
        GtkLabel text="_Help"
)";

}  // namespace

// Stores no record beforehand, so the dialog has to fall back on the defaults; the layout and the
// values in the markers below hold only for that case.
SCENARIO(dialog_shows_every_option_and_ok_stores_the_defaults) {
  const TestImage img = small_image();
  std::vector<std::string> actions = {"probe"};
  // An unset or empty variable means no picture is wanted. The action goes between the probe and
  // Return because the window must still be open.
  if (const char* screenshot = g_getenv("VILO_SCREENSHOT"); screenshot && *screenshot) {
    actions.push_back(std::string("screenshot:") + screenshot);
  }
  actions.push_back("key:Return");
  checks.expect(call_with_dialog(checks, img, actions) == SUCCESS, "OK gives success");
  expect_stored(checks, SETTINGS_DEFAULTS, "after OK on the defaults");

  const std::string snapshot = dialog_snapshot(1);
  // Positions and handler ids may differ from run to run, so they are removed for the layout
  // comparison; the full snapshot is kept for the order checks below.
  const std::string layout = without_geometry(snapshot);
  // The raw string starts on a line of its own.
  if (!checks.expect(layout == DEFAULT_LAYOUT + 1,
                     "the dialog's widgets are laid out as designed")) {
    // The whole layout goes to the log so it can be compared with DEFAULT_LAYOUT, or copied there
    // after an intended change.
    std::printf("--- the dialog showed:\n%s---\n", layout.c_str());
  }

  // The blur radius entry reports its value only once its sensitivity is
  // bound to the blur button, and that binding runs after the button's own
  // value handler; the GVF entries' binding comes after both GVF entries.
  const std::string blur_button = only_line(snapshot, "label=\"_Gaussian blur\"");
  // The space after the 5 keeps the iterations entry, whose value is 500, from matching. This
  // finds the radius entry only while the dialog shows its default value.
  const std::string blur_spin = only_line(snapshot, "GimpSpinButton value=5 ");
  const std::string gvf_button = only_line(snapshot, "label=\"Gradient vector field\"");
  const std::string noise_spin = only_line(snapshot, "GimpSpinButton value=0.2 ");
  const unsigned long blur_value = handler_id(blur_button, "gimp_toggle_button_update");
  // The sensitivity binding is listed under the name "other", the value handler under its GIMP
  // function name.
  const unsigned long blur_binding = handler_id(blur_button, "other");
  const unsigned long radius_value = handler_id(blur_spin, "gimp_double_adjustment_update");
  // Only the first id needs a test against 0: if the binding or the radius handler were missing,
  // its 0 could not be greater than the id before it.
  checks.expect(blur_value != 0 && blur_value < blur_binding && blur_binding < radius_value,
                format("blur button value handler %lu, then its entry binding %lu, then the "
                       "radius value handler %lu",
                       blur_value, blur_binding, radius_value));
  const unsigned long gvf_binding = handler_id(gvf_button, "other");
  const unsigned long noise_value = handler_id(noise_spin, "gimp_double_adjustment_update");
  // A missing noise handler would give 0 and pass the comparison, hence the separate test; a
  // missing binding fails by itself.
  checks.expect(noise_value != 0 && noise_value < gvf_binding,
                format("noise value handler %lu before the GVF entries' binding %lu", noise_value,
                       gvf_binding));
}

// Covers loading and saving together: the record must survive the trip through the widgets, and
// the snapshot must prove that the widgets showed it, not the defaults.
SCENARIO(dialog_ok_without_changes_stores_the_loaded_record_byte_for_byte) {
  const TestImage img = small_image();
  const SnakeSettings record = earlier_record();
  store_record(record);
  checks.expect(call_with_dialog(checks, img, {"probe", "key:Return"}) == SUCCESS,
                "OK gives success");
  expect_stored(checks, record, "after OK without changes");

  // The dialog opened on the stored values: edge map, blur on.
  const std::string snapshot = dialog_snapshot(1);
  // Both radio buttons are checked, since exactly one of the pair may be active.
  expect_toggle(checks, 1, "E_dge map", true);
  expect_toggle(checks, 1, "Gradient vector field", false);
  expect_entry(checks, 1, GVF_ITERATIONS, Sensitivity::insensitive);
  expect_entry(checks, 1, GVF_NOISE, Sensitivity::insensitive);
  expect_toggle(checks, 1, "_Gaussian blur", true);
  expect_entry(checks, 1, BLUR_RADIUS, Sensitivity::sensitive);
  // The stored flag is 2, and any non-zero value has to show as ticked; the same goes for the
  // export path, stored as 3.
  expect_toggle(checks, 1, "_Edge-stopping force", true);
  expect_toggle(checks, 1, "Iterations force", false);
  expect_toggle(checks, 1, "Export path", true);
  // The expected texts follow each entry's number of digits: 7 has none, while 2.5 is shown as
  // 2.50. The GVF values must show even though their entries are insensitive.
  const struct {
    const char* tooltip;
    const char* text;
  } shown[] = {{"Number of iterations", "7"},
               {GVF_ITERATIONS, "15"},
               {GVF_NOISE, "0.15"},
               {"Weight of tensile force", "1.75"},
               {"Weight of flexural force", "0.25"},
               {"Weight of image force", "2.50"},
               {BLUR_RADIUS, "2.25"}};
  for (const auto& entry : shown) {
    const std::string text = spin_text(snapshot, entry.tooltip);
    checks.expect(text == entry.text,
                  format("\"%s\" shows %s, expected %s", entry.tooltip, text.c_str(), entry.text));
  }
}

// The order of the parts matters: the first cancel needs an empty store, and the last-values call
// needs the record that the second cancel must have left alone.
SCENARIO(dialog_cancel_after_changes_stores_nothing_and_last_values_keep_the_earlier_record) {
  const TestImage img = small_image();
  const ImageState before = image_state(img.image);
  // Two settings are changed before Escape, so a dialog that stored changes as they were made
  // would leave a record behind.
  checks.expect(call_with_dialog(checks, img, {"key:alt+g", "key:alt+d", "key:Escape"}) == CANCEL,
                "Escape with nothing stored gives cancel");
  checks.expect(!stored_record().has_value(), "nothing is stored after a cancel");

  const SnakeSettings record = earlier_record();
  // This record has the blur on, the edge map chosen and edge stopping on, so each of the three
  // actions that follow moves one setting away from it.
  store_record(record);
  const int status = call_with_dialog(
      checks, img, {"key:alt+g", GVF_RADIO, "key:alt+e", "probe", "click:label=\"gtk-cancel\""});
  checks.expect(status == CANCEL, format("Cancel gives cancel, got %d", status));
  // Snapshot 1 came with the click; 2 shows the changes that were cancelled.
  expect_toggle(checks, 2, "_Gaussian blur", false);
  expect_toggle(checks, 2, "Gradient vector field", true);
  expect_toggle(checks, 2, "_Edge-stopping force", false);
  expect_stored(checks, record, "after changes and Cancel");
  // Taken before the last-values call, which does run on the image and could change its state.
  const ImageState after = image_state(img.image);
  checks.expect(after == before, "nothing ran on the image: " + describe(after));

  // This run mode takes the stored record without asking, so no user is started. The run must not
  // rewrite the record either.
  checks.expect(call_procedure(ADVANCED, GIMP_RUN_WITH_LAST_VALS, img.image, img.layer) == SUCCESS,
                "a last-values call runs");
  expect_stored(checks, record, "after the last-values call");
}

SCENARIO(dialog_closed_by_the_window_manager_is_a_cancel) {
  const TestImage img = small_image();
  const SnakeSettings record = earlier_record();
  store_record(record);
  // The record has the blur on, so Alt+G unticks it and leaves a change pending when the window is
  // closed.
  const int status = call_with_dialog(checks, img, {"key:alt+g", "probe", "close"});
  checks.expect(status == CANCEL, format("closing the window gives cancel, got %d", status));
  expect_toggle(checks, 1, "_Gaussian blur", false);
  expect_stored(checks, record, "after a change and closing the window");
}

SCENARIO(dialog_gaussian_blur_switches_the_radius_entry) {
  const TestImage img = small_image();
  store_record(SETTINGS_DEFAULTS);  // blur off
  // Three key presses between four probes give off, on, off, on, so the binding is exercised in
  // both directions and more than once.
  int status = call_with_dialog(
      checks, img,
      {"probe", "key:alt+g", "probe", "key:alt+g", "probe", "key:alt+g", "probe", "key:Return"});
  checks.expect(status == SUCCESS, "OK gives success");
  for (int snapshot = 1; snapshot <= 4; ++snapshot) {
    // Snapshots 1 and 3 are taken with the blur off, 2 and 4 with it on.
    const bool on = snapshot % 2 == 0;
    expect_toggle(checks, snapshot, "_Gaussian blur", on);
    expect_entry(checks, snapshot, BLUR_RADIUS,
                 on ? Sensitivity::sensitive : Sensitivity::insensitive);
    // Switching the entry off must not reset or blank its number.
    checks.expect(spin_text(dialog_snapshot(snapshot), BLUR_RADIUS) == "5.00",
                  format("snapshot %d: the radius keeps its value", snapshot));
  }
  SnakeSettings expected = SETTINGS_DEFAULTS;
  // Three presses from off end at on; every other field must still hold its default.
  expected.gaussian_blur = 1;
  expect_stored(checks, expected, "after ticking the blur");

  // Nothing is seeded here: the dialog opens on the record the first call just stored, with the
  // blur on, so one press turns it off. The click on OK takes a third snapshot, which is not read.
  status = call_with_dialog(checks, img, {"probe", "key:alt+g", "probe", OK_BUTTON});
  checks.expect(status == SUCCESS, "OK gives success");
  expect_entry(checks, 1, BLUR_RADIUS, Sensitivity::sensitive);
  expect_entry(checks, 2, BLUR_RADIUS, Sensitivity::insensitive);
  expected.gaussian_blur = 0;
  expect_stored(checks, expected, "after unticking the blur");
}

SCENARIO(dialog_image_force_radio_switches_the_gvf_entries) {
  const TestImage img = small_image();
  store_record(SETTINGS_DEFAULTS);  // gradient vector field
  // Snapshot 3 is the one the click takes before clicking.
  int status = call_with_dialog(
      checks, img,
      {"probe", "key:alt+d", "probe", GVF_RADIO, "probe", "key:alt+d", "probe", "key:Return"});
  checks.expect(status == SUCCESS, "OK gives success");
  // The probes are numbers 1, 2, 4 and 5. The second Alt+D returns to the edge map, so the run
  // ends with gvf false.
  const struct {
    int snapshot;
    bool gvf;
  } states[] = {{1, true}, {2, false}, {4, true}, {5, false}};
  // The buttons must show opposite states, and both GVF entries must follow the first one.
  for (const auto& state : states) {
    expect_toggle(checks, state.snapshot, "Gradient vector field", state.gvf);
    expect_toggle(checks, state.snapshot, "E_dge map", !state.gvf);
    const Sensitivity expected = state.gvf ? Sensitivity::sensitive : Sensitivity::insensitive;
    expect_entry(checks, state.snapshot, GVF_ITERATIONS, expected);
    expect_entry(checks, state.snapshot, GVF_NOISE, expected);
  }
  SnakeSettings expected = SETTINGS_DEFAULTS;
  // Only the choice changes: the GVF values behind the insensitive entries are stored as they
  // were.
  expected.image_force = 0;
  expect_stored(checks, expected, "after choosing the edge map");

  // Opens on the edge map stored above. The click takes snapshot 2 before it acts, so the state
  // after it is in snapshot 3.
  status = call_with_dialog(checks, img, {"probe", GVF_RADIO, "probe", "key:Return"});
  checks.expect(status == SUCCESS, "OK gives success");
  expect_entry(checks, 1, GVF_ITERATIONS, Sensitivity::insensitive);
  expect_entry(checks, 1, GVF_NOISE, Sensitivity::insensitive);
  expect_entry(checks, 3, GVF_ITERATIONS, Sensitivity::sensitive);
  expect_entry(checks, 3, GVF_NOISE, Sensitivity::sensitive);
  // Back at 1, the record equals the defaults again.
  expected.image_force = 1;
  expect_stored(checks, expected, "after choosing the gradient vector field");
}

SCENARIO(dialog_entries_keep_typed_values_within_their_ranges) {
  const TestImage img = small_image();
  store_record(SETTINGS_DEFAULTS);
  // Builds the four steps for one entry: click into the spin button, select its text, type over
  // it, and press Tab. Without the selection the digits would be added to the old number; leaving
  // the entry makes GTK take over the typed text and limit it to the range.
  auto type_into = [](const char* tooltip, const char* text) {
    return std::vector<std::string>{
        std::string("click:GimpSpinButton .*tooltip=\"") + tooltip + "\"", "key:ctrl+a",
        std::string("type:") + text, "key:Tab"};
  };
  std::vector<std::string> actions;
  // One value above the range for a whole-number entry, two above for decimal ones, and one below
  // a lower limit of 0.
  for (const auto& typed :
       {type_into("Number of iterations", "5000"), type_into(GVF_NOISE, "0.5"),
        type_into("Weight of image force", "9"), type_into("Weight of tensile force", "-1")}) {
    actions.insert(actions.end(), typed.begin(), typed.end());
  }
  actions.push_back(OK_BUTTON);
  checks.expect(call_with_dialog(checks, img, actions) == SUCCESS, "OK gives success");
  SnakeSettings expected = SETTINGS_DEFAULTS;
  // Each result is the nearest limit shown in the layout: 5000 becomes 1000 in [1,1000], 0.5
  // becomes 0.3 in [0.01,0.3], 9 becomes 3 in [0,3] and -1 becomes 0 in [0,2].
  expected.iterations = 1000;
  expected.gvf_noise = 0.3;
  expected.image_weight = 3.0;
  expected.tension = 0.0;
  expect_stored(checks, expected, "after typing values beyond the ranges");
}

// A desktop that asks for the alternative button order gets Cancel left of
// OK; by default OK comes first, Cancel at the far right.
SCENARIO(dialog_follows_the_desktop_alternative_button_order) {
  const TestImage img = small_image();
  // Both values are set explicitly, so the default case does not depend on what the test desktop
  // is configured to ask for.
  for (const bool alternative : {false, true}) {
    const std::vector<std::string> settings = {std::string("gtk-alternative-button-order=") +
                                               (alternative ? "1" : "0")};
    checks.expect(call_with_dialog(checks, img, {"probe", "key:Escape"}, settings) == CANCEL,
                  "Escape gives cancel");
    // Numbering starts again with each dialog, so 1 is this pass's own probe.
    const std::string snapshot = dialog_snapshot(1);
    // The full snapshot is used because without_geometry would remove the positions compared here.
    const int ok = left_edge(only_line(snapshot, "label=\"gtk-ok\""));
    const int cancel = left_edge(only_line(snapshot, "label=\"gtk-cancel\""));
    // A button that is missing or matched twice has an edge of -1; without the tests against 0 it
    // would count as the leftmost one and could pass.
    checks.expect(ok >= 0 && cancel >= 0 && (alternative ? cancel < ok : ok < cancel),
                  format("%s order: OK at x %d, Cancel at x %d",
                         alternative ? "alternative" : "default", ok, cancel));
  }
}

// The object select dialog with its live preview, used by a person at the
// mouse and keyboard of a private X server (answer_dialog.sh plays them):
// the contour moves in the preview, changes start it again, painted hints
// change the result where they were painted, OK applies what the preview
// showed and Cancel or closing the window changes nothing. The dialog logs
// its draw times and its runs (VILO_PREVIEW_TIMING, set by the runner);
// the figures land in the test log and are not judged.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "../driver/dialog_user.h"
#include "../driver/host.h"
#include "../driver/object_host.h"
#include "../driver/scenario.h"

namespace {

constexpr int SUCCESS = GIMP_PDB_SUCCESS;
constexpr int CANCEL = GIMP_PDB_CANCEL;
constexpr const char* SAMPLES = "/usr/lib/python3/dist-packages/skimage/data/";

// Widgets by what a snapshot says of them.
const std::string PREVIEW = "GtkDrawingArea";
const std::string SETTLED = "wait:GtkLabel text=\"Settled in";
const std::string OK_BUTTON = "click:label=\"gtk-ok\"";
const std::string CANCEL_BUTTON = "click:label=\"gtk-cancel\"";
const std::string SMOOTHNESS_ENTRY = "click:GimpSpinButton .*tooltip=\"Higher: a smoother";
const std::string APPLIED_AS_SHOWN = "vilo preview: OK applies the settled preview outline";

std::string probe_file(const char* name) {
  const char* dir = g_getenv("VILO_PROBE_DIR");
  return std::string(dir ? dir : ".") + "/" + name;
}

// Calls the object procedure interactively while the user performs the
// actions on its dialog.
ObjectCall call_with_dialog(Checks& checks, const TestImage& img,
                            const std::vector<std::string>& actions) {
  g_setenv("VILO_DIALOG_TITLE", "Vilo Object Select", TRUE);
  DialogUser user = start_dialog_user(actions);
  const ObjectCall call = call_object(GIMP_RUN_INTERACTIVE, img.image, img.layer, {}, 3);
  checks.expect(finish_dialog_user(user), "the user performed every action on the dialog");
  return call;
}

// One of scikit-image's sample photographs, scaled to the size asked for.
TestImage sample_photo(const char* name, int width, int height) {
  const std::string path = std::string(SAMPLES) + name;
  TestImage img;
  img.image = gimp_file_load(GIMP_RUN_NONINTERACTIVE, path.c_str(), path.c_str());
  if (img.image < 0) return img;
  if (gimp_image_width(img.image) != width || gimp_image_height(img.image) != height) {
    gimp_image_scale(img.image, width, height);
  }
  img.layer = gimp_image_get_active_layer(img.image);
  return img;
}

// A loose ellipse around the cup and saucer of the coffee photo.
void select_around_cup(const TestImage& img) {
  const double w = gimp_image_width(img.image), h = gimp_image_height(img.image);
  gimp_image_select_ellipse(img.image, GIMP_CHANNEL_OP_REPLACE, 0.07 * w, -0.04 * h, 0.88 * w,
                            1.06 * h);
}

// A dark disc on a light ground, 320 x 240, shown at 100% in the preview.
constexpr int DISC_W = 320, DISC_H = 240;
constexpr double DISC_X = 160, DISC_Y = 120, DISC_R = 70;
TestImage disc_image() {
  const TestImage img =
      make_image(DISC_W, DISC_H, GIMP_RGB, GIMP_RGB_IMAGE, [](int x, int y, guchar* p) {
        const double dx = x + 0.5 - DISC_X, dy = y + 0.5 - DISC_Y;
        p[0] = p[1] = p[2] = dx * dx + dy * dy <= DISC_R * DISC_R ? 50 : 210;
      });
  gimp_image_select_ellipse(img.image, GIMP_CHANNEL_OP_REPLACE, DISC_X - DISC_R - 25,
                            DISC_Y - DISC_R - 25, 2 * DISC_R + 50, 2 * DISC_R + 50);
  return img;
}

// A stroke between two points of the disc image, as fractions of the view;
// "hold" leaves the button pressed at its end.
std::string stroke(const char* button, double x0, double y0, double x1, double y1,
                   const char* action = "stroke") {
  return format("%s:%s:%s:%.4f,%.4f,%.4f,%.4f", action, button, PREVIEW.c_str(), x0 / DISC_W,
                y0 / DISC_H, x1 / DISC_W, y1 / DISC_H);
}

std::string file_bytes(const std::string& path) {
  gchar* text = nullptr;
  gsize size = 0;
  if (!g_file_get_contents(path.c_str(), &text, &size, nullptr)) return "";
  std::string bytes(text, size);
  g_free(text);
  return bytes;
}

// The selection after a plain, non-interactive run from `start`.
std::vector<guchar> plain_run_selection(Checks& checks, const TestImage& img, gint32 start,
                                        const ObjectArguments& arguments = {}) {
  gimp_image_select_item(img.image, GIMP_CHANNEL_OP_REPLACE, start);
  const ObjectCall call = call_object(GIMP_RUN_NONINTERACTIVE, img.image, img.layer, arguments);
  checks.expect(call.status == SUCCESS, "the plain run succeeds: " + call.message);
  return selection_bytes(img.image);
}

void expect_same_selection(Checks& checks, const std::vector<guchar>& a,
                           const std::vector<guchar>& b, const std::string& what) {
  long differ = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) differ += a[i] != b[i];
  checks.expect(a.size() == b.size() && differ == 0,
                format("%s: %ld pixels of the selections differ", what.c_str(), differ));
}

// The object procedure's stored record, as bytes.
std::optional<std::vector<uint8_t>> stored_object_record() {
  const gint size = gimp_procedural_db_get_data_size(OBJECT_DATA_KEY);
  if (size <= 0) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  gimp_procedural_db_get_data(OBJECT_DATA_KEY, bytes.data());
  return bytes;
}

std::vector<uint8_t> bytes_of(const ObjectSettings& settings) {
  std::vector<uint8_t> bytes(sizeof settings);
  std::memcpy(bytes.data(), &settings, sizeof settings);
  return bytes;
}

guchar selected_at(const std::vector<guchar>& mask, int width, int x, int y) {
  return mask[static_cast<size_t>(y) * width + x];
}

}  // namespace

SCENARIO(dialog_object_preview_moves_the_contour_and_ok_applies_it) {
  // About a megapixel.
  const TestImage img = sample_photo("coffee.png", 1224, 816);
  if (!checks.expect(img.layer >= 0, "the coffee photo loads")) return;
  select_around_cup(img);
  const gint32 start = gimp_selection_save(img.image);
  // The most careful settings, so the outline moves for a while.
  ObjectSettings careful = OBJECT_DEFAULTS;
  careful.effort = 1;
  store_object_record(&careful, sizeof careful);
  // Pictures of the preview as it opens, three while the outline moves (the
  // contour moves or its ants march) and once it settled.
  std::vector<std::string> pictures, actions;
  for (const char* name : {"opened", "moving-1", "moving-2", "moving-3", "settled"}) {
    pictures.push_back(probe_file(name) + ".ppm");
  }
  // The run settles within about a second here: pictures a tenth of a
  // second apart catch it on its way, whatever its status line says then.
  actions.push_back("shot:" + PREVIEW + ":" + pictures[0]);
  for (int i = 1; i <= 3; ++i) {
    actions.push_back("sleep:0.1");
    actions.push_back("shot:" + PREVIEW + ":" + pictures[i]);
  }
  actions.push_back(SETTLED);
  actions.push_back("shot:" + PREVIEW + ":" + pictures[4]);
  actions.push_back(OK_BUTTON);
  const ObjectCall call = call_with_dialog(checks, img, actions);
  checks.expect(call.status == SUCCESS, "OK gives success: " + call.message);
  std::vector<std::string> seen;
  for (const std::string& picture : pictures) {
    const std::string bytes = file_bytes(picture);
    checks.expect(!bytes.empty(), "a picture " + picture);
    if (std::find(seen.begin(), seen.end(), bytes) == seen.end()) seen.push_back(bytes);
  }
  // Opening, at least one moving picture and the settled one.
  checks.expect(seen.size() >= 3,
                format("%zu different pictures of the preview in 5", seen.size()));
  checks.expect(file_bytes(pictures[0]) != file_bytes(pictures[4]),
                "the settled preview differs from the opening one");
  expect_log_line(APPLIED_AS_SHOWN);
  expect_log_line("vilo preview: first drawing");

  // The preview's run was the full run: a plain run from the same start with
  // the same settings gives the very same selection.
  const std::vector<guchar> applied = selection_bytes(img.image);
  ObjectArguments same;
  same.effort = careful.effort;
  expect_same_selection(checks, applied, plain_run_selection(checks, img, start, same),
                        "OK against a plain run with the same settings");
  checks.expect(stored_object_record() == bytes_of(careful), "OK stored the settings it used");
}

SCENARIO(dialog_object_setting_change_starts_the_preview_again) {
  const TestImage img = sample_photo("coffee.png", 600, 400);
  if (!checks.expect(img.layer >= 0, "the coffee photo loads")) return;
  select_around_cup(img);
  const std::vector<guchar> before = selection_bytes(img.image);
  const ObjectCall call = call_with_dialog(checks, img,
                                           {SETTLED, SMOOTHNESS_ENTRY, "key:ctrl+a", "type:0.9",
                                            "key:Tab", "probe", SETTLED, CANCEL_BUTTON});
  checks.expect(call.status == CANCEL, format("Cancel gives cancel, got %d", call.status));
  // The snapshot right after the change; the click took one before it.
  const int count = dialog_snapshot_count();
  int changed = 0;
  for (int n = 1; n <= count && changed == 0; ++n) {
    if (dialog_snapshot(n).find("text=\"0.90\"") != std::string::npos) changed = n;
  }
  checks.expect(changed > 0 && dialog_snapshot(changed).find("text=\"Starting again after the "
                                                             "change...\"") != std::string::npos,
                format("snapshot %d, the first showing 0.90, says the run starts again", changed));
  checks.expect(dialog_snapshot(count - 1).find("text=\"Settled in") != std::string::npos,
                "the new run settled before Cancel");
  expect_log_line("vilo preview: run 2 started");
  expect_log_line("vilo preview: run 2: Settled in");
  expect_same_selection(checks, selection_bytes(img.image), before, "Cancel keeps the start");
  checks.expect(!stored_object_record(), "Cancel stores nothing");
}

SCENARIO(dialog_object_hint_strokes_change_the_result_where_painted) {
  const TestImage img = disc_image();
  const gint32 start = gimp_selection_save(img.image);
  // Sure background across the disc (right button) and down it (Ctrl with
  // the left); sure object on the ground left of it, inside the start.
  const ObjectCall call = call_with_dialog(
      checks, img,
      {SETTLED, stroke("3", 100, 120, 220, 120), stroke("ctrl+1", 160, 60, 160, 180),
       stroke("1", 62, 100, 62, 140), SETTLED, OK_BUTTON});
  checks.expect(call.status == SUCCESS, "OK gives success: " + call.message);
  expect_log_line(APPLIED_AS_SHOWN);
  const std::vector<guchar> hinted = selection_bytes(img.image);
  const std::vector<guchar> plain = plain_run_selection(checks, img, start);
  const struct {
    int line;
    int x, y;
    bool selected_with_hints, selected_without;
  } points[] = {
      {__LINE__, 130, 120, false, true},  // on the right-button stroke, inside the disc
      {__LINE__, 160, 80, false, true},   // on the Ctrl stroke, inside the disc
      {__LINE__, 62, 120, true, false},   // on the object stroke, on the ground
      {__LINE__, 280, 30, false, false},  // ground away from every stroke
  };
  for (const auto& p : points) {
    const bool with = selected_at(hinted, DISC_W, p.x, p.y) >= 128;
    const bool without = selected_at(plain, DISC_W, p.x, p.y) >= 128;
    checks.expect(with == p.selected_with_hints && without == p.selected_without,
                  format("line %d: (%d, %d) selected with hints %d, without %d", p.line, p.x, p.y,
                         with, without));
  }

  // Hints cleared before OK leave the plain run's result.
  gimp_image_select_item(img.image, GIMP_CHANNEL_OP_REPLACE, start);
  const ObjectCall cleared = call_with_dialog(
      checks, img,
      {stroke("3", 100, 120, 220, 120), "click:label=\"Clear h_ints\"", SETTLED, OK_BUTTON});
  checks.expect(cleared.status == SUCCESS, "OK after clearing gives success: " + cleared.message);
  expect_same_selection(checks, selection_bytes(img.image), plain,
                        "OK after Clear hints against a plain run");
}

SCENARIO(dialog_object_ok_during_a_stroke_counts_what_it_painted) {
  // OK from the keyboard with the button still held: the view tints the
  // stroke painted so far, so the result follows it too.
  const TestImage img = disc_image();
  const ObjectCall call = call_with_dialog(
      checks, img, {SETTLED, stroke("3", 100, 120, 220, 120, "hold"), "key:alt+o", "release:3"});
  checks.expect(call.status == SUCCESS, "OK gives success: " + call.message);
  const std::vector<guchar> mask = selection_bytes(img.image);
  checks.expect(
      selected_at(mask, DISC_W, 130, 120) < 128 && selected_at(mask, DISC_W, 160, 60) >= 128,
      "the background stroke across the disc took its part out");
}

SCENARIO(dialog_object_cancel_and_closing_change_nothing) {
  const TestImage img = disc_image();
  ObjectSettings record = OBJECT_DEFAULTS;
  record.smoothness = 0.25;
  record.reach = 12;
  record.keep_path = 1;
  store_object_record(&record, sizeof record);
  const std::vector<guchar> selection = selection_bytes(img.image);
  const ImageState state = image_state(img.image);
  const struct {
    int line;
    std::vector<std::string> actions;
  } cases[] = {
      // Changed, painted and settled, then Cancel.
      {__LINE__,
       {SMOOTHNESS_ENTRY, "key:ctrl+a", "type:0.8", "key:Tab", stroke("3", 100, 120, 220, 120),
        SETTLED, CANCEL_BUTTON}},
      // Closed by the window manager while the run goes on.
      {__LINE__, {stroke("1", 62, 100, 62, 140), "close"}},
      // Escape at once.
      {__LINE__, {"key:Escape"}},
  };
  for (const auto& c : cases) {
    const ObjectCall call = call_with_dialog(checks, img, c.actions);
    checks.expect(call.status == CANCEL, format("line %d: cancel, got %d", c.line, call.status));
    expect_same_selection(checks, selection_bytes(img.image), selection,
                          format("line %d: the selection", c.line));
    checks.expect(image_state(img.image) == state,
                  format("line %d: no path or layer added: %s", c.line,
                         describe(image_state(img.image)).c_str()));
    checks.expect(stored_object_record() == bytes_of(record),
                  format("line %d: the stored record is kept byte for byte", c.line));
  }
}

SCENARIO(dialog_object_preview_of_a_12_megapixel_photo) {
  const TestImage img = sample_photo("coffee.png", 4240, 2826);
  if (!checks.expect(img.layer >= 0, "the coffee photo loads")) return;
  select_around_cup(img);
  // Zoomed in three steps from the fit (12%: 12.5, 25, 50%) and back.
  const std::string zoom_in = "click:tooltip=\"Zoom in\"";
  const ObjectCall call =
      call_with_dialog(checks, img,
                       {SETTLED, zoom_in, zoom_in, zoom_in, "probe",
                        "click:tooltip=\"Show the whole image\"", "probe", OK_BUTTON});
  checks.expect(call.status == SUCCESS, "OK gives success: " + call.message);
  const int count = dialog_snapshot_count();
  checks.expect(dialog_snapshot(count - 2).find("GtkLabel text=\"50%\"") != std::string::npos,
                "three steps in show 50%");
  checks.expect(dialog_snapshot(count).find("GtkLabel text=\"12%\"") != std::string::npos,
                "the whole image shows at 12%");
  expect_log_line("vilo preview: 4240x2826:");
  expect_log_line(APPLIED_AS_SHOWN);
  checks.expect(!gimp_selection_is_empty(img.image), "the cup is selected");
}

// Leaves a picture of the dialog on a photograph, with a painted hint, for
// the documentation (scripts/update-dialog-screenshot.sh copies it).
SCENARIO(dialog_object_on_a_photograph) {
  const TestImage img = sample_photo("coffee.png", 600, 400);
  if (!checks.expect(img.layer >= 0, "the coffee photo loads")) return;
  select_around_cup(img);
  // Sure object over the crema and the spoon, which look unlike the cup.
  std::vector<std::string> actions = {SETTLED, "stroke:1:" + PREVIEW + ":0.40,0.30,0.56,0.30",
                                      "stroke:1:" + PREVIEW + ":0.57,0.70,0.64,0.74", SETTLED};
  if (const char* screenshot = g_getenv("VILO_SCREENSHOT"); screenshot && *screenshot) {
    gchar* dir = g_path_get_dirname(screenshot);
    actions.push_back(std::string("screenshot:") + dir + "/object-dialog.png");
    g_free(dir);
  }
  actions.push_back(OK_BUTTON);
  const ObjectCall call = call_with_dialog(checks, img, actions);
  checks.expect(call.status == SUCCESS, "OK gives success: " + call.message);
}

SCENARIO(dialog_object_zoom_to_full_size_on_a_very_wide_layer) {
  // Wider than a cairo image surface can be: at 100% the preview's copy is
  // the full drawable.
  const TestImage img = make_image(33000, 40, GIMP_RGB, GIMP_RGB_IMAGE, [](int x, int, guchar* p) {
    p[0] = p[1] = p[2] = x > 16000 && x < 16040 ? 40 : 220;
  });
  gimp_image_select_rectangle(img.image, GIMP_CHANNEL_OP_REPLACE, 15900, 2, 240, 36);
  const std::string zoom_in = "click:tooltip=\"Zoom in\"";
  std::vector<std::string> actions;
  for (int k = 0; k < 8; ++k) actions.push_back(zoom_in);
  actions.push_back("sleep:1");
  actions.push_back(CANCEL_BUTTON);
  const ObjectCall call = call_with_dialog(checks, img, actions);
  checks.expect(call.status == CANCEL, format("zoomed to 100%% and cancelled: status %d \"%s\"",
                                              call.status, call.message.c_str()));
}

// Memory runs out in the timeout that polls the preview's run, where the
// first moving contour is copied into the view (the fault-injected build
// fails there): the dialog stays up and says so, and OK computes afresh
// and applies what a plain run selects.
SCENARIO(fault_dialog_contour) {
  const TestImage img = disc_image();
  const gint32 start = gimp_selection_save(img.image);
  const ObjectCall call = call_with_dialog(
      checks, img, {"wait:GtkLabel text=\"Not enough memory for the preview", OK_BUTTON});
  checks.expect(call.status == SUCCESS, "OK gives success: " + call.message);
  expect_log_line("vilo preview: OK runs again with the changed settings");
  const std::vector<guchar> applied = selection_bytes(img.image);
  expect_same_selection(checks, applied, plain_run_selection(checks, img, start),
                        "OK after the preview ran out of memory against a plain run");
}

SCENARIO(dialog_object_in_a_linear_image_starts_from_the_selection_from_half) {
  // A dark box on a light ground; the start's left half fully selected, its
  // right half at a level just below or at the half, as a feathered or
  // painted selection leaves it. The record keeps the object within the
  // start, so the right half of the box is found exactly when its level
  // counts as selected.
  ObjectSettings within_start = OBJECT_DEFAULTS;
  within_start.reach = 0;
  store_object_record(&within_start, sizeof within_start);
  const struct {
    int line;
    GimpPrecision precision;
    float level;
  } cases[] = {
      {__LINE__, GIMP_PRECISION_U16_LINEAR, 0.49f},
      {__LINE__, GIMP_PRECISION_FLOAT_LINEAR, 0.50f},
  };
  for (const auto& c : cases) {
    TestImage img;
    img.image = gimp_image_new_with_precision(200, 120, GIMP_RGB, c.precision);
    img.layer =
        gimp_layer_new(img.image, "Box", 200, 120, GIMP_RGB_IMAGE, 100, GIMP_LAYER_MODE_NORMAL);
    gimp_image_insert_layer(img.image, img.layer, 0, 0);
    auto in_box = [](int x, int y) { return x >= 40 && x < 160 && y >= 30 && y < 90; };
    write_float_levels(img.layer, "Y' float",
                       [&](int x, int y) { return in_box(x, y) ? 40 / 255.0f : 215 / 255.0f; });
    write_float_levels(gimp_image_get_selection(img.image), "Y float", [&](int x, int y) {
      if (y < 16 || y >= 104 || x < 24 || x >= 176) return 0.0f;
      return x < 100 ? 1.0f : c.level;
    });
    const ObjectCall call = call_with_dialog(checks, img, {SETTLED, OK_BUTTON});
    checks.expect(call.status == SUCCESS,
                  format("line %d: OK gives success: %s", c.line, call.message.c_str()));
    const std::vector<guchar> mask = selection_bytes(img.image);
    const bool left = selected_at(mask, 200, 70, 60) >= 128;
    const bool right = selected_at(mask, 200, 130, 60) >= 128;
    const bool right_expected = c.level >= 0.5f;
    checks.expect(left && right == right_expected,
                  format("line %d: the box's left half selected (%d), its right half under the "
                         "level %.2f %s (%d)",
                         c.line, left, c.level, right_expected ? "too" : "not", right));
    gimp_image_delete(img.image);
  }
}

namespace {

// A 4000 x 3000 photo-like layer (gradients and grain) with twelve small dark
// coins in a row along the top and a large blue disc below; the start is a
// 40 px box around each coin and a box around the disc. On a working copy
// that coarse a coin is a working pixel or two: the coins are found by their
// parts' own full-size runs, which the preview must show too.
constexpr int COINS_W = 4000, COINS_H = 3000, COIN_R = 11, COIN_COUNT = 12;
constexpr int DISC2_X = 2000, DISC2_Y = 1900, DISC2_R = 450;
int coin_x(int i) { return 300 + i * 300; }
int coin_y(int i) { return 300 + (i % 3) * 200; }

TestImage coins_image() {
  const TestImage img =
      make_image(COINS_W, COINS_H, GIMP_RGB, GIMP_RGB_IMAGE, [](int x, int y, guchar* p) {
        const unsigned hash =
            (static_cast<unsigned>(x) * 73856093u) ^ (static_cast<unsigned>(y) * 19349663u);
        const int grain = static_cast<int>((hash * 2654435761u) >> 28) - 8;  // -8..7
        int r = 150 + static_cast<int>(30 * std::sin(x / 700.0)), g = 140, b = 120;
        for (int i = 0; i < COIN_COUNT; ++i) {
          const int dx = x - coin_x(i), dy = y - coin_y(i);
          if (dx * dx + dy * dy < COIN_R * COIN_R) r = 50, g = 45, b = 40;
        }
        const int dx = x - DISC2_X, dy = y - DISC2_Y;
        if (dx * dx + dy * dy < DISC2_R * DISC2_R) r = 70, g = 90, b = 160;
        p[0] = static_cast<guchar>(std::clamp(r + grain, 0, 255));
        p[1] = static_cast<guchar>(std::clamp(g + grain, 0, 255));
        p[2] = static_cast<guchar>(std::clamp(b + grain, 0, 255));
      });
  gimp_selection_none(img.image);
  for (int i = 0; i < COIN_COUNT; ++i)
    gimp_image_select_rectangle(img.image, GIMP_CHANNEL_OP_ADD, coin_x(i) - 20, coin_y(i) - 20, 40,
                                40);
  const int half = DISC2_R + 80;
  gimp_image_select_rectangle(img.image, GIMP_CHANNEL_OP_ADD, DISC2_X - half, DISC2_Y - half,
                              2 * half, 2 * half);
  return img;
}

// Each coin selected at its centre and not at its box's corner.
void expect_each_coin(Checks& checks, const std::vector<guchar>& mask, const std::string& what) {
  int found = 0;
  for (int i = 0; i < COIN_COUNT; ++i)
    found += selected_at(mask, COINS_W, coin_x(i), coin_y(i)) >= 128 &&
             selected_at(mask, COINS_W, coin_x(i) - 18, coin_y(i) - 18) < 128;
  checks.expect(found == COIN_COUNT, format("%s: %d of %d coins selected as themselves",
                                            what.c_str(), found, COIN_COUNT));
}

}  // namespace

// A setting changed soon after the dialog opens (during the first run or
// just after it) starts the preview again; what settles is what OK applies
// and what a plain run with that setting selects, every coin in it: the
// parts' own full-size runs are part of the preview's run too.
SCENARIO(dialog_object_many_small_parts_on_a_large_layer) {
  const TestImage img = coins_image();
  const gint32 start = gimp_selection_save(img.image);
  const ObjectCall call = call_with_dialog(checks, img,
                                           {"sleep:0.3", SMOOTHNESS_ENTRY, "key:ctrl+a", "type:0.6",
                                            "key:Tab", SETTLED, "probe", OK_BUTTON});
  checks.expect(call.status == SUCCESS, "OK gives success: " + call.message);
  expect_log_line("vilo preview: run 2: Settled in");
  expect_log_line(APPLIED_AS_SHOWN);
  const std::vector<guchar> applied = selection_bytes(img.image);
  expect_each_coin(checks, applied, "OK");
  ObjectArguments same;
  same.smoothness = 0.6;
  expect_same_selection(checks, applied, plain_run_selection(checks, img, start, same),
                        "OK against a plain run with the same settings");
}

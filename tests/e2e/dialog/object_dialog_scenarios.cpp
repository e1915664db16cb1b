// The object select dialog with its live preview, used by a person at the
// mouse and keyboard of a private X server (answer_dialog.sh plays them):
// the contour moves in the preview, changes start it again, painted hints
// change the result where they were painted, OK applies what the preview
// showed and Cancel or closing the window changes nothing. The dialog logs
// its draw times and its runs (VILO_PREVIEW_TIMING, set by the runner);
// the figures land in the test log and are not judged.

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
  g_setenv("VILO_DIALOG_TITLE", "^Vilo Object Select$", TRUE);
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
  gimp_image_select_ellipse(img.image, GIMP_CHANNEL_OP_REPLACE, 0.17 * w, 0.09 * h, 0.66 * w,
                            0.76 * h);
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

// A stroke between two points of the disc image, as fractions of the view.
std::string stroke(const char* button, double x0, double y0, double x1, double y1) {
  return format("stroke:%s:%s:%.4f,%.4f,%.4f,%.4f", button, PREVIEW.c_str(), x0 / DISC_W,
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

// The status line of snapshot `number`.
std::string status_in(int number) {
  const std::string line = widget_line(dialog_snapshot(number), "GtkLabel text=\"");
  return line;
}

bool some_snapshot_has(int from, int to, const std::string& text) {
  for (int n = from; n <= to; ++n) {
    if (dialog_snapshot(n).find(text) != std::string::npos) return true;
  }
  return false;
}

// The selection after a plain, non-interactive run from `start` with the
// stored settings' defaults.
std::vector<guchar> plain_run_selection(Checks& checks, const TestImage& img, gint32 start) {
  gimp_image_select_item(img.image, GIMP_CHANNEL_OP_REPLACE, start);
  const ObjectCall call = call_object(GIMP_RUN_NONINTERACTIVE, img.image, img.layer);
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
  const std::string opened = probe_file("opened.ppm"), moving = probe_file("moving.ppm"),
                    settled = probe_file("settled.ppm");
  const ObjectCall call = call_with_dialog(
      checks, img,
      {"shot:" + PREVIEW + ":" + opened, "wait:GtkLabel text=\"Moving the outline",
       "shot:" + PREVIEW + ":" + moving, SETTLED, "shot:" + PREVIEW + ":" + settled, OK_BUTTON});
  checks.expect(call.status == SUCCESS, "OK gives success: " + call.message);
  const std::string a = file_bytes(opened), b = file_bytes(moving), c = file_bytes(settled);
  checks.expect(!a.empty() && !b.empty() && !c.empty(), "three pictures of the preview");
  checks.expect(a != b, "the preview changed from opening to the moving contour");
  checks.expect(b != c, "the preview changed from the moving contour to the settled one");
  expect_log_line(APPLIED_AS_SHOWN);
  expect_log_line("vilo preview: first drawing");

  // The preview's run was the full run: a plain run from the same start with
  // the same settings gives the very same selection.
  const std::vector<guchar> applied = selection_bytes(img.image);
  expect_same_selection(checks, applied, plain_run_selection(checks, img, start),
                        "OK against a plain run with the same settings");
  checks.expect(stored_object_record() == bytes_of(OBJECT_DEFAULTS),
                "OK stored the settings it used (the defaults)");
}

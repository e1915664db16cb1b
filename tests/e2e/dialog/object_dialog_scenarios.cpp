// The object procedure's dialog with its live preview, answered by a user at
// the keyboard and mouse of a private X server (see answer_dialog.sh). The
// preview's timing figures go to the log ("object preview: ..." lines).

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/dialog_user.h"
#include "../driver/host.h"
#include "../driver/object_host.h"
#include "../driver/scenario.h"

namespace {

const std::string PREVIEW = "GtkDrawingArea.*tooltip=\"Paint hints";
const std::string SMOOTHNESS_SPIN = "SpinButton.*tooltip=\"Higher: a smoother outline";

struct Disc {
  double cx, cy, r;
  bool contains(double x, double y) const {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
  }
};

TestImage discs_image(int width, int height, const std::vector<Disc>& discs, double noise = 0) {
  guint32 state = 12345;
  return make_image(width, height, GIMP_RGB, GIMP_RGB_IMAGE, [&](int x, int y, guchar* p) {
    bool inside = false;
    for (const Disc& d : discs) inside = inside || d.contains(x + 0.5, y + 0.5);
    state = state * 1664525u + 1013904223u;
    const double jitter = noise * ((state >> 8) % 1000 / 500.0 - 1.0);
    const double v = std::fmin(255, std::fmax(0, (inside ? 60 : 200) + jitter));
    p[0] = p[1] = p[2] = static_cast<guchar>(v);
  });
}

ObjectCall call_with_dialog(Checks& checks, const TestImage& img,
                            const std::vector<std::string>& actions) {
  g_setenv("VILO_DIALOG_TITLE", "Vilo Object Select", TRUE);
  DialogUser user = start_dialog_user(actions);
  const ObjectCall call = call_object(GIMP_RUN_INTERACTIVE, img.image, img.layer, {}, 3);
  checks.expect(finish_dialog_user(user), "the user performed every action on the dialog");
  return call;
}

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

Rect preview_rect(const std::string& snapshot) {
  Rect r;
  const std::string line = widget_line(snapshot, "tooltip=\"Paint hints");
  const size_t at = line.rfind(" @");
  if (at != std::string::npos)
    std::sscanf(line.c_str() + at, " @%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h);
  return r;
}

// The pixels of a screenshot inside the rectangle, read by the host.
std::vector<guchar> screenshot_part(const std::string& path, const Rect& r) {
  const gint32 image = gimp_file_load(GIMP_RUN_NONINTERACTIVE, path.c_str(), path.c_str());
  if (image < 0) return {};
  const gint32 layer = gimp_image_get_active_layer(image);
  GimpDrawable* drawable = gimp_drawable_get(layer);
  const int bpp = static_cast<int>(drawable->bpp);
  const int w = std::min<int>(r.w, drawable->width - r.x),
            h = std::min<int>(r.h, drawable->height - r.y);
  std::vector<guchar> pixels(static_cast<size_t>(std::max(0, w)) * std::max(0, h) * bpp);
  if (w > 0 && h > 0) {
    GimpPixelRgn region;
    gimp_pixel_rgn_init(&region, drawable, r.x, r.y, w, h, FALSE, FALSE);
    gimp_pixel_rgn_get_rect(&region, pixels.data(), r.x, r.y, w, h);
  }
  gimp_drawable_detach(drawable);
  gimp_image_delete(image);
  return pixels;
}

std::string scratch(const char* name) { return std::string(g_get_home_dir()) + "/" + name; }

}  // namespace

SCENARIO(dialog_object_preview_shows_the_contour_moving_and_cancel_changes_nothing) {
  // About a megapixel, noisy: the contour takes a while to settle.
  const TestImage img = discs_image(1150, 870, {{575, 435, 230}}, 60);
  gimp_image_select_ellipse(img.image, GIMP_CHANNEL_OP_REPLACE, 250, 120, 690, 640);
  const ImageState before = image_state(img.image);
  const std::vector<guchar> mask = selection_bytes(img.image);
  // The most effort: the finest working copy, the longest motion.
  ObjectSettings slow = OBJECT_DEFAULTS;
  slow.effort = 1;
  store_object_record(&slow, sizeof slow);
  const std::string a = scratch("moving-a.png"), b = scratch("moving-b.png");
  const ObjectCall call = call_with_dialog(
      checks, img, {"sleep:0.1", "screenshot:" + a, "sleep:0.1", "screenshot:" + b, "key:Escape"});
  checks.expect(call.status == GIMP_PDB_CANCEL, format("Escape cancels (status %d)", call.status));
  const Rect r = preview_rect(dialog_snapshot(1));
  checks.expect(r.w > 100 && r.h > 100, format("the preview is %dx%d", r.w, r.h));
  const std::vector<guchar> first = screenshot_part(a, r), second = screenshot_part(b, r);
  checks.expect(!first.empty() && first.size() == second.size(),
                "both screenshots show the preview");
  checks.expect(first != second, "the preview changed between the two screenshots");
  checks.expect(image_state(img.image) == before && selection_bytes(img.image) == mask,
                "Cancel leaves the image as it was");
  std::vector<guint8> stored(
      static_cast<size_t>(std::max(0, gimp_procedural_db_get_data_size(OBJECT_DATA_KEY))));
  if (!stored.empty()) gimp_procedural_db_get_data(OBJECT_DATA_KEY, stored.data());
  checks.expect(stored.size() == sizeof slow && std::memcmp(stored.data(), &slow, sizeof slow) == 0,
                "Cancel leaves the stored settings as they were");
}

SCENARIO(dialog_object_setting_change_restarts_and_ok_applies_the_preview) {
  const Disc disc{100, 80, 40};
  const TestImage img = discs_image(200, 160, {disc});
  const TestImage same = discs_image(200, 160, {disc});
  for (gint32 image : {img.image, same.image}) {
    gimp_image_select_ellipse(image, GIMP_CHANNEL_OP_REPLACE, 45, 28, 115, 108);
  }
  const ObjectCall call =
      call_with_dialog(checks, img,
                       {"sleep:4", "probe", "click:" + SMOOTHNESS_SPIN, "key:ctrl+a", "type:0.8",
                        "key:Tab", "probe", "sleep:5", "probe", "key:Return"});
  checks.expect(call.status == GIMP_PDB_SUCCESS, "OK succeeds: " + call.message);
  const std::string settled = widget_line(dialog_snapshot(1), "text=\"Settled");
  const std::string restarted = dialog_snapshot(3);
  checks.expect(!settled.empty(),
                "the first run settled: " + widget_line(dialog_snapshot(1), "GtkLabel"));
  checks.expect(widget_line(restarted, "text=\"Settled").empty(),
                "right after the change the preview is no longer settled");
  checks.expect(!widget_line(dialog_snapshot(4), "text=\"Settled").empty(), "the new run settled");
  // The same computation as a script's call with the new setting.
  ObjectArguments arguments;
  arguments.smoothness = 0.8;
  checks.expect(call_object(GIMP_RUN_NONINTERACTIVE, same.image, same.layer, arguments).status ==
                    GIMP_PDB_SUCCESS,
                "the script's call succeeds");
  checks.expect(
      selection_bytes(img.image) == selection_bytes(same.image),
      "OK's selection equals the previewed one, computed by a script with the same settings");
  std::vector<guint8> stored(
      static_cast<size_t>(std::max(0, gimp_procedural_db_get_data_size(OBJECT_DATA_KEY))));
  if (!stored.empty()) gimp_procedural_db_get_data(OBJECT_DATA_KEY, stored.data());
  ObjectSettings record{};
  if (stored.size() == sizeof record) std::memcpy(&record, stored.data(), sizeof record);
  checks.expect(stored.size() == sizeof record && std::fabs(record.smoothness - 0.8) < 1e-9,
                format("OK stored smoothness 0.8 (%zu bytes stored)", stored.size()));
}

SCENARIO(dialog_object_hint_stroke_changes_the_result_where_painted) {
  const Disc left{60, 80, 32}, right{150, 80, 30};
  const TestImage img = discs_image(210, 160, {left, right});
  gimp_image_select_rectangle(img.image, GIMP_CHANNEL_OP_REPLACE, 10, 30, 190, 100);
  // The preview shows this image at zoom 2.66 (it fits 560 x 420).
  const double zoom = std::fmin(560.0 / 210, 420.0 / 160);
  const auto at = [&](double x, double y) {
    return format("%d,%d", static_cast<int>(x * zoom), static_cast<int>(y * zoom));
  };
  const ObjectCall call =
      call_with_dialog(checks, img,
                       {"sleep:1", "drag:3:" + PREVIEW + ":" + at(130, 80) + ":" + at(170, 80),
                        "sleep:5", "key:Return"});
  checks.expect(call.status == GIMP_PDB_SUCCESS, "OK succeeds: " + call.message);
  const std::vector<guchar> mask = selection_bytes(img.image);
  checks.expect(mask[80 * 210 + 60] >= 128, "the left disc is selected");
  checks.expect(mask[80 * 210 + 150] < 128, "the right disc, painted as background, is not");
}

SCENARIO(dialog_object_first_drawing_on_twelve_megapixels) {
  // Only the log matters here: the figures of the preview on 12 MP.
  const TestImage img = discs_image(4000, 3000, {{2000, 1500, 900}}, 30);
  gimp_image_select_ellipse(img.image, GIMP_CHANNEL_OP_REPLACE, 900, 400, 2300, 2250);
  const ObjectCall call = call_with_dialog(checks, img, {"sleep:2", "key:Escape"});
  checks.expect(call.status == GIMP_PDB_CANCEL, format("Escape cancels (status %d)", call.status));
}

SCENARIO(dialog_object_on_a_photograph_screenshot) {
  const Photo photo = load_photo("coins.png");
  if (!checks.expect(photo.width > 0, "the coins photo loads")) return;
  const TestImage img = image_of_photo(photo);
  select_mask(img.image, load_photo("coin_large_start.png"));
  const char* shot = g_getenv("VILO_SCREENSHOT");
  std::string path = shot != nullptr && *shot ? shot : scratch("options-dialog.png");
  path = path.substr(0, path.rfind('/') + 1) + "object-dialog.png";
  const ObjectCall call = call_with_dialog(checks, img,
                                           {"sleep:1", "drag:1:" + PREVIEW + ":468,250:492,266",
                                            "sleep:5", "screenshot:" + path, "key:Escape"});
  checks.expect(call.status == GIMP_PDB_CANCEL, format("Escape cancels (status %d)", call.status));
}

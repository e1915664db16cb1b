// The object procedure's progress as a user sees it in GIMP with its
// interface. Progress reaches a calling plug-in only there, hence
// progress_* (a private X server and the GUI GIMP).

#include <string>
#include <vector>

#include "../driver/host.h"
#include "../driver/object_host.h"
#include "../driver/scenario.h"

namespace {

struct Recorded {
  std::vector<std::string> titles;
};

void on_text(const gchar* message, gpointer data) {
  auto* r = static_cast<Recorded*>(data);
  r->titles.emplace_back(message != nullptr ? message : "");
}
void on_start(const gchar* message, gboolean, gpointer data) { on_text(message, data); }
void on_end(gpointer) {}
void on_value(gdouble, gpointer) {}
void on_pulse(gpointer) {}
guint32 on_window(gpointer) { return 0; }

TestImage disc_scene() {
  TestImage img = make_image(160, 128, GIMP_RGB, GIMP_RGB_IMAGE, [](int x, int y, guchar* p) {
    const bool inside = (x - 80) * (x - 80) + (y - 64) * (y - 64) < 34 * 34;
    p[0] = p[1] = p[2] = inside ? 40 : 220;
  });
  gimp_image_select_ellipse(img.image, GIMP_CHANNEL_OP_REPLACE, 32, 20, 100, 94);
  return img;
}

// Runs with a progress vtable installed; returns the call.
ObjectCall call_with_progress(Recorded& recorded, const TestImage& img) {
  GimpProgressVtable vtable = {};
  vtable.start = on_start;
  vtable.end = on_end;
  vtable.set_text = on_text;
  vtable.set_value = on_value;
  vtable.pulse = on_pulse;
  vtable.get_window = on_window;
  const gchar* callback = gimp_progress_install_vtable(&vtable, &recorded);
  const ObjectCall call = call_object(GIMP_RUN_NONINTERACTIVE, img.image, img.layer);
  gimp_progress_uninstall(callback);
  // A host call after the uninstall answers the progress calls the host
  // still had queued, before the driver returns.
  gimp_image_delete(img.image);
  return call;
}

}  // namespace

SCENARIO(progress_object_stages_are_named) {
  const TestImage img = disc_scene();
  Recorded recorded;
  const ObjectCall call = call_with_progress(recorded, img);
  checks.expect(call.status == GIMP_PDB_SUCCESS, "the run succeeds: " + call.message);
  std::string seen;
  for (const std::string& t : recorded.titles) seen += "\"" + t + "\" ";
  std::printf("stage titles: %s\n", seen.c_str());
  checks.expect(recorded.titles.size() >= 2 && recorded.titles.size() <= 5,
                "two to five stage titles: " + seen);
  checks.expect(!recorded.titles.empty() && recorded.titles[0] == "Learning the object's look",
                "learning comes first: " + seen);
}

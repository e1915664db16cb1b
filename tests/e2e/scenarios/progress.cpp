// The progress a user sees during a run: three stages, each with its own
// title, shown through the host's progress bar. Progress reaches a calling
// plug-in only in GIMP with its interface, so scenarios named progress_* run
// there (under a private X server).

#include <string>
#include <vector>

#include "../driver/host.h"
#include "../driver/scenario.h"

namespace {

struct Recorded {
  std::vector<std::string> titles;
  std::vector<double> values;  // after the last title only
};

void on_start(const gchar* message, gboolean, gpointer data) {
  auto* r = static_cast<Recorded*>(data);
  r->titles.emplace_back(message != nullptr ? message : "");
  r->values.clear();
}
void on_end(gpointer) {}
void on_text(const gchar* message, gpointer data) { on_start(message, FALSE, data); }
void on_value(gdouble value, gpointer data) {
  static_cast<Recorded*>(data)->values.push_back(value);
}
void on_pulse(gpointer) {}
guint32 on_window(gpointer) { return 0; }

}  // namespace

SCENARIO(progress_stages_reach_the_host) {
  const TestImage img = make_image(40, 30, GIMP_RGB, GIMP_RGB_IMAGE, [](int x, int y, guchar* p) {
    const bool inside = (x - 20) * (x - 20) + (y - 15) * (y - 15) < 64;
    p[0] = p[1] = p[2] = inside ? 30 : 230;
  });
  GimpProgressVtable vtable = {};
  vtable.start = on_start;
  vtable.end = on_end;
  vtable.set_text = on_text;
  vtable.set_value = on_value;
  vtable.pulse = on_pulse;
  vtable.get_window = on_window;
  Recorded recorded;
  const gchar* callback = gimp_progress_install_vtable(&vtable, &recorded);

  SettingArguments arguments;
  arguments.iterations = 25;
  arguments.auto_iterations = 0;
  checks.expect(call_procedure("vilo-plug-in", GIMP_RUN_NONINTERACTIVE, img.image, img.layer,
                               arguments) == GIMP_PDB_SUCCESS,
                "the run succeeds");
  gimp_progress_uninstall(callback);
  // A host call after the uninstall: progress calls the host still had queued
  // for the callback are answered while waiting for it, not after the driver
  // has returned (which the host would take for the driver's own answer).
  gimp_image_delete(img.image);

  const std::vector<std::string> titles = {"Laplace Operator", "Gradient Vector Field",
                                           "Snakes - Iterations"};
  std::string seen;
  for (const std::string& t : recorded.titles) seen += "\"" + t + "\" ";
  checks.expect(recorded.titles == titles, "the three stage titles in order: " + seen);
  // The host may drop repeated values, never new ones.
  const std::vector<double> iterations = {0.0, 0.4, 0.8};
  std::string values;
  for (double v : recorded.values) values += format("%g ", v);
  checks.expect(recorded.values == iterations, "the iteration stage shows 0, 0.4, 0.8: " + values);
}

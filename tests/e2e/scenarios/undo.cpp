// One run is one undo step: a user's single Undo (Ctrl+Z in the image
// window) takes back everything the run changed. GIMP 2.10 gives plug-ins no
// call to undo with, so these scenarios run in GIMP with its interface
// (named progress_*, on a private X server) and press the keys there.

#include <glib.h>

#include <functional>
#include <string>
#include <vector>

#include "../driver/host.h"
#include "../driver/object_host.h"
#include "../driver/scenario.h"

namespace {

// Ctrl+Z in the window whose title holds `title`, as a user presses it;
// false when the keys could not be sent.
bool press_undo(const std::string& title) {
  const std::string keys = "w=$(timeout 30 xdotool search --sync --onlyvisible --name '" + title +
                           "' | head -n1) && xdotool windowfocus --sync \"$w\" && sleep 0.5 && "
                           "xdotool key --clearmodifiers ctrl+z";
  const gchar* argv[] = {"sh", "-c", keys.c_str(), nullptr};
  gint status = 0;
  return g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                      nullptr, nullptr, nullptr, &status, nullptr) &&
         status == 0;
}

// The host undoes between the driver's calls: asks until `undone` holds, for
// some seconds at most.
bool wait_until(const std::function<bool()>& undone) {
  for (int tries = 0; tries < 100; ++tries) {
    if (undone()) return true;
    g_usleep(100000);
  }
  return false;
}

// Shows the image (its window titled by its file name), presses Ctrl+Z
// once and waits for `undone`. The window goes again, and the image with
// it, changes and all, so that GIMP can quit without asking.
bool undo_once_until(gint32 image, const std::string& title, const std::function<bool()>& undone) {
  const gint32 display = gimp_display_new(image);
  gimp_displays_flush();
  const bool done = press_undo(title) && wait_until(undone);
  gimp_image_clean_all(image);
  gimp_display_delete(display);
  return done;
}

}  // namespace

SCENARIO(progress_a_run_with_its_path_is_one_undo_step) {
  // The object select keeping its path, and the snake exporting its own:
  // each adds a path and replaces the selection, and one Undo takes back
  // both.
  for (const char* procedure : {"vilo-plug-in-object", "vilo-plug-in"}) {
    const TestImage img =
        make_image(160, 128, GIMP_RGB, GIMP_RGB_IMAGE, [](int x, int y, guchar* p) {
          const double dx = x + 0.5 - 80, dy = y + 0.5 - 64;
          p[0] = p[1] = p[2] = dx * dx + dy * dy <= 34 * 34 ? 40 : 220;
        });
    gimp_image_set_filename(img.image, format("/tmp/undo-%s.xcf", procedure).c_str());
    gimp_image_select_ellipse(img.image, GIMP_CHANNEL_OP_REPLACE, 32, 21, 92, 94);
    const ImageState before = image_state(img.image);
    const std::vector<guchar> selection = selection_bytes(img.image);
    bool ran = false;
    std::string message;
    if (std::string(procedure) == "vilo-plug-in-object") {
      ObjectArguments arguments;
      arguments.keep_path = 1;
      const ObjectCall call = call_object(GIMP_RUN_NONINTERACTIVE, img.image, img.layer, arguments);
      ran = call.status == GIMP_PDB_SUCCESS;
      message = call.message;
    } else {
      SettingArguments arguments;
      arguments.export_path = 1;
      ran = call_procedure(procedure, GIMP_RUN_NONINTERACTIVE, img.image, img.layer, arguments, 16,
                           &message) == GIMP_PDB_SUCCESS;
    }
    checks.expect(ran && image_state(img.image).path_names.size() == 1 &&
                      selection_bytes(img.image) != selection,
                  format("%s: the run adds its path and changes the selection: %s", procedure,
                         message.c_str()));
    const bool undone = undo_once_until(img.image, format("undo-%s", procedure), [&] {
      return image_state(img.image) == before && selection_bytes(img.image) == selection;
    });
    checks.expect(undone, format("%s: one undo takes back path and selection: ", procedure) +
                              describe(image_state(img.image)));
  }
}

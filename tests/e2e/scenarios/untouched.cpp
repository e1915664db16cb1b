// A run that never finishes (the user cancels it, or it crashes) must leave
// the image as the user had it: the host ends the plug-in's process, and
// whatever it had changed by then would stay.

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "../driver/host.h"
#include "../driver/scenario.h"

namespace {

namespace fs_names {
// The kernel keeps at most 15 bytes of a process name.
constexpr const char* PLUG_IN = "vilo";
constexpr const char* SEL2PATH = "selection-to-pa";
}  // namespace fs_names

// The id of a running child of `parent` named `name`, or 0.
pid_t child_named(pid_t parent, const std::string& name) {
  std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
  if (!proc) return 0;
  while (dirent* entry = readdir(proc.get())) {
    const pid_t pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string line;
    std::getline(stat, line);
    // pid (name) state ppid ...
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    if (line.substr(open + 1, close - open - 1) != name) continue;
    char state = 0;
    long ppid = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) != 2) continue;
    if (ppid == parent && state != 'Z') return pid;
  }
  return 0;
}

// Waits for the plug-in (a sibling of this driver, started by the same
// host) to start and to have had the host trace the selection, lets it work
// a little, then kills it as the host does on a cancel.
void kill_plug_in_mid_run(pid_t host, bool* killed) {
  using namespace std::chrono_literals;
  const auto give_up = std::chrono::steady_clock::now() + 60s;
  pid_t plug_in = 0;
  while (plug_in == 0 && std::chrono::steady_clock::now() < give_up) {
    plug_in = child_named(host, fs_names::PLUG_IN);
    std::this_thread::sleep_for(2ms);
  }
  bool traced = false;
  while (plug_in != 0 && std::chrono::steady_clock::now() < give_up) {
    const bool tracing = child_named(host, fs_names::SEL2PATH) != 0;
    if (traced && !tracing) break;
    traced = traced || tracing;
    std::this_thread::sleep_for(2ms);
  }
  // Reading the pixels and building the field take seconds on this image.
  std::this_thread::sleep_for(300ms);
  *killed = plug_in != 0 && kill(plug_in, SIGKILL) == 0;
}

}  // namespace

SCENARIO(plug_in_killed_mid_run_leaves_the_image_as_it_was) {
  expect_plug_in_killed();
  expect_calling_errors();
  expect_done_messages(0);
  const int size = 3000;
  const TestImage img =
      make_image(size, size, GIMP_RGB, GIMP_RGBA_IMAGE, [](int x, int y, guchar* p) {
        const bool inside = (x - 1500) * (x - 1500) + (y - 1500) * (y - 1500) <= 600 * 600;
        p[0] = p[1] = p[2] = inside ? 40 : 220;
        p[3] = 255;
      });
  add_path(img.image, "User path",
           {{10, 10, 10, 10, 10, 10, 90, 10, 90, 10, 90, 10, 90, 80, 90, 80, 90, 80}}, true, 0);
  gimp_image_select_ellipse(img.image, GIMP_CHANNEL_OP_REPLACE, 780, 780, 1440, 1440);
  const ImageState before = image_state(img.image);
  const std::vector<guchar> mask = selection_mask(img.image);
  const gint32 active_layer = gimp_image_get_active_layer(img.image);
  const gint32 active_path = gimp_image_get_active_vectors(img.image);

  bool killed = false;
  std::thread killer(kill_plug_in_mid_run, getppid(), &killed);
  const int status = call_procedure("vilo-plug-in", GIMP_RUN_NONINTERACTIVE, img.image, img.layer);
  killer.join();
  if (!checks.expect(killed, "the plug-in was killed mid-run")) return;
  checks.expect(status != GIMP_PDB_SUCCESS, format("the killed call did not succeed (%d)", status));
  const ImageState after = image_state(img.image);
  checks.expect(after == before, "layers, paths and selection bounds: before " + describe(before) +
                                     ", after " + describe(after));
  checks.expect(selection_mask(img.image) == mask, "the selection is as it was");
  checks.expect(gimp_image_get_active_layer(img.image) == active_layer,
                "the active layer is the user's");
  checks.expect(gimp_image_get_active_vectors(img.image) == active_path,
                "the active path is the user's");
  gimp_image_delete(img.image);
}

SCENARIO(layer_group_is_read_without_host_errors) {
  // The run reads the group's merged pixels, flattened in the plug-in; the
  // host's flattening of a group would fail with an error.
  expect_done_messages(1);
  const TestImage img = make_image(120, 100, GIMP_RGB, GIMP_RGB_IMAGE);
  const gint32 group = gimp_layer_group_new(img.image);
  gimp_image_insert_layer(img.image, group, 0, 0);
  const gint32 layer =
      gimp_layer_new(img.image, "disc", 120, 100, GIMP_RGBA_IMAGE, 100, GIMP_LAYER_MODE_NORMAL);
  gimp_image_insert_layer(img.image, layer, group, 0);
  fill_drawable(layer, [](int x, int y, guchar* p) {
    const bool inside = (x - 60) * (x - 60) + (y - 50) * (y - 50) <= 28 * 28;
    p[0] = p[1] = p[2] = inside ? 40 : 220;
    p[3] = 255;
  });
  gimp_image_select_ellipse(img.image, GIMP_CHANNEL_OP_REPLACE, 24, 16, 84, 74);
  const ImageState before = image_state(img.image);
  checks.expect(
      call_procedure("vilo-plug-in", GIMP_RUN_NONINTERACTIVE, img.image, group) == GIMP_PDB_SUCCESS,
      "the run on the group succeeds");
  const double overlap = selection_overlap(img.image, [](double x, double y) {
    return (x - 60) * (x - 60) + (y - 50) * (y - 50) <= 28 * 28;
  });
  std::printf("overlap with the disc inside a group: %.3f\n", overlap);
  checks.expect(overlap >= 0.95, format("the disc is found (overlap %.3f)", overlap));
  checks.expect(image_state(img.image).layers == before.layers, "the layer stack is as before");
}

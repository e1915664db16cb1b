// Cancel on a run's progress bar, pressed by the user at the moment a
// scenario picks. GIMP then kills the plug-in between two of its calls: a
// run must be either cancelled with the image as it was, or finish. The
// plug-in runs with progress_watch.c preloaded, which notes every change it
// makes while its progress bar runs and presses Escape on GIMP's progress
// window right after the call the scenario names.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../driver/host.h"
#include "../driver/object_host.h"
#include "../driver/scenario.h"

namespace {

enum class Start { selection, frame, user_stroke };

TestImage disc_scene(Start start) {
  const TestImage img =
      make_image(120, 100, GIMP_RGB, GIMP_RGB_IMAGE, [](int x, int y, guchar* p) {
        const bool inside = (x - 60) * (x - 60) + (y - 50) * (y - 50) < 28 * 28;
        p[0] = p[1] = p[2] = inside ? 40 : 220;
      });
  if (start == Start::selection)
    gimp_image_select_ellipse(img.image, GIMP_CHANNEL_OP_REPLACE, 24, 16, 84, 74);
  if (start == Start::user_stroke)
    add_path(img.image, "user path",
             {{20, 12, 20, 12, 20, 12, 100, 12, 100, 12, 100, 12, 100, 88, 100, 88, 100, 88, 20,
               88, 20, 88, 20, 88}},
             false, 0);
  return img;
}

// Every path's strokes, points and closed flags: a cancelled run must not
// have closed the user's stroke either.
std::string paths_in_full(gint32 image) {
  std::string text;
  for (gint32 path : paths_of(image)) {
    gchar* name = gimp_item_get_name(path);
    text += std::string(name != nullptr ? name : "") + ":";
    g_free(name);
    for (gint32 stroke : strokes_of(path)) {
      bool closed = false;
      text += format(" %zu points %s", stroke_points(path, stroke, &closed).size(),
                     closed ? "closed" : "open");
    }
    text += "; ";
  }
  return text;
}

std::vector<std::string> lines_of(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool has_line_starting(const std::vector<std::string>& lines, const std::string& start) {
  for (const std::string& line : lines)
    if (line.rfind(start, 0) == 0) return true;
  return false;
}

}  // namespace

SCENARIO(progress_cancel_leaves_the_image_as_it_was_or_the_run_finishes) {
  const char* log_variable = std::getenv("VILO_PROGRESS_LOG");
  if (!checks.expect(log_variable != nullptr, "the plug-in runs watched")) return;
  const std::string log = log_variable;
  struct Case {
    const char* what;
    bool object;  // the object select, or the snake
    Start start;
    int keep_path;
    const char* cancel_after;  // the call after which the user presses Cancel
    bool must_cancel;          // the run still computes then
  } cases[] = {
      {"snake, cancelled while it computes", false, Start::selection, 1, "gimp_progress_update",
       true},
      // The tracing's bar stays on screen once it has returned, deaf until
      // the run shows its own: the run must have taken it over by the read.
      {"snake, cancelled as it reads the layer after the tracing", false, Start::selection, 0,
       "gimp_drawable_get_buffer", true},
      {"snake, cancelled as it tries its result", false, Start::selection, 1,
       "gimp_vectors_to_selection", false},
      {"snake from the frame, cancelled as it adds its path", false, Start::frame, 0,
       "gimp_image_add_vectors", false},
      {"snake from the user's stroke, cancelled as it closes it", false, Start::user_stroke, 0,
       "gimp_vectors_stroke_close", false},
      {"object select, cancelled while it computes", true, Start::selection, 1,
       "gimp_progress_update", true},
      {"object select, cancelled as it adds its path", true, Start::selection, 1,
       "gimp_image_insert_vectors", false},
      {"object select, cancelled as it writes the selection", true, Start::selection, 0,
       "gimp_drawable_merge_shadow", false},
  };
  for (const Case& c : cases) {
    const TestImage img = disc_scene(c.start);
    gimp_image_clean_all(img.image);
    const std::vector<guchar> mask = selection_mask(img.image);
    const ImageState before = image_state(img.image);
    const std::string paths_before = paths_in_full(img.image);
    std::ofstream(log, std::ios::trunc).close();
    std::ofstream(log + ".cancel", std::ios::trunc) << c.cancel_after << "\n";

    int status = -1;
    if (c.object) {
      ObjectArguments arguments;
      arguments.keep_path = c.keep_path;
      status = call_object(GIMP_RUN_NONINTERACTIVE, img.image, img.layer, arguments).status;
    } else {
      SettingArguments arguments;
      arguments.export_path = c.keep_path;
      status = call_procedure("vilo-plug-in", GIMP_RUN_NONINTERACTIVE, img.image, img.layer,
                              arguments);
    }
    const std::vector<std::string> lines = lines_of(log);
    std::remove((log + ".cancel").c_str());
    const bool cancelled = has_line_starting(lines, "cancelled after ");
    std::printf("%s: status %d, %s\n", c.what, status, cancelled ? "cancelled" : "not cancelled");

    std::vector<std::string> early;
    for (const std::string& line : lines)
      if (line.find(" while the progress runs") != std::string::npos) early.push_back(line);
    checks.expect(early.empty(), format("%s: no change while it can be cancelled (first: %s)",
                                        c.what, early.empty() ? "-" : early[0].c_str()));
    checks.expect(!has_line_starting(lines, "could not cancel"),
                  format("%s: the user's Cancel reached GIMP", c.what));
    if (c.must_cancel)
      checks.expect(cancelled && status == GIMP_PDB_CANCEL,
                    format("%s: the run is cancelled (status %d)", c.what, status));
    checks.expect(status == (cancelled ? GIMP_PDB_CANCEL : GIMP_PDB_SUCCESS),
                  format("%s: cancelled, or it finishes (status %d)", c.what, status));
    checks.expect(gimp_image_undo_is_enabled(img.image),
                  format("%s: what is done afterwards can be undone", c.what));
    if (status == GIMP_PDB_CANCEL) {
      const ImageState after = image_state(img.image);
      checks.expect(selection_mask(img.image) == mask && after == before,
                    format("%s: the selection and the paths are as they were: ", c.what) +
                        describe(after));
      checks.expect(paths_in_full(img.image) == paths_before,
                    format("%s: the strokes are as they were: %s", c.what,
                           paths_in_full(img.image).c_str()));
      checks.expect(!gimp_image_is_dirty(img.image), format("%s: the image is clean", c.what));
    }
    gimp_image_delete(img.image);
  }
}

SCENARIO(progress_cancelled_tracing_cancels_the_run) {
  // The snake traces the selection with GIMP's plug_in_sel2path, whose own
  // progress bar the user may cancel: GIMP ends only that plug-in, and the
  // call comes back cancelled. The run is cancelled then too, with the image
  // as it was, not failed with a reason that is not the user's (GIMP would
  // show it as an error for a click on Cancel).
  const char* log_variable = std::getenv("VILO_PROGRESS_LOG");
  if (!checks.expect(log_variable != nullptr, "the plug-in runs watched")) return;
  const std::string log = log_variable;
  std::ofstream(log + ".cancel", std::ios::trunc) << "plug_in_sel2path\n";
  for (const int export_path : {0, 1}) {
    const TestImage img = disc_scene(Start::selection);
    gimp_image_clean_all(img.image);
    const std::vector<guchar> mask = selection_mask(img.image);
    const ImageState before = image_state(img.image);
    std::ofstream(log, std::ios::trunc).close();
    SettingArguments arguments;
    arguments.export_path = export_path;
    std::string message;
    const int status = call_procedure("vilo-plug-in", GIMP_RUN_NONINTERACTIVE, img.image,
                                      img.layer, arguments, 16, &message);
    const bool traced = has_line_starting(lines_of(log), "cancelled plug_in_sel2path");
    checks.expect(traced && status == GIMP_PDB_CANCEL,
                  format("export-path %d: cancelled (status %d, \"%s\")", export_path, status,
                         message.c_str()));
    const ImageState after = image_state(img.image);
    checks.expect(selection_mask(img.image) == mask && after == before &&
                      !gimp_image_is_dirty(img.image),
                  format("export-path %d: the image is as it was: ", export_path) + describe(after));
    expect_nothing_stored(checks, format("export-path %d", export_path));
    gimp_image_delete(img.image);
  }
  std::remove((log + ".cancel").c_str());
}

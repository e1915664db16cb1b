#pragma once
// The user who changes the image in GIMP's own windows while a run shows
// its progress or its dialog is open (tests/e2e/live_change.c makes the
// change inside the run), and what each change must lead to.

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "../live_change.h"
#include "host.h"
#include "scenario.h"

inline constexpr const char* CHANGED_UNDER_RUN = "while Vilo worked on it";

// A dark disc left of centre on a light ground (a flip moves it), with a
// loose selection round it.
inline constexpr double DISC_X = 66, DISC_Y = 62, DISC_R = 28;
inline TestImage disc_scene() {
  TestImage img = make_image(160, 128, GIMP_RGB, GIMP_RGB_IMAGE, [](int x, int y, guchar* p) {
    const double dx = x + 0.5 - DISC_X, dy = y + 0.5 - DISC_Y;
    p[0] = p[1] = p[2] = dx * dx + dy * dy < DISC_R * DISC_R ? 40 : 220;
  });
  gimp_image_select_ellipse(img.image, GIMP_CHANNEL_OP_REPLACE, 32, 20, 100, 94);
  return img;
}

inline bool in_disc(double x, double y) {
  return (x - DISC_X) * (x - DISC_X) + (y - DISC_Y) * (y - DISC_Y) < DISC_R * DISC_R;
}

// The user makes `change` on `image` once the run has read it: WHEN
// "progress" at its first progress update, "dialog" as its dialog opens.
inline void change_during(gint32 image, const char* change, const char* when) {
  const char* path = g_getenv("VILO_LIVE_CHANGE_FILE");
  FILE* file = path != nullptr ? std::fopen(path, "w") : nullptr;
  if (file == nullptr) return;
  std::fprintf(file, "%d %s %s\n", image, change, when);
  std::fclose(file);
}

using Call = std::function<std::pair<int, std::string>(const TestImage&)>;

// For each change the run must refuse: the call fails naming the change, and
// the image is as the change alone leaves it (a twin shows that).
inline void expect_refused_after_each_change(Checks& checks, const char* when, const Call& call,
                                             std::initializer_list<const char*> changes = {
                                                 LIVE_CHANGES_REFUSED}) {
  expect_calling_errors();  // the host's heading for a called plug-in's error message
  for (const char* change : changes) {
    const TestImage img = disc_scene();
    const TestImage twin = disc_scene();
    make_live_change(twin.image, change);
    change_during(img.image, change, when);
    const auto [status, message] = call(img);
    checks.expect(
        status == GIMP_PDB_EXECUTION_ERROR && message.find(CHANGED_UNDER_RUN) != std::string::npos,
        format("%s: the run is refused as changed under it (status %d, \"%s\")", change, status,
               message.c_str()));
    if (!gimp_image_is_valid(img.image)) {
      checks.expect(std::string(change) == "close", format("%s: the image is still open", change));
      continue;
    }
    checks.expect(gimp_image_width(img.image) == gimp_image_width(twin.image) &&
                      gimp_image_height(img.image) == gimp_image_height(twin.image) &&
                      selection_mask(img.image) == selection_mask(twin.image),
                  format("%s: the image and its selection are as the change left them", change));
    gimp_image_delete(img.image);
    gimp_image_delete(twin.image);
  }
}

// For each change after which the layer is where it was: the result is
// applied and selects the disc.
inline void expect_kept_after_each_change(Checks& checks, const char* when, const Call& call) {
  for (const char* change : {LIVE_CHANGES_KEPT}) {
    const TestImage img = disc_scene();
    change_during(img.image, change, when);
    const auto [status, message] = call(img);
    const double overlap = selection_overlap(img.image, in_disc);
    std::printf("  %s: overlap with the disc %.3f\n", change, overlap);
    checks.expect(status == GIMP_PDB_SUCCESS && overlap > 0.9,
                  format("%s: the result is applied (status %d, \"%s\", overlap %.3f)", change,
                         status, message.c_str(), overlap));
    gimp_image_delete(img.image);
  }
}

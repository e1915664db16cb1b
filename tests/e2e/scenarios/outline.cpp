// Where the outline comes from when the image holds several things: a
// selection of several parts, user paths around the host's own path, and
// outlines that enclose nothing.

#include <algorithm>
#include <cmath>

#include "../driver/host.h"
#include "../driver/scenario.h"

namespace {

constexpr const char* BASIC = "vilo-plug-in";

bool selected(const std::vector<guchar>& mask, int width, int x, int y) {
  return mask[static_cast<size_t>(y) * width + x] >= 128;
}

}  // namespace

SCENARIO(multi_part_selection_keeps_every_part) {
  expect_done_messages(1);
  // A dark disc, and a dark ring with a light hole, on a light field.
  const int width = 240, height = 120;
  const auto disc = [](double x, double y) {
    return (x - 60) * (x - 60) + (y - 60) * (y - 60) <= 30 * 30;
  };
  const auto ring = [](double x, double y) {
    const double d = (x - 175) * (x - 175) + (y - 60) * (y - 60);
    return d <= 38 * 38 && d > 16 * 16;
  };
  const TestImage img =
      make_image(width, height, GIMP_RGB, GIMP_RGB_IMAGE, [&](int x, int y, guchar* p) {
        const bool dark = disc(x + 0.5, y + 0.5) || ring(x + 0.5, y + 0.5);
        p[0] = p[1] = p[2] = dark ? 40 : 220;
      });
  // Rough outlines of both, the ring's with a hole inside its own.
  gimp_image_select_ellipse(img.image, GIMP_CHANNEL_OP_REPLACE, 22, 20, 78, 80);
  gimp_image_select_ellipse(img.image, GIMP_CHANNEL_OP_ADD, 128, 13, 94, 94);
  gimp_image_select_ellipse(img.image, GIMP_CHANNEL_OP_SUBTRACT, 162, 47, 26, 26);

  checks.expect(
      call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, img.image, img.layer) == GIMP_PDB_SUCCESS,
      "the run succeeds");
  const std::vector<guchar> mask = selection_mask(img.image);
  checks.expect(selected(mask, width, 60, 60), "the disc is selected");
  checks.expect(selected(mask, width, 175, 30) && selected(mask, width, 175, 92),
                "the ring is selected");
  checks.expect(!selected(mask, width, 175, 60), "the ring's hole stays a hole");
  const double overlap =
      selection_overlap(img.image, [&](double x, double y) { return disc(x, y) || ring(x, y); });
  std::printf("overlap with the disc and the ring: %.3f\n", overlap);
  checks.expect(overlap >= 0.9, format("both parts are found (overlap %.3f)", overlap));
  checks.expect(image_state(img.image).path_names.empty(), "no path is left behind");
}

SCENARIO(selection_run_with_the_active_path_below_the_top_one) {
  // The host inserts its path of the selection above the active path, here
  // the second of two.
  expect_done_messages(1);
  const TestImage img = make_image(120, 100, GIMP_RGB, GIMP_RGB_IMAGE, [](int x, int y, guchar* p) {
    const bool inside = (x - 60) * (x - 60) + (y - 50) * (y - 50) <= 28 * 28;
    p[0] = p[1] = p[2] = inside ? 40 : 220;
  });
  const std::vector<double> square = {10, 10, 10, 10, 10, 10, 30, 10, 30, 10, 30, 10,
                                      30, 30, 30, 30, 30, 30, 10, 30, 10, 30, 10, 30};
  add_path(img.image, "lower", {square}, true, 0);
  add_path(img.image, "upper", {square}, true, 0);
  gimp_image_set_active_vectors(img.image, paths_of(img.image)[1]);
  gimp_image_select_ellipse(img.image, GIMP_CHANNEL_OP_REPLACE, 24, 16, 84, 74);
  const ImageState before = image_state(img.image);

  checks.expect(
      call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, img.image, img.layer) == GIMP_PDB_SUCCESS,
      "the run succeeds");
  const ImageState after = image_state(img.image);
  checks.expect(after.path_names == before.path_names,
                "the paths are the user's two, no stray path: " + describe(after));
  const double overlap = selection_overlap(img.image, [](double x, double y) {
    return (x - 60) * (x - 60) + (y - 50) * (y - 50) <= 28 * 28;
  });
  std::printf("overlap with the disc: %.3f\n", overlap);
  checks.expect(overlap >= 0.95, format("the selection was fitted (overlap %.3f)", overlap));
}

SCENARIO(outline_that_encloses_nothing_leaves_the_selection) {
  expect_done_messages(0);
  expect_calling_errors();  // GIMP 2.10 prints a failed call under "Calling error"
  struct Case {
    const char* what;
    std::vector<double> stroke;  // a first path's first stroke; empty: a tiny selection
    int side;                    // of the square selection, without a stroke
    const char* says;            // in the message
  } cases[] = {
      {"a stroke of one anchor", {40, 40, 40, 40, 40, 40}, 0, "encloses no pixel"},
      {"a stroke of two anchors",
       {20, 20, 20, 20, 20, 20, 90, 70, 90, 70, 90, 70},
       0,
       "encloses no pixel"},
      {"a selection of a few pixels", {}, 4, "encloses no pixel"},
      // The host traces no path around it at all.
      {"a selection of 2 x 2 pixels", {}, 2, "No outline could be traced"},
  };
  for (const Case& c : cases) {
    const TestImage img = make_image(120, 100, GIMP_RGB, GIMP_RGB_IMAGE);
    gint32 path = -1;
    if (c.stroke.empty()) {
      gimp_image_select_rectangle(img.image, GIMP_CHANNEL_OP_REPLACE, 50, 50, c.side, c.side);
    } else {
      path = add_path(img.image, "user path", {c.stroke}, false, 0);
    }
    SettingArguments arguments;
    arguments.export_path = 1;
    const std::vector<guchar> mask = selection_mask(img.image);
    const ImageState before = image_state(img.image);
    gimp_image_clean_all(img.image);
    std::string message;
    const int status = call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, img.image, img.layer,
                                      arguments, 16, &message);
    std::printf("%s: status %d, \"%s\"\n", c.what, status, message.c_str());
    checks.expect(status == GIMP_PDB_EXECUTION_ERROR,
                  format("%s: an execution error (status %d)", c.what, status));
    checks.expect(message.find(c.says) != std::string::npos,
                  format("%s: the message says why (\"%s\")", c.what, message.c_str()));
    checks.expect(selection_mask(img.image) == mask,
                  format("%s: the selection is as it was", c.what));
    const ImageState after = image_state(img.image);
    checks.expect(after == before, format("%s: no path kept: ", c.what) + describe(after));
    if (path != -1) {
      // The run starts from the stroke closed, but a failed run must not
      // leave the user's own stroke closed.
      const std::vector<gint32> strokes = strokes_of(path);
      bool closed = true;
      const bool same = strokes.size() == 1 && stroke_points(path, strokes[0], &closed) == c.stroke;
      checks.expect(same && !closed, format("%s: the user's stroke is as it was (%zu strokes, %s)",
                                            c.what, strokes.size(), closed ? "closed" : "open"));
    }
    // What the run tried and took back (a path, a selection, with the undo
    // stack frozen) leaves the image clean: nothing to undo, nothing to save.
    checks.expect(!gimp_image_is_dirty(img.image), format("%s: no undo step is left", c.what));
    gimp_image_delete(img.image);
  }
}

SCENARIO(outline_beside_the_layer_is_refused) {
  // The layer fills the right part of the canvas only; the user's outline
  // lies wholly on the left part, where the layer has no pixel the snake
  // could be fitted to. Pressed onto the layer's edge it came back as a
  // sliver somewhere on the layer, far from what the user drew, or as
  // nothing, depending on how long the snake ran.
  expect_done_messages(0);
  expect_calling_errors();  // GIMP 2.10 prints a failed call under "Calling error"
  const std::vector<double> beside = {5,  5,   5,  5,   5,  5,   90, 5,   90, 5,   90, 5,
                                      90, 150, 90, 150, 90, 150, 5,  150, 5,  150, 5,  150};
  for (const int32_t iterations : {50, 300}) {
    for (const bool from_path : {false, true}) {
      const std::string what =
          format("%s, %d iterations", from_path ? "a path" : "a selection", iterations);
      const TestImage img = make_image(200, 160, GIMP_RGB, GIMP_RGB_IMAGE);
      const gint32 layer =
          gimp_layer_new(img.image, "right", 100, 100, GIMP_RGB_IMAGE, 100, GIMP_LAYER_MODE_NORMAL);
      gimp_image_insert_layer(img.image, layer, 0, 0);
      fill_drawable(layer, [](int x, int y, guchar* p) {
        p[0] = p[1] = p[2] = (x - 50) * (x - 50) + (y - 50) * (y - 50) <= 25 * 25 ? 40 : 220;
      });
      gimp_layer_set_offsets(layer, 100, 30);
      gint32 path = -1;
      if (from_path) {
        path = add_path(img.image, "user path", {beside}, false, 0);
      } else {
        gimp_image_select_rectangle(img.image, GIMP_CHANNEL_OP_REPLACE, 5, 5, 85, 145);
      }
      const std::vector<guchar> mask = selection_mask(img.image);
      const ImageState before = image_state(img.image);
      SettingArguments arguments;
      arguments.iterations = iterations;
      std::string message;
      const int status =
          call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, img.image, layer, arguments, 16, &message);
      std::printf("%s beside the layer: status %d, \"%s\"\n", what.c_str(), status,
                  message.c_str());
      checks.expect(status == GIMP_PDB_EXECUTION_ERROR && !message.empty(),
                    format("%s: an execution error with a message (%d)", what.c_str(), status));
      checks.expect(image_state(img.image) == before && selection_mask(img.image) == mask,
                    what + ": the selection is as it was: " + describe(image_state(img.image)));
      if (path != -1) {
        bool closed = true;
        const std::vector<gint32> strokes = strokes_of(path);
        checks.expect(
            strokes.size() == 1 && stroke_points(path, strokes[0], &closed) == beside && !closed,
            what + ": the user's stroke is as it was, still open");
      }
      gimp_image_delete(img.image);
    }
  }
}

SCENARIO(outline_of_no_area_over_an_object_leaves_the_selection) {
  expect_done_messages(0);
  expect_calling_errors();
  // Over a disc the image force keeps such outlines from shrinking to a
  // point: they end as slivers of no area, whose antialiased edge selects
  // no pixel even half. That is no result: the run fails and changes nothing.
  struct Case {
    const char* what;
    std::vector<double> stroke;  // a first path's first stroke; empty: specks selected
  } cases[] = {
      {"a stroke along a line across the disc",
       {30, 20, 30, 20, 30, 20, 80, 64, 80, 64, 80, 64, 135, 110, 135, 110, 135, 110}},
      {"a selection of one-pixel specks over the disc", {}},
  };
  for (const Case& c : cases) {
    const TestImage img =
        make_image(160, 128, GIMP_RGB, GIMP_RGB_IMAGE, [](int x, int y, guchar* p) {
          p[0] = p[1] = p[2] = std::hypot(x + 0.5 - 80, y + 0.5 - 64) <= 34 ? 40 : 220;
        });
    gint32 path = -1;
    if (c.stroke.empty()) {
      for (int y = 0; y < 128; y += 7)
        for (int x = 0; x < 160; x += 7)
          gimp_image_select_rectangle(img.image, GIMP_CHANNEL_OP_ADD, x, y, 1, 1);
    } else {
      path = add_path(img.image, "user path", {c.stroke}, false, 0);
    }
    SettingArguments arguments;
    arguments.export_path = 1;
    const std::vector<guchar> mask = selection_mask(img.image);
    const ImageState before = image_state(img.image);
    std::string message;
    const int status = call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, img.image, img.layer,
                                      arguments, 16, &message);
    std::printf("%s: status %d, \"%s\"\n", c.what, status, message.c_str());
    checks.expect(status == GIMP_PDB_EXECUTION_ERROR &&
                      message.find("encloses no pixel") != std::string::npos,
                  format("%s: an execution error that says why (status %d, \"%s\")", c.what, status,
                         message.c_str()));
    checks.expect(selection_mask(img.image) == mask,
                  format("%s: the selection is as it was", c.what));
    checks.expect(image_state(img.image) == before,
                  format("%s: no path kept: ", c.what) + describe(image_state(img.image)));
    if (path != -1) {
      bool closed = true;
      const std::vector<gint32> strokes = strokes_of(path);
      checks.expect(
          strokes.size() == 1 && stroke_points(path, strokes[0], &closed) == c.stroke && !closed,
          format("%s: the user's stroke is as it was", c.what));
    }
    gimp_image_delete(img.image);
  }
}

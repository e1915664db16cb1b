// The shape of what an object run selects, as GIMP reads it: every part and
// every hole of the start comes back, nested or touching the border, and the
// kept path is one stroke per part and hole that GIMP turns back into the
// same selection.

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "../driver/host.h"
#include "../driver/object_host.h"
#include "../driver/scenario.h"

namespace {

using Shape = std::function<bool(double x, double y)>;

bool in_disc(double x, double y, double cx, double cy, double r) {
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}
bool in_box(double x, double y, double x0, double y0, double x1, double y1) {
  return x >= x0 && x < x1 && y >= y0 && y < y1;
}

// Pixels of the image whose selection reads >= 128, one flag each.
std::vector<bool> selected(gint32 image) {
  const std::vector<guchar> bytes = selection_bytes(image);
  std::vector<bool> flags(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) flags[i] = bytes[i] >= 128;
  return flags;
}

gint32 path_named(gint32 image, const char* wanted) {
  for (gint32 path : paths_of(image)) {
    gchar* name = gimp_item_get_name(path);
    const bool same = std::strcmp(name, wanted) == 0;
    g_free(name);
    if (same) return path;
  }
  return -1;
}

// Pixels that differ between the selection `result` and the one GIMP's own
// path-to-selection makes of `path` (which replaces the image's selection).
long differ_from_path_selection(gint32 image, gint32 path, const std::vector<bool>& result) {
  gimp_image_select_item(image, GIMP_CHANNEL_OP_REPLACE, path);
  const std::vector<bool> again = selected(image);
  long differ = 0;
  for (size_t i = 0; i < result.size(); ++i) differ += result[i] != again[i];
  return differ;
}

// Two nested rings about (cx, cy), radii 80 / 55 and 35 / 15, each edge moved
// `grow` pixels away from the ring's middle: 0 gives the object, 4 its start.
Shape nested_rings(double cx, double cy, double grow) {
  return [=](double x, double y) {
    return (in_disc(x, y, cx, cy, 80 + grow) && !in_disc(x, y, cx, cy, 55 - grow)) ||
           (in_disc(x, y, cx, cy, 35 + grow) && !in_disc(x, y, cx, cy, 15 - grow));
  };
}

// 15 x 15 squares of 6 px in cells of 14 from (20, 20), each grown by `grow`.
Shape square_grid(double grow) {
  return [=](double x, double y) {
    const int i = static_cast<int>(x - 20) / 14, j = static_cast<int>(y - 20) / 14;
    return x >= 20 && y >= 20 && i < 15 && j < 15 &&
           in_box(x, y, 23 - grow + 14 * i, 23 - grow + 14 * j, 29 + grow + 14 * i,
                  29 + grow + 14 * j);
  };
}

struct Case {
  const char* what;
  int width, height;
  Shape object;        // dark on a light ground
  Shape start;         // the selection the run starts from
  size_t rings;        // parts and holes of the object
  int dx = 0, dy = 0;  // the layer's offsets: it may reach past the canvas
};

}  // namespace

SCENARIO(object_parts_and_holes_come_back_and_the_kept_path_selects_them_again) {
  const Case cases[] = {
      {"a ring around an island with a hole of its own", 200, 200, nested_rings(100, 100, 0),
       nested_rings(100, 100, 4), 4},
      {"a part in the corner with holes through its edges and one inside", 160, 140,
       [](double x, double y) {
         return in_box(x, y, 0, 0, 120, 100) && !in_box(x, y, 50, 0, 70, 30) &&
                !in_box(x, y, 50, 45, 70, 65);
       },
       [](double x, double y) {
         return in_box(x, y, 0, 0, 125, 105) && !in_box(x, y, 54, 0, 66, 26) &&
                !in_box(x, y, 54, 49, 66, 61);
       },
       2},
      {"two squares meeting at a corner", 200, 200,
       [](double x, double y) {
         return in_box(x, y, 40, 40, 100, 100) || in_box(x, y, 100, 100, 160, 160);
       },
       [](double x, double y) {
         return in_box(x, y, 36, 36, 104, 104) || in_box(x, y, 96, 96, 164, 164);
       },
       1},  // one part, as the engine counts parts: with their diagonal neighbours
      {"a ring one pixel wide", 200, 200,
       [](double x, double y) {
         return in_box(x, y, 40, 40, 160, 160) && !in_box(x, y, 41, 41, 159, 159);
       },
       [](double x, double y) {
         return in_box(x, y, 36, 36, 164, 164) && !in_box(x, y, 45, 45, 155, 155);
       },
       2},
      // 225 squares of 6 x 6, each in a loose square of its own: each part
      // is a small share of the whole start, and none is a speck.
      {"225 small squares, each in a part of its own", 250, 250, square_grid(0), square_grid(3),
       225},
      {"the nested rings on a layer reaching past the canvas's left and bottom edges", 200, 200,
       nested_rings(70, 120, 0), nested_rings(70, 120, 4), 4, -30, 20},
      // Squares of 16 px, each in a part of 30 of its own, beside a part of
      // 600 (and one in its hole): each is under 1/500 of the large part,
      // and no speck beside the part drawn around it.
      {"small parts beside a large one and in its hole", 1500, 1000,
       [](double x, double y) {
         bool small = in_box(x, y, 392, 492, 408, 508);
         for (const double cx : {1000., 1350.})
           for (const double cy : {200., 800.})
             small = small || in_box(x, y, cx - 8, cy - 8, cx + 8, cy + 8);
         return small || (in_box(x, y, 160, 260, 640, 740) && !in_box(x, y, 280, 380, 520, 620));
       },
       [](double x, double y) {
         bool small = in_box(x, y, 385, 485, 415, 515);
         for (const double cx : {1000., 1350.})
           for (const double cy : {200., 800.})
             small = small || in_box(x, y, cx - 15, cy - 15, cx + 15, cy + 15);
         return small || (in_box(x, y, 100, 200, 700, 800) && !in_box(x, y, 300, 400, 500, 600));
       },
       7},
  };
  for (const Case& c : cases) {
    const TestImage img = make_image(c.width, c.height, GIMP_RGB, GIMP_RGB_IMAGE);
    gimp_layer_set_offsets(img.layer, c.dx, c.dy);
    fill_drawable(img.layer, [&](int x, int y, guchar* p) {
      p[0] = p[1] = p[2] = c.object(x + c.dx + 0.5, y + c.dy + 0.5) ? 40 : 215;
    });
    // What can be selected: the object where the layer lies on the canvas.
    const Shape object = [&](double x, double y) {
      return c.object(x, y) && x >= c.dx && y >= c.dy && x < c.dx + c.width && y < c.dy + c.height;
    };
    Photo start{c.width, c.height, {}};
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) start.values.push_back(c.start(x + 0.5, y + 0.5) ? 255 : 0);
    select_mask(img.image, start);
    const std::vector<double> user = {2, 2,  2, 2,  2,  2,  20, 2,  20,
                                      2, 20, 2, 20, 20, 20, 20, 20, 20};
    add_path(img.image, "User path", {user}, false, 0);
    const ImageState before = image_state(img.image);

    ObjectArguments arguments;
    arguments.keep_path = 1;
    const ObjectCall call = call_object(GIMP_RUN_NONINTERACTIVE, img.image, img.layer, arguments);
    if (!checks.expect(
            call.status == GIMP_PDB_SUCCESS,
            format("%s: the run succeeds (%d %s)", c.what, call.status, call.message.c_str())))
      continue;
    const double iou = selection_iou(img.image, object);
    std::printf("%s: IoU %.3f\n", c.what, iou);
    checks.expect(iou >= 0.98, format("%s: IoU %.3f, at least 0.98", c.what, iou));

    const ImageState after = image_state(img.image);
    checks.expect(
        after.layers == before.layers && gimp_image_get_active_layer(img.image) == img.layer,
        format("%s: the layers and the active one are as before", c.what));
    const gint32 user_path = path_named(img.image, "User path");
    bool closed = true;
    checks.expect(user_path != -1 && strokes_of(user_path).size() == 1 &&
                      stroke_points(user_path, strokes_of(user_path)[0], &closed) == user &&
                      !closed,
                  format("%s: the user's path is untouched", c.what));
    const gint32 kept = path_named(img.image, "Vilo object");
    if (!checks.expect(
            kept != -1 && after.path_names.size() == 2,
            format("%s: one kept path beside the user's: %s", c.what, describe(after).c_str())))
      continue;
    const size_t strokes = strokes_of(kept).size();
    checks.expect(strokes == c.rings,
                  format("%s: the kept path has %zu strokes, one per part and hole (%zu)", c.what,
                         strokes, c.rings));

    // GIMP's own path-to-selection of the kept path gives the result back.
    const long differ = differ_from_path_selection(img.image, kept, selected(img.image));
    checks.expect(differ == 0, format("%s: %ld pixels differ between the result and the kept "
                                      "path made a selection",
                                      c.what, differ));
  }
}

namespace {

// A stroke's control points for polygon anchors (both handles on each).
std::vector<double> anchors(std::initializer_list<std::pair<double, double>> points) {
  std::vector<double> controls;
  for (const auto& [x, y] : points)
    for (int k = 0; k < 3; ++k) controls.insert(controls.end(), {x, y});
  return controls;
}

}  // namespace

SCENARIO(object_starts_from_awkward_strokes_as_they_enclose) {
  // Two discs side by side; each stroke encloses both or the left alone.
  const auto left = [](double x, double y) { return in_disc(x, y, 45, 64, 24); };
  const auto right = [](double x, double y) { return in_disc(x, y, 125, 64, 22); };
  struct StrokeCase {
    const char* what;
    std::vector<double> stroke;
    bool closed;
    bool both;
    int dx = 0, dy = 0;  // the layer's offsets
  };
  const StrokeCase cases[] = {
      {"a figure eight, one loop round each disc",
       anchors({{10, 20}, {160, 108}, {160, 20}, {10, 108}}), true, true},
      {"an open stroke round the left disc, its anchors doubled",
       anchors({{10, 28}, {10, 28}, {84, 28}, {84, 100}, {84, 100}, {10, 100}}), false, false},
      {"a stroke round both discs that runs twice round the left one",
       anchors({{10, 28},
                {84, 28},
                {84, 100},
                {10, 100},
                {12, 30},
                {82, 30},
                {82, 98},
                {165, 98},
                {165, 30},
                {82, 30},
                {82, 98},
                {12, 98}}),
       true, true},
      {"a stroke running off the canvas round the left disc",
       anchors({{-60, -40}, {84, -40}, {84, 100}, {-60, 100}}), true, false},
      {"a stroke round the left disc of a layer moved left past the canvas",
       anchors({{0, 28}, {64, 28}, {64, 100}, {0, 100}}), true, false, -20, 0},
  };
  for (const StrokeCase& c : cases) {
    const TestImage img = make_image(180, 128, GIMP_RGB, GIMP_RGB_IMAGE);
    gimp_layer_set_offsets(img.layer, c.dx, c.dy);
    fill_drawable(img.layer, [&](int x, int y, guchar* p) {
      p[0] = p[1] = p[2] = left(x + 0.5, y + 0.5) || right(x + 0.5, y + 0.5) ? 40 : 215;
    });
    const gint32 path = add_path(img.image, "User path", {c.stroke}, c.closed, 0);
    const ImageState before = image_state(img.image);
    const ObjectCall call = call_object(GIMP_RUN_NONINTERACTIVE, img.image, img.layer);
    if (!checks.expect(
            call.status == GIMP_PDB_SUCCESS,
            format("%s: the run succeeds (%d %s)", c.what, call.status, call.message.c_str())))
      continue;
    const double iou = selection_iou(img.image, [&](double x, double y) {
      x -= c.dx, y -= c.dy;
      return x >= 0 && x < 180 && (left(x, y) || (c.both && right(x, y)));
    });
    std::printf("%s: IoU %.3f\n", c.what, iou);
    checks.expect(iou >= 0.95, format("%s: %s selected, IoU %.3f", c.what,
                                      c.both ? "both discs" : "the left disc alone", iou));
    bool closed = !c.closed;
    const std::vector<gint32> strokes = strokes_of(path);
    checks.expect(image_state(img.image).path_names == before.path_names && strokes.size() == 1 &&
                      stroke_points(path, strokes[0], &closed) == c.stroke && closed == c.closed,
                  format("%s: the user's path is as it was", c.what));
  }
}

SCENARIO(object_a_dot_brushed_in_a_filled_pin_hole_is_no_hole_in_the_kept_path) {
  // A dark disc with a light ring in it, a pin-hole too small to keep, and
  // a dark dot in that ring brushed as object: the pin-hole is filled in,
  // and the dot, brushed, stays. GIMP fills a path even-odd, so the dot's
  // stroke inside the disc's made a hole of the kept path's selection.
  const int size = 800;
  const auto object = [](double x, double y) {
    return in_disc(x, y, 400, 400, 350) &&
           !(in_disc(x, y, 550, 400, 7) && !in_disc(x, y, 550, 400, 2.5));
  };
  const TestImage img = make_image(
      size, size, GIMP_RGB, GIMP_RGB_IMAGE,
      [&](int x, int y, guchar* p) { p[0] = p[1] = p[2] = object(x + 0.5, y + 0.5) ? 51 : 204; });
  gimp_image_select_ellipse(img.image, GIMP_CHANNEL_OP_REPLACE, 20, 20, 760, 760);
  ObjectArguments arguments;
  arguments.keep_path = 1;
  arguments.hints = add_hints_channel(img.image, [](int x, int y) -> guchar {
    return in_disc(x + 0.5, y + 0.5, 550, 400, 2) ? 255 : 0;
  });
  const ObjectCall call = call_object(GIMP_RUN_NONINTERACTIVE, img.image, img.layer, arguments);
  if (!checks.expect(call.status == GIMP_PDB_SUCCESS, "the run succeeds: " + call.message)) return;
  const std::vector<bool> result = selected(img.image);
  long dot = 0;
  for (int y = 390; y < 410; ++y)
    for (int x = 540; x < 560; ++x) dot += !result[static_cast<size_t>(y) * size + x];
  checks.expect(dot == 0, format("%ld pixels round the dot are not selected", dot));
  const gint32 kept = path_named(img.image, "Vilo object");
  if (!checks.expect(kept != -1, "the path is kept")) return;
  const long differ = differ_from_path_selection(img.image, kept, result);
  checks.expect(differ == 0, format("%ld pixels differ between the result and the kept path made "
                                    "a selection (%zu strokes)",
                                    differ, strokes_of(kept).size()));
}

SCENARIO(object_with_reach_zero_selects_nothing_past_the_start) {
  // A dark square larger than the ellipse selected across it, and a small
  // hole cut in the selection over the square: with reach 0 the result
  // stays inside the selection, the hole a hole.
  const int size = 400;
  const TestImage img =
      make_image(size, size, GIMP_RGB, GIMP_RGB_IMAGE, [](int x, int y, guchar* p) {
        p[0] = p[1] = p[2] = in_box(x + 0.5, y + 0.5, 50, 50, 350, 350) ? 51 : 204;
      });
  gimp_image_select_ellipse(img.image, GIMP_CHANNEL_OP_REPLACE, 20, 20, 360, 360);
  gimp_image_select_rectangle(img.image, GIMP_CHANNEL_OP_SUBTRACT, 250, 190, 20, 20);
  const std::vector<bool> start = selected(img.image);
  ObjectArguments arguments;
  arguments.reach = 0;
  const ObjectCall call = call_object(GIMP_RUN_NONINTERACTIVE, img.image, img.layer, arguments);
  if (!checks.expect(call.status == GIMP_PDB_SUCCESS, "the run succeeds: " + call.message)) return;
  const std::vector<bool> result = selected(img.image);
  long past = 0, in_hole = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const size_t i = static_cast<size_t>(y) * size + x;
      past += result[i] && !start[i];
      in_hole += result[i] && in_box(x + 0.5, y + 0.5, 250, 190, 270, 210);
    }
  checks.expect(
      past == 0 && in_hole == 0,
      format("%ld pixels selected past the start, %ld of them in its hole", past, in_hole));
  const double iou = selection_iou(img.image, [&](double x, double y) {
    return in_box(x, y, 50, 50, 350, 350) &&
           start[static_cast<size_t>(y) * size + static_cast<size_t>(x)];
  });
  std::printf("the square within the start: IoU %.3f\n", iou);
  checks.expect(iou >= 0.98, format("the square within the start: IoU %.3f, at least 0.98", iou));
}

// A part of a start of many parts on a large layer that runs alone at full
// size reaches as far as the result of the part beside it does: a coin in a
// small box past a large disc, joined to the disc by a line that shows only
// at full size. The kept path selects what the run selected, with no hole
// where the two meet.
SCENARIO(object_a_part_run_alone_beside_a_found_object_keeps_a_path_that_selects_it_again) {
  const int width = 2000, height = 1500;
  const Shape object = [](double x, double y) {
    return in_disc(x, y, 600, 750, 300) || in_disc(x, y, 962, 750, 7) ||
           (x > 880 && x < 962 && std::abs(y - 750) < 2);
  };
  const TestImage img = make_image(width, height, GIMP_GRAY, GIMP_GRAY_IMAGE);
  // A fixed grain on the ground and the object, as a camera gives.
  std::vector<guchar> grey(static_cast<size_t>(width) * height);
  uint32_t r = 12345;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      r = r * 1664525u + 1013904223u;
      const double grain = (static_cast<double>(r >> 8) / 16777216. - 0.5) * 0.06;
      const double v = (object(x + 0.5, y + 0.5) ? 0.25 : 0.8) + grain;
      grey[static_cast<size_t>(y) * width + x] = static_cast<guchar>(std::lround(v * 255));
    }
  fill_drawable(img.layer,
                [&](int x, int y, guchar* p) { p[0] = grey[static_cast<size_t>(y) * width + x]; });
  // Two plain boxes in far corners spread the start over the layer, so
  // that the coin's box is a few working pixels across.
  Photo start{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double u = x + 0.5, v = y + 0.5;
      const bool in = in_box(u, v, 90, 90, 110, 110) || in_box(u, v, 1890, 1390, 1910, 1410) ||
                      in_box(u, v, 952, 740, 972, 760) || in_disc(u, v, 600, 750, 330);
      start.values.push_back(in ? 255 : 0);
    }
  select_mask(img.image, start);
  ObjectArguments arguments;
  arguments.keep_path = 1;
  arguments.reach = 60;
  const ObjectCall call = call_object(GIMP_RUN_NONINTERACTIVE, img.image, img.layer, arguments);
  if (!checks.expect(call.status == GIMP_PDB_SUCCESS,
                     format("the run succeeds (%d %s)", call.status, call.message.c_str())))
    return;
  const std::vector<bool> result = selected(img.image);
  long coin = 0;
  for (int y = 740; y < 760; ++y)
    for (int x = 952; x < 972; ++x) coin += result[static_cast<size_t>(y) * width + x];
  checks.expect(coin > 0, "the coin's box is selected");
  const gint32 kept = path_named(img.image, "Vilo object");
  if (!checks.expect(kept != -1, "the result is kept as a path")) return;
  const long differ = differ_from_path_selection(img.image, kept, result);
  checks.expect(differ == 0, format("%ld pixels differ between the result and the kept path "
                                    "made a selection",
                                    differ));
}

// What a user sees of a selection run: where the outline comes from, what
// the image holds afterwards, and whether the selection finds the object.

#include <gegl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "../driver/host.h"
#include "../driver/scenario.h"

namespace {

// Runs the plug-in's procedure through the host on small synthetic images and compares the image's
// state before and after. A scenario draws a scene, chooses where the outline starts (a selection,
// the first path's first stroke, or neither, which gives a frame around the layer), calls the
// procedure and then measures the selection or reads back the result path. Selections are judged
// by their overlap with a known disc, paths by exact equality of their control points. A run
// leaves its selection behind, so a second run on the same image needs that cleared first, or it
// would start from the earlier result.
constexpr const char* BASIC = "vilo-plug-in";
constexpr int SUCCESS = GIMP_PDB_SUCCESS;

// A disc in continuous image coordinates, where pixel i covers i to i + 1. Callers that test
// pixels must therefore pass pixel centres, as disc_image does by adding 0.5.
struct Disc {
  double cx, cy, r;
  bool contains(double x, double y) const {
    // Compares squared distances, so no root is taken, and a point exactly on the rim counts as
    // inside.
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
  }
};

// A clean disc of one grey on a field of another, in an RGB layer.
TestImage disc_image(int width, int height, const Disc& disc, guchar inside, guchar outside,
                     GimpImageType type = GIMP_RGB_IMAGE) {
  // Only the two 8-bit colour types are told apart here: anything but RGBA is written as three
  // bytes a pixel, so a grey type must not be passed.
  const int bpp = type == GIMP_RGBA_IMAGE ? 4 : 3;
  return make_image(width, height, GIMP_RGB, type, [=](int x, int y, guchar* pixel) {
    // Takes the value at the pixel's centre, with no smoothing at the rim. For kDisc, pixel (87,
    // 50) lies 27.5 across and 0.5 down from the centre, 756.5 <= 784, and is inside; pixel (88,
    // 50) gives 812.5 and is outside.
    const guchar value = disc.contains(x + 0.5, y + 0.5) ? inside : outside;
    for (int c = 0; c < 3; ++c) pixel[c] = value;
    // Opaque everywhere, so flattening mixes no background colour into the disc or its ground.
    if (bpp == 4) pixel[3] = 255;
  });
}

// Spans x 32 to 88 and y 22 to 78. On the usual 120 x 100 image that leaves ground on every side,
// so a frame around the layer starts clear of the disc.
const Disc kDisc{60, 50, 28};

// Selects x 24 to 108 and y 16 to 90, centred on (66, 53) instead of the disc's (60, 50). The
// ellipse holds the whole disc, so the outline has to shrink by a different amount on each side.
void select_rough_ellipse(gint32 image) {
  // Larger than the disc and off its centre, as a quick hand would draw it.
  gimp_image_select_ellipse(image, GIMP_CHANNEL_OP_REPLACE, 24, 16, 84, 74);
}

// Leaves the other settings at their defaults, so two runs made with it differ in nothing but the
// export argument.
SettingArguments with_export(int32_t export_path) {
  SettingArguments a;
  a.export_path = export_path;
  return a;
}

// Reads the first stroke and ignores further ones. A path without strokes gives an empty vector,
// which callers have to tell apart from a real result.
std::vector<double> exported_points(gint32 path) {
  const std::vector<gint32> strokes = strokes_of(path);
  return strokes.empty() ? std::vector<double>{} : stroke_points(path, strokes[0]);
}

// An empty vector passes, so the scenarios also check that there are points, or how many.
bool all_finite(const std::vector<double>& values) {
  for (double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// The twelve control points of a frame around a width x height area at
// (left, top), as the run makes it.
std::vector<double> frame_points(double left, double top, double width, double height) {
  // The frame runs through the last column and row, not past them: a 120 x 100 area at (0, 0)
  // gives r = 119 and b = 99.
  const double r = left + width - 1, b = top + height - 1;
  // Clockwise on screen from the top left. The order matters, because results are compared with
  // this list element by element.
  const double corners[4][2] = {{left, top}, {r, top}, {r, b}, {left, b}};
  std::vector<double> points;
  for (const auto& c : corners) {
    // Each corner is repeated for its two handles and its anchor. With the handles on the anchor
    // the sides are straight, and four corners give 4 x 3 x 2 = 24 doubles.
    for (int k = 0; k < 3; ++k) {
      points.push_back(c[0]);
      points.push_back(c[1]);
    }
  }
  return points;
}

// Runs the basic procedure non-interactively, keeping the result path, and
// returns its control points; the path is removed again.
std::vector<double> run_and_take_path(Checks& checks, const TestImage& img,
                                      SettingArguments arguments, int32_t mode) {
  // Changes this function's own copy of the arguments. Scenarios that run with the last values set
  // export_path in the stored record as well.
  arguments.export_path = 1;
  const std::vector<gint32> before = paths_of(img.image);
  checks.expect(call_procedure(BASIC, mode, img.image, img.layer, arguments) == SUCCESS,
                "the run succeeds");
  const std::vector<gint32> after = paths_of(img.image);
  // An empty result stands for a failed run. A caller that compares two runs must rule it out,
  // since two failures would compare equal.
  if (!checks.expect(after.size() == before.size() + 1, "the run left its path")) return {};
  // The new path is found as the id that was not there before the run, not by name or position, so
  // paths the scenario added itself are not mistaken for it.
  gint32 path = -1;
  for (gint32 candidate : after) {
    if (std::find(before.begin(), before.end(), candidate) == before.end()) path = candidate;
  }
  std::vector<double> points = exported_points(path);
  // If the result stayed, a later run on the same image could take it as its starting outline. The
  // selection is not undone here: callers clear it between runs.
  gimp_image_remove_vectors(img.image, path);
  return points;
}

}  // namespace

// With neither a selection nor a path the outline starts as the frame around the whole layer, so
// the snake has to travel at least 22 pixels to reach the disc on any side.
SCENARIO(frame_outline_on_image_without_selection_or_paths) {
  expect_done_messages(1);
  const TestImage img = disc_image(120, 100, kDisc, 40, 220);
  const ImageState before = image_state(img.image);
  checks.expect(call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, img.image, img.layer) == SUCCESS,
                "the run succeeds");
  const ImageState after = image_state(img.image);
  // Checked apart from the overlap, so that a run that selects nothing is reported as such and not
  // just as a poor fit.
  checks.expect(!after.selection_empty, "a selection grew from the frame: " + describe(after));
  checks.expect(after.layers == before.layers, "the layer stack is as before");
  checks.expect(after.path_names.empty(), "no path is left behind");
  const double overlap =
      selection_overlap(img.image, [](double x, double y) { return kDisc.contains(x, y); });
  std::printf("overlap with the disc from the frame: %.3f\n", overlap);
  checks.expect(overlap >= 0.95, format("the frame closes in on the disc (overlap %.3f)", overlap));
}

// The image has no selection, so the path supplies the outline. The run closes the user's own
// stroke as a lasting change, and this scenario pins down that nothing else in the path changes
// with it.
SCENARIO(open_first_stroke_of_first_path_is_closed_and_others_untouched) {
  const TestImage img = disc_image(120, 100, kDisc, 40, 220);
  // A rectangle from (20, 20) to (100, 85), which encloses the disc, written as four triples whose
  // handles lie on their anchors.
  const std::vector<double> first = {20,  20, 20,  20, 20,  20, 100, 20, 100, 20, 100, 20,
                                     100, 85, 100, 85, 100, 85, 20,  85, 20,  85, 20,  85};
  // The handles differ from their anchors here, so a stroke that was rebuilt from its anchors
  // alone would not compare equal.
  const std::vector<double> second = {5, 5, 6, 6, 7, 7, 30, 5, 31, 6, 32, 7};
  const gint32 path = add_path(img.image, "user path", {first, second}, false, 0);
  call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, img.image, img.layer);

  const std::vector<gint32> strokes = strokes_of(path);
  if (!checks.expect(strokes.size() == 2,
                     format("the path keeps 2 strokes, has %zu", strokes.size()))) {
    return;
  }
  bool closed = false;
  // stroke_points sets closed while the left side of && is evaluated, so the flag must be read
  // after the comparison. The same variable is written again for the second stroke.
  checks.expect(stroke_points(path, strokes[0], &closed) == first && closed,
                "the first stroke has its points and is closed now");
  checks.expect(stroke_points(path, strokes[1], &closed) == second && !closed,
                "the second stroke is unchanged and still open");
  const ImageState after = image_state(img.image);
  // Comparing the whole list catches a result path left behind as well as a user path that was
  // lost or renamed.
  checks.expect(after.path_names == std::vector<std::string>{"user path"},
                "only the user's path is in the image: " + describe(after));
  checks.expect(!after.selection_empty, "the run made a selection");
}

// Two runs on equal images: one with no path at all, as the reference, and one whose first path is
// empty. Equal control points show that the second also started from the frame.
SCENARIO(first_path_without_strokes_falls_back_to_the_frame) {
  const TestImage framed = disc_image(120, 100, kDisc, 40, 220);
  const std::vector<double> from_frame =
      run_and_take_path(checks, framed, {}, GIMP_RUN_NONINTERACTIVE);

  const TestImage img = disc_image(120, 100, kDisc, 40, 220);
  // A usable stroke in the later path makes a wrong choice visible: a run that moved on to it
  // would start from this 40-pixel square and not from the frame.
  const std::vector<double> square = {40, 30, 40, 30, 40, 30, 80, 30, 80, 30, 80, 30,
                                      80, 70, 80, 70, 80, 70, 40, 70, 40, 70, 40, 70};
  add_path(img.image, "later path", {square}, true, 0);
  add_path(img.image, "empty first path", {}, true, 0);
  const std::vector<double> result = run_and_take_path(checks, img, {}, GIMP_RUN_NONINTERACTIVE);
  // The doubles are compared exactly, which holds only if both runs took the same steps from the
  // same points. The check for an empty result keeps two failed runs from passing.
  checks.expect(!result.empty() && result == from_frame,
                format("the result is the one grown from the frame (%zu and %zu doubles, first "
                       "x %.3f and %.3f)",
                       result.size(), from_frame.size(), result.empty() ? -1.0 : result[0],
                       from_frame.empty() ? -1.0 : from_frame[0]));
}

// Starting from a selection, the host traces it into a path for the run to work on. That path is a
// by-product and must be gone afterwards, since no export was asked for.
SCENARIO(selection_path_made_by_the_host_is_removed) {
  expect_done_messages(1);
  const TestImage img = disc_image(120, 100, kDisc, 40, 220);
  select_rough_ellipse(img.image);
  const ImageState before = image_state(img.image);
  call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, img.image, img.layer);
  const ImageState after = image_state(img.image);
  checks.expect(after.path_names.empty(), "no path is left: " + describe(after));
  checks.expect(after.layers == before.layers, "the layer stack is as before");
  // The path names and layers are checked just above, so a state that differs from the earlier one
  // points to the selection itself.
  checks.expect(!after.selection_empty && !(after == before),
                "the rough selection was replaced: " + describe(after));
}

// Runs twice on one image, first without and then with export, so the single path found at the end
// can only come from the second run.
SCENARIO(export_path_keeps_one_closed_vilo_path) {
  const TestImage img = disc_image(120, 100, kDisc, 40, 220);
  const ImageState before = image_state(img.image);
  call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, img.image, img.layer, with_export(0));
  checks.expect(image_state(img.image).path_names.empty(), "export_path 0 keeps no path");

  // The first run left its selection; without clearing it, the second run would start from that
  // and not from the frame.
  gimp_selection_none(img.image);
  // Uses 2 and not 1, to show that the path is kept for a nonzero value other than 1 too.
  call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, img.image, img.layer, with_export(2));
  const ImageState after = image_state(img.image);
  if (!checks.expect(after.path_names == std::vector<std::string>{"Vilo path"},
                     "export_path 2 keeps \"Vilo path\": " + describe(after))) {
    return;
  }
  const gint32 path = paths_of(img.image)[0];
  const std::vector<gint32> strokes = strokes_of(path);
  // Stays false unless there is exactly one stroke, because stroke_points is not called otherwise;
  // the check below then fails as it should.
  bool closed = false;
  const std::vector<double> points =
      strokes.size() == 1 ? stroke_points(path, strokes[0], &closed) : std::vector<double>{};
  checks.expect(strokes.size() == 1 && closed, "the path holds one closed stroke");
  // One anchor takes six doubles: handle, anchor and handle, with x and y for each. A remainder
  // would mean a cut-off triple.
  checks.expect(!points.empty() && points.size() % 6 == 0,
                format("the stroke is whole Bezier triples (%zu doubles)", points.size()));
  checks.expect(after.layers == before.layers, "the layer stack is as before");
}

// Covers a blur that works and one the host refuses. In both, the blur must stay out of the user's
// image: same pixels, same layers, same active layer.
SCENARIO(blur_changes_neither_layers_nor_user_pixels) {
  expect_done_messages(2);
  const TestImage img = disc_image(120, 100, kDisc, 40, 220);
  // Read before the run, so the comparison is with the layer as drawn and not with what the run
  // made of it.
  const std::vector<guchar> pixels = read_pixels(img.layer);
  const ImageState before = image_state(img.image);
  SettingArguments blurred;
  blurred.gaussian_blur = 1;
  blurred.blur_radius = 3.0;
  call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, img.image, img.layer, blurred);
  checks.expect(read_pixels(img.layer) == pixels, "the user's pixels are unchanged");
  checks.expect(image_state(img.image).layers == before.layers, "the layer stack is as before");
  // A working layer put into the image would become the active one, and removing it need not bring
  // the user's choice back.
  checks.expect(gimp_image_get_active_layer(img.image) == img.layer,
                "the user's layer is still the active one");

  // The host refuses a negative radius: the run goes on unblurred.
  expect_calling_errors();
  // Without this the check below that something is selected could pass on the first run's
  // selection alone.
  gimp_selection_none(img.image);
  blurred.blur_radius = -2.0;
  checks.expect(
      call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, img.image, img.layer, blurred) == SUCCESS,
      "a run whose blur fails still succeeds");
  checks.expect(!image_state(img.image).selection_empty, "and still selects");
  checks.expect(image_state(img.image).layers == before.layers, "the layer stack is as before");
}

// Selects on a clean float layer first, then on copies of the scene with one odd pixel, and
// compares the two selections pixel by pixel. The clean result is the yardstick, not the ideal
// disc.
SCENARIO(blurred_float_layer_with_a_nan_or_infinite_pixel_selects_as_without_it) {
  // One odd pixel in a corner of a float layer, far from the object: the
  // blur must not carry it over the layer and leave the snake nothing to see.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    float value;
    bool in_alpha;
  } cases[] = {{"NaN colour", nan, false},
               {"infinite colour", inf, false},
               {"minus infinite colour", -inf, false},
               {"NaN alpha", nan, true},
               {"infinite alpha", inf, true}};
  SettingArguments blurred;
  blurred.gaussian_blur = 1;
  // Builds the same scene for the clean and the odd layers, so the pixel is the one difference.
  // The conversion to float has to come before the pixel is written, as 8-bit channels cannot hold
  // NaN or infinity.
  auto float_disc = [] {
    const TestImage img = disc_image(120, 100, kDisc, 40, 220, GIMP_RGBA_IMAGE);
    gimp_image_convert_precision(img.image, GIMP_PRECISION_FLOAT_LINEAR);
    select_rough_ellipse(img.image);
    return img;
  };
  auto selected = [](gint32 image) {
    std::vector<bool> inside;
    // Reduces the mask to in or out at half of its 0 to 255 range, so slight differences in soft
    // edge values do not count.
    for (guchar v : selection_mask(image)) inside.push_back(v >= 128);
    return inside;
  };
  const TestImage clean = float_disc();
  call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, clean.image, clean.layer, blurred);
  const std::vector<bool> expected = selected(clean.image);
  // GEGL must be initialised in the driver's own process before buffers and babl formats are used
  // here.
  gegl_init(nullptr, nullptr);
  for (const Case& c : cases) {
    const TestImage img = float_disc();
    std::array<float, 4> pixel = {0.8f, 0.8f, 0.8f, 1.f};
    // Touches either the alpha (k = 3) or the three colours (k = 0 to 2), so a failure tells which
    // kind of channel was to blame.
    for (size_t k = c.in_alpha ? 3 : 0; k < (c.in_alpha ? 4u : 3u); ++k) pixel[k] = c.value;
    GeglBuffer* buffer = gimp_drawable_get_buffer(img.layer);
    // One pixel at (4, 4), outside the rough selection, which starts at x 24 and y 16. The fit has
    // no reason of its own to go near it.
    const GeglRectangle corner = {4, 4, 1, 1};
    gegl_buffer_set(buffer, &corner, 0, babl_format("RGBA float"), pixel.data(),
                    GEGL_AUTO_ROWSTRIDE);
    g_object_unref(buffer);
    const int status =
        call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, img.image, img.layer, blurred);
    const std::vector<bool> got = selected(img.image);
    long both = 0, either = 0;
    // Stops at the shorter mask so neither vector is read past its end. both counts pixels
    // selected in the two masks, either those selected in at least one.
    for (size_t i = 0; i < got.size() && i < expected.size(); ++i)
      both += got[i] && expected[i], either += got[i] || expected[i];
    // Two empty selections give 0, not a perfect score, so runs that select nothing fail the
    // check. The cast keeps the division from being cut to an integer.
    const double iou = either == 0 ? 0.0 : static_cast<double>(both) / either;
    std::printf("%s: IoU with the clean layer's selection %.3f\n", c.what, iou);
    checks.expect(status == SUCCESS && iou >= 0.97,
                  format("%s: the selection is the clean layer's (status %d, IoU %.3f)", c.what,
                         status, iou));
  }
}

// On an indexed layer the fit does not move the outline, so the starting outline comes back point
// for point. That makes this the place to check exactly which outline a run starts from.
SCENARIO(indexed_image_keeps_the_initial_outline) {
  const TestImage img = disc_image(120, 100, kDisc, 40, 220);
  gimp_image_convert_indexed(img.image, GIMP_CONVERT_DITHER_NONE, GIMP_CONVERT_PALETTE_GENERATE, 16,
                             FALSE, FALSE, "");
  checks.expect(gimp_drawable_is_indexed(img.layer), "the layer is indexed");
  const std::vector<double> result = run_and_take_path(checks, img, {}, GIMP_RUN_NONINTERACTIVE);
  // Exact equality with all 24 doubles means that no point was moved and none was added by
  // resampling.
  checks.expect(result == frame_points(0, 0, 120, 100), "the result is the frame itself");

  const std::vector<double> square = {40, 30, 40, 30, 40, 30, 80, 30, 80, 30, 80, 30,
                                      80, 70, 80, 70, 80, 70, 40, 70, 40, 70, 40, 70};
  add_path(img.image, "user path", {square}, true, 0);
  // Clears the selection the first run left, so that the path just added is what the second run
  // starts from.
  gimp_selection_none(img.image);
  checks.expect(run_and_take_path(checks, img, {}, GIMP_RUN_NONINTERACTIVE) == square,
                "the result is the first path's stroke itself");
}

// The alpha is opaque throughout, so this is about the layer's type and not about blending: the
// run has to read the layer without flattening the user's own.
SCENARIO(layer_with_alpha_is_selected_and_keeps_its_alpha) {
  const TestImage img = disc_image(120, 100, kDisc, 40, 220, GIMP_RGBA_IMAGE);
  select_rough_ellipse(img.image);
  checks.expect(call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, img.image, img.layer) == SUCCESS,
                "the run succeeds");
  checks.expect(gimp_drawable_has_alpha(img.layer), "the user's layer keeps its alpha channel");
  const double overlap =
      selection_overlap(img.image, [](double x, double y) { return kDisc.contains(x, y); });
  std::printf("overlap with the disc on a layer with alpha: %.3f\n", overlap);
  checks.expect(overlap >= 0.95, format("the disc is found (overlap %.3f)", overlap));
}

// The smallest layer collapses the outline: for 1 x 1 at the origin, frame_points gives r = 0 + 1
// - 1 = 0 and b = 0, so all twelve points lie on (0, 0). Both kinds of image force must still end
// in success.
SCENARIO(single_pixel_image) {
  expect_done_messages(2);
  const TestImage img = make_image(1, 1, GIMP_RGB, GIMP_RGB_IMAGE);
  checks.expect(call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, img.image, img.layer) == SUCCESS,
                "a run on a 1 x 1 image succeeds");
  // A fresh image, so the second run does not depend on anything the first one left.
  const TestImage gvf_off = make_image(1, 1, GIMP_RGB, GIMP_RGB_IMAGE);
  SettingArguments five_by_five;
  five_by_five.image_force = 0;
  checks.expect(call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, gvf_off.image, gvf_off.layer,
                               five_by_five) == SUCCESS,
                "and with the 5x5 force");
}

// Crosses both kinds of image force with both polarities. The step at the rim is 180 grey levels
// either way and only its sign changes, so the result must not depend on which side is darker.
SCENARIO(disc_is_found_from_a_rough_selection) {
  struct Case {
    const char* what;
    guchar inside, outside;
    int32_t image_force;
  } cases[] = {{"dark disc, gradient vector field", 40, 220, 1},
               {"dark disc, 5x5 force", 40, 220, 0},
               {"light disc, gradient vector field", 220, 40, 1},
               {"light disc, 5x5 force", 220, 40, 0}};
  for (const Case& c : cases) {
    const TestImage img = disc_image(120, 100, kDisc, c.inside, c.outside);
    select_rough_ellipse(img.image);
    // Drawing the image and selecting have already marked it as changed. Without this reset the
    // dirty check at the end would pass even if the run recorded nothing.
    gimp_image_clean_all(img.image);
    SettingArguments arguments;
    arguments.image_force = c.image_force;
    call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, img.image, img.layer, arguments);
    const double overlap =
        selection_overlap(img.image, [](double x, double y) { return kDisc.contains(x, y); });
    std::printf("overlap from a rough selection, %s: %.3f\n", c.what, overlap);
    checks.expect(overlap >= 0.95, format("%s: overlap %.3f", c.what, overlap));
    checks.expect(gimp_image_is_dirty(img.image), format("%s: the run is one undo step", c.what));
  }
}

// The values are finite doubles close to the largest one, about 1.8e308, so it is the arithmetic
// of the fit that overflows, not the argument itself.
SCENARIO(settings_whose_fit_overflows_are_an_execution_error) {
  // Any double is taken; one so large that the snake's points stop being
  // finite leaves no fit: the call fails and the image is as before, rather
  // than passing the initial outline off as a result.
  expect_done_messages(0);
  expect_calling_errors();
  struct Case {
    const char* what;
    double tension, gvf_noise;
    bool from_selection;
  } cases[] = {{"tension 1e308", 1e308, 0.2, true},
               {"GVF noise 1e308", 0.7, 1e308, true},
               {"tension 1e308 from the frame", 1e308, 0.2, false}};
  for (const Case& c : cases) {
    const TestImage img = disc_image(120, 100, kDisc, 40, 220);
    if (c.from_selection) select_rough_ellipse(img.image);
    gimp_image_clean_all(img.image);
    const std::vector<guchar> mask = selection_mask(img.image);
    // Taken after the selection is made, together with the mask: the state gives the paths and
    // layers, the mask the exact selection values.
    const ImageState before = image_state(img.image);
    SettingArguments arguments;
    arguments.tension = c.tension;
    arguments.gvf_noise = c.gvf_noise;
    // Asks for a path on purpose: a failed run must not leave one even when the caller wanted it.
    arguments.export_path = 1;
    std::string message;
    const int status = call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, img.image, img.layer,
                                      arguments, 16, &message);
    checks.expect(status == GIMP_PDB_EXECUTION_ERROR && !message.empty(),
                  format("%s: an execution error with a message (%d \"%s\")", c.what, status,
                         message.c_str()));
    checks.expect(selection_mask(img.image) == mask && image_state(img.image) == before,
                  format("%s: the selection is as before, no path is left: ", c.what) +
                      describe(image_state(img.image)));
  }
}

// Each case runs twice, on an image marked clean and on one with an unsaved change. The failures
// come at different stages, so the scenario covers taking back both the traced path and the trial
// selection.
SCENARIO(failed_runs_that_tried_an_outline_leave_the_image_clean) {
  // These runs fail after GIMP traced the selection into a path, or after
  // the result was tried as a selection, both with the undo stack frozen and
  // taken back: GIMP still counts them as changes. A clean image must stay
  // clean (nothing to undo, nothing to save), a dirty one dirty.
  expect_done_messages(0);
  expect_calling_errors();  // GIMP 2.10 prints a failed call under "Calling error"
  struct Case {
    const char* what;
    bool flat;                   // a plain field, or the disc
    int side;                    // of a square selection at (50, 50); 0: kRough or the stroke
    std::vector<double> stroke;  // a first path's first stroke, when not empty
    double tension;
  } cases[] = {
      {"a traced selection whose fit overflows", false, 0, {}, 1e308},
      {"a traced selection that encloses nothing", true, 4, {}, 0.7},
      {"a stroke of two anchors", true, 0, {20, 20, 20, 20, 20, 20, 90, 70, 90, 70, 90, 70}, 0.7},
  };
  for (const Case& c : cases) {
    for (const bool dirty_before : {false, true}) {
      const std::string what = format("%s, %s before", c.what, dirty_before ? "dirty" : "clean");
      // For a flat case the ground gets the disc's own value of 40, so the layer has no edge
      // anywhere to hold the outline.
      const TestImage img = disc_image(120, 100, kDisc, 40, c.flat ? 40 : 220);
      // The stroke is looked at first, then the side. The first case has neither and gets the
      // rough ellipse, the second a 4 x 4 square, and the third an open stroke there and back
      // between (20, 20) and (90, 70), which encloses no area.
      if (!c.stroke.empty()) {
        add_path(img.image, "user path", {c.stroke}, false, 0);
      } else if (c.side > 0) {
        gimp_image_select_rectangle(img.image, GIMP_CHANNEL_OP_REPLACE, 50, 50, c.side, c.side);
      } else {
        select_rough_ellipse(img.image);
      }
      // Comes after the outline is set up, so that setup does not count as a change, and before
      // the renaming, which has to leave the image dirty.
      gimp_image_clean_all(img.image);
      // A change of the user's, still to be saved.
      if (dirty_before) gimp_item_set_name(img.layer, "renamed");
      const std::vector<guchar> mask = selection_mask(img.image);
      const ImageState before = image_state(img.image);
      SettingArguments arguments;
      arguments.tension = c.tension;
      arguments.export_path = 1;
      std::string message;
      const int status = call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, img.image, img.layer,
                                        arguments, 16, &message);
      checks.expect(status == GIMP_PDB_EXECUTION_ERROR,
                    format("%s: an execution error (%d \"%s\")", what.c_str(), status,
                           message.c_str()));
      checks.expect(selection_mask(img.image) == mask && image_state(img.image) == before,
                    what + ": the selection and the paths are as they were: " +
                        describe(image_state(img.image)));
      // Compared with the state before and not with a fixed value: a run that wiped the mark of
      // the user's own unsaved change would be as wrong as one that left a clean image dirty.
      checks.expect(gimp_image_is_dirty(img.image) == dirty_before,
                    format("%s: the image is %s", what.c_str(),
                           gimp_image_is_dirty(img.image) ? "dirty" : "clean"));
      gimp_image_delete(img.image);
    }
  }
}

// The same four combinations as from a rough selection, but starting from the frame, with a longer
// way to go. Every combination gets a new image, because the selection from one run would be the
// next one's start.
SCENARIO(disc_overlap_from_the_frame) {
  for (int32_t image_force : {1, 0}) {
    for (bool dark : {true, false}) {
      const TestImage img = disc_image(120, 100, kDisc, dark ? 40 : 220, dark ? 220 : 40);
      SettingArguments arguments;
      arguments.image_force = image_force;
      call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, img.image, img.layer, arguments);
      const double overlap =
          selection_overlap(img.image, [](double x, double y) { return kDisc.contains(x, y); });
      std::printf("overlap from the frame, %s disc, %s: %.3f\n", dark ? "dark" : "light",
                  image_force ? "gradient vector field" : "5x5 force", overlap);
      checks.expect(!image_state(img.image).selection_empty, "the frame run selects");
      checks.expect(overlap >= 0.95, format("%s disc, image force %d: overlap %.3f",
                                            dark ? "dark" : "light", image_force, overlap));
    }
  }
}

namespace {

// A 120 x 100 layer holding the dark disc on a light ground, put on top of
// the image at offsets (x, y).
gint32 add_disc_layer(gint32 image, const char* name, int x, int y) {
  const gint32 layer =
      gimp_layer_new(image, name, 120, 100, GIMP_RGB_IMAGE, 100, GIMP_LAYER_MODE_NORMAL);
  gimp_image_insert_layer(image, layer, 0, 0);
  // px and py count from the layer's own corner, so the disc stays at (60, 50) within the layer
  // wherever the layer is moved.
  fill_drawable(layer, [](int px, int py, guchar* pixel) {
    const guchar value = kDisc.contains(px + 0.5, py + 0.5) ? 40 : 220;
    for (int c = 0; c < 3; ++c) pixel[c] = value;
  });
  gimp_layer_set_offsets(layer, x, y);
  return layer;
}

}  // namespace

// Layer and image coordinates differ here by (70, 50). A run that forgot the offset on the way in
// or out would place the selection beside the disc, or read the wrong pixels.
SCENARIO(offset_layer_result_lies_on_its_pixels) {
  // The disc sits in a layer moved to (70, 50) of a larger image.
  const TestImage img = make_image(260, 200, GIMP_RGB, GIMP_RGB_IMAGE);
  const gint32 layer = add_disc_layer(img.image, "moved", 70, 50);
  // The disc in image coordinates, centred on (130, 100), since the selection is measured on the
  // whole image.
  const Disc moved{kDisc.cx + 70, kDisc.cy + 50, kDisc.r};
  gimp_image_select_ellipse(img.image, GIMP_CHANNEL_OP_REPLACE, 24 + 70, 16 + 50, 84, 74);

  call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, img.image, layer);
  const double overlap =
      selection_overlap(img.image, [&](double x, double y) { return moved.contains(x, y); });
  std::printf("overlap with the disc in a moved layer: %.3f\n", overlap);
  checks.expect(overlap >= 0.95, format("the selection lies on the disc (overlap %.3f)", overlap));

  // Without a selection or path the frame lies around the layer.
  gimp_selection_none(img.image);
  // An indexed layer hands the starting outline back unchanged, so the frame itself can be
  // compared exactly instead of a fitted result.
  gimp_image_convert_indexed(img.image, GIMP_CONVERT_DITHER_NONE, GIMP_CONVERT_PALETTE_GENERATE, 16,
                             FALSE, FALSE, "");
  // Pairs the image with the moved layer. img.layer is the plain layer below, whose frame would be
  // that of the whole canvas.
  TestImage moved_layer{img.image, layer};
  checks.expect(run_and_take_path(checks, moved_layer, {}, GIMP_RUN_NONINTERACTIVE) ==
                    frame_points(70, 50, 120, 100),
                "the frame of an unreadable layer lies around it in the image");
}

// Each case expects an error with a message, and an image with the same selection, paths and
// layers and no new change to undo.
SCENARIO(layer_wholly_off_the_canvas_is_refused) {
  // Nothing of such a layer can be selected: a run from its frame used to
  // report success with nothing selected, one from a selection on the
  // canvas failed only after tracing it, with a message about the outline.
  expect_done_messages(0);
  expect_calling_errors();  // GIMP 2.10 prints a failed call under "Calling error"
  struct Case {
    int x, y;  // the layer's offsets on a 200 x 160 canvas
    bool selection;
  };
  // Two cases sit right at the border: with 200 columns the canvas ends at x 199, so a layer at x
  // 200 just misses it, and 100 rows from y -100 end at -1. The last case adds a selection on the
  // canvas, which must not rescue the run.
  const Case cases[] = {
      {500, 500, false}, {-300, -200, false}, {200, 0, false}, {0, -100, false}, {500, 500, true},
  };
  for (const Case& c : cases) {
    const TestImage img = make_image(200, 160, GIMP_RGB, GIMP_RGB_IMAGE);
    const gint32 layer = add_disc_layer(img.image, "away", c.x, c.y);
    if (c.selection) gimp_image_select_ellipse(img.image, GIMP_CHANNEL_OP_REPLACE, 20, 20, 90, 80);
    const std::vector<guchar> mask = selection_mask(img.image);
    const ImageState before = image_state(img.image);
    // Building the scene counts as a change, so the image is marked clean here. The dirty check
    // after the call then speaks for the run alone.
    gimp_image_clean_all(img.image);
    SettingArguments arguments;
    arguments.export_path = 1;
    std::string message;
    const int status =
        call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, img.image, layer, arguments, 16, &message);
    const std::string what =
        format("a layer at (%d, %d), %s", c.x, c.y, c.selection ? "a selection" : "its frame");
    std::printf("%s: status %d, \"%s\"\n", what.c_str(), status, message.c_str());
    checks.expect(status == GIMP_PDB_EXECUTION_ERROR && !message.empty(),
                  format("%s: an execution error with a message (%d)", what.c_str(), status));
    checks.expect(image_state(img.image) == before && selection_mask(img.image) == mask,
                  what + ": the image is as it was: " + describe(image_state(img.image)));
    checks.expect(!gimp_image_is_dirty(img.image), what + ": no undo step is left");
    gimp_image_delete(img.image);
  }
}

// The procedure's arguments reach the settings with tension and flexure exchanged, and existing
// callers' results depend on that. The scenario compares a run from arguments with runs from a
// stored record holding the values exchanged and unexchanged.
SCENARIO(crossed_tension_and_flexure_arguments) {
  const TestImage img = disc_image(120, 100, kDisc, 40, 220);
  SettingArguments arguments;
  arguments.tension = 0.3;
  arguments.flexure = 1.5;
  const std::vector<double> from_arguments =
      run_and_take_path(checks, img, arguments, GIMP_RUN_NONINTERACTIVE);

  SnakeSettings crossed = SETTINGS_DEFAULTS;
  crossed.tension = 1.5;
  crossed.flexure = 0.3;
  crossed.export_path = 1;
  // Stored after the run from arguments, so the run with the last values reads this record
  // whatever the earlier run kept.
  store_record(crossed);
  // The result path is already removed, so clearing the selection puts the image back to starting
  // from the frame, as in the first run.
  gimp_selection_none(img.image);
  const std::vector<double> from_crossed_record =
      run_and_take_path(checks, img, {}, GIMP_RUN_WITH_LAST_VALS);

  // The control: the same two values the other way round. If it gave the same points, the equality
  // checked below would prove nothing.
  SnakeSettings straight = crossed;
  straight.tension = 0.3;
  straight.flexure = 1.5;
  store_record(straight);
  gimp_selection_none(img.image);
  const std::vector<double> from_straight_record =
      run_and_take_path(checks, img, {}, GIMP_RUN_WITH_LAST_VALS);

  checks.expect(!from_arguments.empty() && from_arguments == from_crossed_record,
                "argument 7 (tension) ran as the flexure, argument 8 (flexure) as the tension");
  checks.expect(from_arguments != from_straight_record,
                "the straight record gives another result, so the test can tell");
}

// The values go in through the stored record, so they reach the run with the last values as they
// are. Five of the six must end in an error, and the blur radius alone must still give a path.
SCENARIO(non_finite_settings_are_refused_or_keep_a_finite_outline) {
  expect_calling_errors();  // the host refuses to blur with an infinite radius
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // A stored record another script wrote may hold such values. Weights that
  // make the fit's points stop being finite leave no fit: the run fails and
  // changes nothing. A radius the host cannot blur with runs unblurred.
  struct Case {
    const char* what;
    // A pointer to the member to spoil, so one loop can put a bad value into any setting and leave
    // the rest at their defaults.
    double SnakeSettings::*field;
    double value;
    bool fits;
  } cases[] = {{"NaN tension", &SnakeSettings::tension, nan, false},
               {"infinite flexure", &SnakeSettings::flexure, inf, false},
               {"NaN image weight", &SnakeSettings::image_weight, nan, false},
               {"NaN noise", &SnakeSettings::gvf_noise, nan, false},
               {"huge noise", &SnakeSettings::gvf_noise, 1e300, false},
               {"infinite blur radius", &SnakeSettings::blur_radius, inf, true}};
  for (const Case& c : cases) {
    const TestImage img = disc_image(120, 100, kDisc, 40, 220);
    SnakeSettings record = SETTINGS_DEFAULTS;
    record.*c.field = c.value;
    // Switched on for every case, as the radius has no effect without it. The other cases blur
    // with the default radius.
    record.gaussian_blur = 1;
    record.export_path = 1;
    store_record(record);
    // The case expected to succeed is checked by its path and skips the rest, which expects an
    // error and an unchanged image.
    if (c.fits) {
      const std::vector<double> points =
          run_and_take_path(checks, img, {}, GIMP_RUN_WITH_LAST_VALS);
      checks.expect(!points.empty() && all_finite(points),
                    format("%s: the result path is finite", c.what));
      continue;
    }
    const ImageState before = image_state(img.image);
    std::string message;
    const int status =
        call_procedure(BASIC, GIMP_RUN_WITH_LAST_VALS, img.image, img.layer, {}, 16, &message);
    checks.expect(status == GIMP_PDB_EXECUTION_ERROR && !message.empty(),
                  format("%s: an execution error with a message (%d \"%s\")", c.what, status,
                         message.c_str()));
    checks.expect(image_state(img.image) == before, format("%s: the image is as before: ", c.what) +
                                                        describe(image_state(img.image)));
  }
}

SCENARIO(huge_and_negative_iteration_counts_end) {
  const TestImage img = disc_image(120, 100, kDisc, 40, 220);
  SettingArguments arguments;
  arguments.iterations = -5;
  // No iteration and no resampling: the Bezier stroke of the frame's 12 points.
  checks.expect(run_and_take_path(checks, img, arguments, GIMP_RUN_NONINTERACTIVE).size() == 72,
                "negative iterations run none and keep the frame's twelve points");
  // With every weight 0 no point moves, and the second check stops the run
  // (the first has nothing to compare with): two resamplings split the
  // frame's sides twice, 20 points.
  gimp_selection_none(img.image);
  arguments.iterations = std::numeric_limits<int32_t>::max();
  // With no weight nothing pulls on the points, so the run can end early. Were it to work through
  // the full count of 2147483647 iterations, the scenario would practically never return.
  arguments.tension = arguments.flexure = arguments.image_weight = 0.0;
  const std::vector<double> points =
      run_and_take_path(checks, img, arguments, GIMP_RUN_NONINTERACTIVE);
  // Twenty anchors at six doubles each make 120. The count shows how many resamplings ran, and so
  // at which check the loop stopped.
  checks.expect(
      points.size() == 120 && all_finite(points),
      format("the largest iteration count ends at the second check (%zu doubles)", points.size()));
}

// The run fails before any fitting, while turning the selection into an outline. The user's faint
// mask must come back value for value, not just as some selection.
SCENARIO(selection_the_host_cannot_outline_is_left_as_it_was) {
  // A faint selection everywhere: not empty, yet too weak for the host to
  // trace a path around it.
  expect_done_messages(0);
  expect_calling_errors();  // GIMP 2.10 prints a failed call under "Calling error"
  const TestImage img = disc_image(120, 100, kDisc, 40, 220);
  gimp_selection_all(img.image);
  // Writes 40 of 255 straight into the selection mask, well under half. The mask is saved after
  // this step, so it holds the faint values.
  fill_drawable(gimp_image_get_selection(img.image), [](int, int, guchar* value) { *value = 40; });
  const std::vector<guchar> mask = selection_mask(img.image);
  const ImageState before = image_state(img.image);
  checks.expect(!before.selection_empty, "the faint selection counts as a selection");

  std::string message;
  const int status =
      call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, img.image, img.layer, {}, 16, &message);
  // Looks for part of the text as well as the status, because other failures give an execution
  // error too.
  checks.expect(
      status == GIMP_PDB_EXECUTION_ERROR &&
          message.find("No outline could be traced") != std::string::npos,
      format("an execution error that says why (status %d, \"%s\")", status, message.c_str()));
  checks.expect(selection_mask(img.image) == mask, "the user's selection is as it was");
  const ImageState after = image_state(img.image);
  checks.expect(after == before, "nothing else changed: " + describe(after));
}

SCENARIO(large_selection_moves_towards_the_object) {
  // On a large image the first steps are short: the outline must move all
  // the same. (The default 500 decaying steps bring it most of the way.)
  expect_done_messages(1);
  // Spans 900 to 2100 in both directions. The selection below has the same centre and a radius of
  // 720, so the outline has 120 pixels to move, and the disc fills 600² / 720² = 0.69 of it.
  const Disc disc{1500, 1500, 600};
  const TestImage img = disc_image(3000, 3000, disc, 40, 220);
  gimp_image_select_ellipse(img.image, GIMP_CHANNEL_OP_REPLACE, 780, 780, 1440, 1440);
  const ImageState before = image_state(img.image);
  const auto on_disc = [&](double x, double y) { return disc.contains(x, y); };
  const double rough = selection_overlap(img.image, on_disc);
  checks.expect(call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, img.image, img.layer) == SUCCESS,
                "the run succeeds");
  const ImageState after = image_state(img.image);
  const double overlap = selection_overlap(img.image, on_disc);
  std::printf("overlap with the large disc: %.3f before, %.3f after, %s\n", rough, overlap,
              describe(after).c_str());
  // All four sides must have moved inwards. A selection that only shifted would push one side out
  // and fail.
  checks.expect(
      !after.selection_empty && after.x1 > before.x1 && after.y1 > before.y1 &&
          after.x2 < before.x2 && after.y2 < before.y2,
      "the selection moved in: before " + describe(before) + ", after " + describe(after));
  // Needs a good overlap and a clear gain over the rough one. The limit is lower than the 0.95
  // used for small images, since the default steps do not bring the outline all the way in.
  checks.expect(
      overlap >= 0.8 && overlap > rough + 0.1,
      format("the selection closes in on the disc (overlap %.3f, rough %.3f)", overlap, rough));
}

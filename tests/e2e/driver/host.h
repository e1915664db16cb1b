#pragma once
// Small host helpers for scenarios: images made in the test, calls with
// exact argument arrays, stored data and a snapshot of an image's state.

#include <libgimp/gimp.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/procedures/settings.h"

// The thirteen setting arguments in the order a script passes them:
// `tension` is argument 7 and `flexure` argument 8.
struct SettingArguments {
  int32_t iterations = 500;
  int32_t image_force = 1;
  int32_t gvf_iterations = 40;
  double gvf_noise = 0.2;
  double tension = 0.7;  // lands in the record's flexure
  double flexure = 1.0;  // lands in the record's tension
  double image_weight = 2.0;
  int32_t stopping = 1;
  int32_t iterations_force = 1;
  int32_t auto_iterations = 1;
  int32_t gaussian_blur = 0;
  double blur_radius = 5.0;
  int32_t export_path = 0;
};

struct TestImage {
  gint32 image = -1;
  gint32 layer = -1;
};

using PixelFunction = std::function<void(int x, int y, guchar* pixel)>;

// An image with one layer of the given type, filled by `fill` (or white).
TestImage make_image(int width, int height, GimpImageBaseType base, GimpImageType layer_type,
                     const PixelFunction& fill = nullptr);
void fill_drawable(gint32 drawable, const PixelFunction& fill);
std::vector<guchar> read_pixels(gint32 drawable);

// Calls a procedure with run mode, image, drawable and then the settings;
// `argument_count` below 16 cuts the array short. Returns the status value,
// or -1 when the host returned no status.
// `message`, when given, receives the error message the call returned.
int call_procedure(const char* name, int32_t run_mode, gint32 image, gint32 drawable,
                   const SettingArguments& arguments = {}, int argument_count = 16,
                   std::string* message = nullptr);

std::optional<std::vector<uint8_t>> stored_record();
void store_record(const SnakeSettings& settings);
std::vector<uint8_t> record_bytes(const SnakeSettings& settings);

struct Checks;
// The stored record is exactly `expected`, all 80 bytes of it.
void expect_stored(Checks& checks, const SnakeSettings& expected, const std::string& when);
void expect_nothing_stored(Checks& checks, const std::string& when);

struct ImageState {
  std::vector<gint32> layers;
  std::vector<std::string> path_names;
  bool selection_empty = true;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // selection bounds
  bool operator==(const ImageState& other) const;
};
ImageState image_state(gint32 image);
std::string describe(const ImageState& state);

// A path of Bezier strokes (control points x0, y0, x1, y1, ...) inserted at
// `position` in the image's path list (0: first).
gint32 add_path(gint32 image, const char* name, const std::vector<std::vector<double>>& strokes,
                bool closed, int position);
std::vector<gint32> paths_of(gint32 image);
std::vector<gint32> strokes_of(gint32 path);
std::vector<double> stroke_points(gint32 path, gint32 stroke, bool* closed = nullptr);

// The selection mask of the whole image, one byte per pixel.
std::vector<guchar> selection_mask(gint32 image);
// Intersection over union of the selection (mask >= 128) with a shape.
double selection_overlap(gint32 image, const std::function<bool(double x, double y)>& inside);

// Tells the runner how many "Done." messages the scenario's runs must log.
void expect_done_messages(int count);
// Tells the runner that the scenario kills the plug-in on purpose, so the
// host's "Plug-in crashed" lines are expected.
void expect_plug_in_killed();

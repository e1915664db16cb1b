#pragma once
// Host helpers for the object procedure's scenarios: calls with exact
// argument arrays (and the host's message), its stored record, photographs
// made by photos/make_photos.py, masks made selections and hints channels.

#include <libgimp/gimp.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/procedures/object_settings.h"
#include "host.h"

// The settings in the order a script passes them, the defaults preset.
struct ObjectArguments {
  double smoothness = OBJECT_DEFAULTS.smoothness;
  double reach = OBJECT_DEFAULTS.reach;
  double effort = OBJECT_DEFAULTS.effort;
  double edge_pull = OBJECT_DEFAULTS.edge_pull;
  gint32 hints = -1;
  int32_t keep_path = OBJECT_DEFAULTS.keep_path;
};

struct ObjectCall {
  int status = -1;      // -1: the host returned no status
  std::string message;  // the host's second value, when there is one
};

// `argument_count` below 9 cuts the array short.
ObjectCall call_object(int32_t run_mode, gint32 image, gint32 drawable,
                       const ObjectArguments& arguments = {}, int argument_count = 9);

// Stores any block under the procedure's key, as a damaged or older
// version of the plug-in could have.
void store_object_record(const void* bytes, size_t size);

// A grey photograph or mask from the folder in VILO_PHOTOS.
struct Photo {
  int width = 0, height = 0;
  std::vector<guchar> values;
  guchar at(int x, int y) const { return values[static_cast<size_t>(y) * width + x]; }
};
Photo load_photo(const char* name);
// An RGB image showing the photograph.
TestImage image_of_photo(const Photo& photo);
// Replaces the selection by the mask (same size as the image).
void select_mask(gint32 image, const Photo& mask);

// A channel of the image holding `value(x, y)` everywhere.
gint32 add_hints_channel(gint32 image, const std::function<guchar(int x, int y)>& value);

// Writes a 16-bit grey value into every channel of an RGB layer of a
// 16-bit image, at full precision.
void fill_u16_grey(gint32 layer, const std::function<uint16_t(int x, int y)>& value);
// Writes a grey value and an alpha, each any float at all (NaN too), into
// a layer with alpha of a float image.
void fill_float_grey_alpha(gint32 layer,
                           const std::function<std::array<float, 2>(int x, int y)>& value);

// Writes value(x, y), one float a pixel in the babl format ("Y float",
// "Y' float"), over the whole drawable through its shadow as one undo step:
// exact levels in any precision, into the selection too.
void write_float_levels(gint32 drawable, const char* format,
                        const std::function<float(int x, int y)>& value);

// The selection, one byte per image pixel, read through GEGL so that images
// of any precision read alike.
std::vector<guchar> selection_bytes(gint32 image);
// Intersection over union of the selection (>= 128) with a shape.
double selection_iou(gint32 image, const std::function<bool(double x, double y)>& inside);

#include "core/procedures/drawable_look.h"

#include <cmath>

#include "core/translatable.h"

namespace {

// The correlation of two looks' values below which the picture changed.
// Another mode or precision (GIMP's thumbnail of a linear image holds
// linear values), a palette with dithering or a speck painted over keep it
// near 1; a mirrored or turned photograph falls far below.
constexpr double SAME_PICTURE = 0.9;

int luminance(const uint8_t* p, int bpp) {
  const int value = bpp <= 2 ? p[0] : (299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000;
  const int alpha = bpp == 2 ? p[1] : bpp == 4 ? p[3] : 255;
  return (value * alpha + 127) / 255;
}

}  // namespace

DrawableLook look_of_thumbnail(const uint8_t* bytes, int width, int height, int bpp) {
  DrawableLook look;
  if (bytes == nullptr || width <= 0 || height <= 0 || bpp < 1 || bpp > 4) return look;
  look.width = width;
  look.height = height;
  look.values.resize(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < look.values.size(); ++i)
    look.values[i] = static_cast<uint8_t>(luminance(bytes + i * bpp, bpp));
  return look;
}

bool looks_alike(const DrawableLook& a, const DrawableLook& b) {
  if (a.width != b.width || a.height != b.height || a.values.size() != b.values.size())
    return false;
  if (a.values.empty()) return true;
  const double n = static_cast<double>(a.values.size());
  double sa = 0, sb = 0;
  for (size_t i = 0; i < a.values.size(); ++i) {
    sa += a.values[i];
    sb += b.values[i];
  }
  const double ma = sa / n, mb = sb / n;
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < a.values.size(); ++i) {
    const double da = a.values[i] - ma, db = b.values[i] - mb;
    ab += da * db;
    aa += da * da;
    bb += db * db;
  }
  // A plain layer has no pattern to compare: alike only to another plain one.
  if (aa == 0 || bb == 0) return aa == bb;
  return ab / std::sqrt(aa * bb) >= SAME_PICTURE;
}

const char* const DRAWABLE_GONE = N_(
    "The image was closed or the layer removed while Vilo worked on it: nothing was "
    "changed.");

const char* drawable_change(const DrawableAsRead& read, const DrawableAsRead& now) {
  if (now.x != read.x || now.y != read.y || now.width != read.width || now.height != read.height) {
    return N_(
        "The layer was scaled, cropped or moved while Vilo worked on it: the outline found "
        "no longer fits it, and the selection is unchanged. Run Vilo again.");
  }
  if (!looks_alike(now.look, read.look)) {
    return N_(
        "The layer was flipped, rotated or painted over while Vilo worked on it: the outline "
        "found no longer fits it, and the selection is unchanged. Run Vilo again.");
  }
  return nullptr;
}

#pragma once
// A drawable's stored bytes, a strip of whole rows at a time, through
// libgimp's own tile transfer. Unlike a GEGL buffer this needs neither GEGL
// nor babl set up in the plug-in, which can cost more than the whole read
// (babl rebuilds every conversion GIMP has cached, some with large tables).
// It fits wherever the stored bytes already are the values wanted: 8-bit
// perceptual layers, 8-bit selection masks.

#include <libgimp/gimp.h>

#include <functional>

struct ByteRect {
  gint x = 0, y = 0, width = 0, height = 0;  // in the drawable's own pixels
};

// Hands each strip of the rectangle to `take`, top to bottom: `rows` rows
// from row `y` on, `width * bytes_per_pixel` bytes each, valid during the
// call.
using TakeRows = std::function<void(gint y, gint rows, const guchar* bytes)>;
void read_drawable_rows(gint32 drawable, const ByteRect& rect, const TakeRows& take);

// Fills the drawable's shadow strip by strip (`fill` writes `rows` rows of
// the whole width from row `y` on), then merges the shadow into the
// drawable as one undo step and marks it for redrawing.
using FillRows = std::function<void(gint y, gint rows, guchar* bytes)>;
void write_drawable_rows(gint32 drawable, const FillRows& fill);

#pragma once
// The object procedure's reads from the image and its one write, the
// selection. What is stored as the very bytes wanted (8-bit perceptual
// layers, the selection of an 8-bit image) moves as bytes through libgimp's
// tiles; everything else goes through GEGL, so that every precision, grey,
// indexed (through its colormap) and alpha layers read alike.

#include <libgimp/gimp.h>

#include <cstdint>
#include <vector>

#include "core/object/object_select.h"
#include "core/procedures/object_transfer.h"

// Where a drawable lies in its image.
using DrawableArea = ObjectArea;
DrawableArea drawable_area(gint32 drawable);

// Every pixel of the drawable as floats 0..1 (sRGB-encoded), RGB or grey,
// alpha last when it has one.
vilo::object::ObjectImage read_object_image(gint32 drawable);

// The bytes of a channel (the selection, a hints channel) over the area, in
// the area's pixels, as babl `format`; what lies outside the channel reads
// as 0.
vilo::object::ByteMask read_channel_area(gint32 channel, const DrawableArea& area,
                                         const char* format);
// The selection is read as coverage ("Y u8", linear as GIMP composes
// masks); a hints channel as the grey levels painted and shown ("Y' u8",
// as 8-bit images store channels), so mid grey marks background.
constexpr const char* COVERAGE_FORMAT = "Y u8";
constexpr const char* HINTS_FORMAT = "Y' u8";

// The canvas's bytes for the image's new selection `coverage` (drawable
// pixels, placed at the area's offsets; nothing selected elsewhere), made in
// advance so that a run makes them before its undo group opens and a lack
// of memory fails before anything is written; empty where the selection
// takes the coverage row by row instead.
std::vector<guchar> selection_canvas(gint32 image, const DrawableArea& area,
                                     const vilo::object::ByteMask& coverage);
// Replaces the image's selection by the coverage as one undo step, from
// `canvas` as selection_canvas made it.
void write_selection(gint32 image, const DrawableArea& area, const vilo::object::ByteMask& coverage,
                     const std::vector<guchar>& canvas);

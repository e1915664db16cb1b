#pragma once
// Where an object run starts, in the drawable's pixels: the current
// selection (every part and hole, read from the selection's own bytes),
// else the area enclosed by the first stroke of the first path (the path
// itself is only read), else a frame around the drawable.

#include <libgimp/gimp.h>

#include "core/object/object_select.h"
#include "gimp2/object_pixels.h"

enum class StartSource { selection, path, frame };

struct ObjectStartFound {
  vilo::object::ObjectStart start;
  StartSource source = StartSource::frame;
};

ObjectStartFound find_object_start(gint32 image, const DrawableArea& area);

// The coverage the first stroke of the first path encloses, or nothing
// (zero width) when the image has no path or its first path no stroke.
vilo::object::ByteMask first_stroke_coverage(gint32 image, const DrawableArea& area);

#pragma once
// Host side of the edge map: the drawable's pixels as intensities, read in
// this process through GEGL. Nothing is added to the image or changed in it,
// so a run that is cancelled or crashes leaves no trace.

#include <libgimp/gimp.h>

#include <optional>

#include "core/image/grid.h"

// The radius range of the host's own IIR blur: other radii it refuses, and
// the run goes on unblurred.
constexpr double BLUR_RADIUS_MAX = 500.0;

// Every pixel's mean channel byte, truncated, of the drawable as the host
// would show it after three steps that are here done on a private copy:
// - blur, when `blur_radius` holds a radius the host's blur accepts: the same
//   GEGL Gaussian (standard deviation 0.32 per pixel of radius, borders
//   clamped) on the stored values, as the host's IIR blur filter does;
// - flattening of a layer with alpha (a layer group too): each pixel
//   composited over the context's background colour in the layer's
//   compositing space, with the arithmetic of the host's normal mode;
// - the 8-bit gamma pixels a plug-in without high precision is given.
// No grid for an indexed drawable, and nothing allocated.
std::optional<IntGrid> read_intensity(gint32 drawable, std::optional<double> blur_radius);

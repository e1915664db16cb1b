#pragma once
// Host side of the edge map: the drawable's pixels as intensities, read
// through its GeglBuffer. Nothing in the image changes: the blur and the
// removal of alpha that the 2.10 host did on a working layer happen on a
// private copy of the pixels here.

#include <libgimp/gimp.h>

#include <optional>

#include "core/image/grid.h"

struct BlurRequest {
  bool on = false;
  double radius = 0;  // pixels; GIMP 2.10's compatibility blur took 0 to 500
};

// The drawable's stored 8-bit values (perceptual, in its own colour space),
// blurred when asked as GIMP 2.10's plug-in-gauss-iir blurred them, composed
// over the context's background colour in the layer's compositing space
// (linear light, perceptual for legacy modes) when the drawable has alpha (as
// removing a layer's alpha does), then each pixel's mean channel value,
// truncated. No grid for an indexed drawable.
std::optional<IntGrid> read_intensity(GimpDrawable* drawable, const BlurRequest& blur);

// The standard deviation GIMP 2.10's plug-in-gauss-iir used for a radius.
constexpr double blur_std_dev(double radius) { return radius * 0.32; }
// Radii that blur refused (negative, over 500, not a number): the run goes
// on unblurred, as it did when the 2.10 host's blur failed.
constexpr bool blur_radius_accepted(double radius) { return radius >= 0.0 && radius <= 500.0; }

#pragma once
// The moving outline of the contour stage: closed polygons pushed along their
// normals by a region force and held smooth by a semi-implicit internal step.

#include <vector>

#include "core/object/object_select.h"
#include "core/object/plane.h"

namespace vilo::object {

struct MotionSettings {
  float tension = 0.3f;   // resists stretching: higher shrinks wiggles faster
  float rigidity = 0.3f;  // resists bending: higher keeps corners round
  float kappa = 2.0f;     // region force saturates at |L| of a few kappa
  float weight = 1.0f;    // region force in pixels per step (at most 1)
};

// The inverse of (I - tension D2 + rigidity D4) on an endless chain, as
// taps h[0], h[1], ... (symmetric); folding them onto a ring of n points
// gives the exact inverse of the circulant system.
std::vector<double> smoothing_taps(float tension, float rigidity);

// Points at equal arc length about `spacing` apart (at least 8).
std::vector<Point> resample_closed(const std::vector<Point>& ring, double spacing);

// One step: each point moves by weight * tanh(L / kappa) along its outward
// normal (inside on the left), then the whole ring is smoothed by the taps.
void step_ring(std::vector<Point>& ring, const Plane& likelihood, const MotionSettings& settings,
               const std::vector<double>& taps);

}  // namespace vilo::object

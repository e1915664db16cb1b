#pragma once
// The active-contour engine.

#include <cstdint>
#include <functional>
#include <optional>

#include "forces/grid.h"
#include "forces/progress.h"
#include "plugin/settings.h"
#include "run/stroke.h"

constexpr const char* SNAKE_TITLE = N_("Snakes - Iterations");

// The working layer as the snake sees it: its size and a way to read its
// intensities (no grid when the layer cannot be read, e.g. indexed).
struct SnakeLayer {
  int32_t width = 0;
  int32_t height = 0;
  std::function<std::optional<IntGrid>()> read_intensity;
  int threads = 1;  // worker threads the force field may use
};

// Moves the stroke's outline as a snake over the layer and replaces the
// stroke with the closed Bezier stroke of the result; the replaced coords are
// released with the old value. Progress: the edge map's stage, the gradient
// vector field's (when image_force != 0), then SNAKE_TITLE at i / N every
// tenth iteration. Leaves the stroke untouched, and returns, when its contour
// has fewer than 2 or more than CONTOUR_CAPACITY points (no progress at all),
// when the layer cannot be read or reads as a grid of another size, and when
// the run ends with a coordinate that is not finite (non-finite weights, a
// diffusion that overflowed). Always returns 0.
int32_t run_snake(const SnakeLayer& layer, StrokePoints& stroke,
                  const SnakeSettings& settings, Progress& progress);

#pragma once
// The active-contour engine: plain data in, plain data out. It reads no
// pixels and knows no host stroke; the hosts convert and read around it.

#include <cstdint>
#include <vector>

#include "core/geometry/contour.h"
#include "core/image/grid.h"
#include "core/image/progress.h"

constexpr const char* SNAKE_TITLE = N_("Snakes - Iterations");

// What moves the contour. Every flag is already decided: the hosts map their
// stored records onto this.
struct SnakeParams {
  int32_t iterations = 500;     // snake iterations; 0 or less runs none
  bool gvf = true;              // image force: gradient vector field (else the 5x5 force)
  int32_t gvf_iterations = 40;  // diffusion steps: more reach edges from farther away
  double gvf_noise = 0.2;       // diffusion weight: higher smooths the field more per step
  double tension = 1.0;         // weight of the second difference: higher shortens the outline
  double flexure = 0.7;         // weight of the fourth difference: higher straightens it
  double image_weight = 2.0;    // weight of the image force: higher pulls harder to edges
  bool edge_stopping = true;    // weaker internal forces on strong edges
  bool decaying_step = true;    // steps shrink linearly over the iterations
  bool auto_stop = true;        // stop early once the contour has settled (judged from the
                                // second check on: the first has nothing to compare with)
};

enum class SnakeStatus {
  refused,     // fewer than 2 or more than CONTOUR_CAPACITY points, or an empty grid: no progress
  ran,         // `contour` holds the final outline, clamped to the grid
  not_finite,  // a coordinate stopped being finite (non-finite weights, a diffusion that
               // overflowed)
};

struct SnakeResult {
  SnakeStatus status = SnakeStatus::refused;
  Contour contour;  // the final contour when ran; empty otherwise
};

// True when `contour` has a point count the engine accepts (2 to
// CONTOUR_CAPACITY), so a host can refuse before it reads any pixel.
bool snake_accepts(const Contour& contour);

// Moves `contour` (drawable pixels) as a snake over the layer's intensities
// (0 to 255, the grid's size is the layer's). Progress: the edge map's stage,
// the gradient vector field's (when gvf), then SNAKE_TITLE at i / N every
// tenth iteration. `threads` workers may share the field's work; the result
// does not depend on their count.
// The grid is taken by value and released once the edge map is made.
SnakeResult run_snake(Contour contour, IntGrid intensity, const SnakeParams& params, int threads,
                      Progress& progress);

// Several contours over one force field, made once: each moves as its own
// snake, exactly as run_snake would move it alone, and gets its own result
// (refused for a point count the engine does not accept). The snake stage's
// progress runs over all of them: contour k of K reports (k + i / N) / K.
// Nothing is read and no progress shown when no contour is accepted.
std::vector<SnakeResult> run_snakes(std::vector<Contour> contours, IntGrid intensity,
                                    const SnakeParams& params, int threads, Progress& progress);

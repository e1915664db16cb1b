#include "core/snake/snake.h"

#include <cmath>
#include <utility>
#include <vector>

#include "core/geometry/resample.h"
#include "core/image/edge_map.h"
#include "core/image/gvf.h"
#include "core/image/max_neighbour_force.h"
#include "core/image/sample_force.h"
#include "core/snake/terms.h"

namespace {

// Steps at most this long count as still for the early stop.
constexpr double STILL_STEP = 0.1;
// Early stop: mean displacement over the last ten iterations below this...
constexpr double STOP_MEAN_MOVE = 0.25;
// ...while more than this share of the points barely moved in this one.
constexpr double STOP_STILL_SHARE = 0.7;

bool contour_is_finite(const Contour& contour) {
  for (int32_t k = 0; k < contour.count; ++k) {
    if (!std::isfinite(contour.points[k].x) || !std::isfinite(contour.points[k].y)) return false;
  }
  return true;
}

void keep_largest(double& largest, const ContourPoint& term) {
  const double length = point_length(term);
  if (length > largest) largest = length;
}

VectorGrid image_force_field(const RealGrid& edges, const SnakeParams& params, int threads,
                             Progress& progress) {
  if (!params.gvf) return max_neighbour_force(edges);
  // The gradient is needed only to start the diffusion, which is built in
  // its storage.
  return gvf_field(gradient_field(edges, threads), params.gvf_iterations, params.gvf_noise,
                   progress, threads);
}

}  // namespace

bool snake_accepts(const Contour& contour) {
  // Fewer than 2 or more than CONTOUR_CAPACITY points, in one comparison.
  return static_cast<uint32_t>(contour.count - 2) <= static_cast<uint32_t>(CONTOUR_CAPACITY - 2);
}

namespace {

// What one contour's iterations read: fixed for the whole call.
struct Forces {
  const RealGrid& edges;
  const VectorGrid& field;
};

// Moves one accepted contour over the forces; progress under the stage that
// the caller opened, at (part + i / N) / parts.
SnakeResult move_contour(Contour contour, const Forces& forces, const SnakeParams& params,
                         int32_t part, int32_t parts, Progress& progress) {
  SnakeResult result;
  const RealGrid& edges = forces.edges;
  const VectorGrid& field = forces.field;
  const int32_t width = edges.width();
  const int32_t height = edges.height();
  contour_clamp(contour, width, height);

  // Every list the iterations use, made once: an iteration allocates nothing.
  Contour previous = contour_new();
  Contour tension = contour_new();  // from the sums on: the step of each point
  Contour rigidity = contour_new();
  Contour weights = contour_new();
  Contour image = contour_new();
  Contour scaled_step = contour_new();

  const int32_t iterations = params.iterations;
  const bool stopping = params.edge_stopping;
  const bool decaying = params.decaying_step && iterations > 1;
  const bool auto_stop = params.auto_stop;

  bool stop = false;
  for (int32_t i = 0; i < iterations && !stop; ++i) {
    contour_clear(tension);
    contour_clear(rigidity);
    contour_clear(weights);
    contour_clear(image);
    double largest_tension = 0;
    double largest_rigidity = 0;
    double largest_image = 0;

    // Every term comes from the positions at the start of the iteration.
    const int32_t n = contour.count;
    const ContourPoint* p = contour.points.get();
    for (int32_t j = 0; j < n; ++j) {
      const ContourPoint t = second_difference(p, n, j);
      keep_largest(largest_tension, t);
      const ContourPoint r = fourth_difference(p, n, j);
      keep_largest(largest_rigidity, r);
      const Vector2 force = sample_force(field, width, height, p[j].x, p[j].y);
      const ContourPoint f = {force.x, force.y};
      keep_largest(largest_image, f);
      if (stopping) {
        const double v =
            edges.cell(edge_stop_index(p[j].x, width), edge_stop_index(p[j].y, height));
        const double w = edge_stop_weight(v);
        contour_append(weights, w, w);
      }
      contour_append(tension, t.x, t.y);
      contour_append(rigidity, r.x, r.y);
      contour_append(image, f.x, f.y);
    }

    // Longest vector of each list to length 1; an all-zero list keeps its
    // zeros, since a divisor of 0 is refused.
    contour_divide_by(tension, largest_tension);
    contour_divide_by(rigidity, largest_rigidity);
    contour_divide_by(image, largest_image);
    // Weaker internal forces on strong edges; the image force is not damped.
    if (stopping) {
      contour_divide(tension, weights);
      contour_divide(rigidity, weights);
    }
    contour_scale(tension, params.tension);
    contour_scale(rigidity, params.flexure);
    contour_scale(image, params.image_weight);
    contour_add(tension, rigidity);
    contour_add(tension, image);
    const Contour& step = tension;

    // With a single iteration the factor would be 0/0: the plain step is
    // taken instead.
    if (decaying) {
      contour_copy(scaled_step, step);
      contour_scale(scaled_step, iterations_force_factor(iterations, i));
      contour_add(contour, scaled_step);
    } else {
      contour_add(contour, step);
    }

    if (i % 10 != 0) continue;
    // Between checks the contour only moves, so previous and contour still
    // pair up point by point here: moved is the displacement over the last
    // ten iterations. The first check has nothing to compare with (previous
    // is empty): it only records the contour. Judging it would stop every
    // outline whose first steps are short, as on a large image, before it
    // has moved at all.
    const bool judge_stop = auto_stop && i > 0;
    double moved = 0;
    int32_t still = 0;
    if (judge_stop) {
      moved = contour_distance(contour, previous);
      still = contour_count_within(step, STILL_STEP);
    }
    insert_midpoints(contour);
    remove_crowded_points(contour);
    if (auto_stop) contour_copy(previous, contour);
    const int32_t count = contour.count;
    if (count <= 2) {
      stop = true;
    } else if (judge_stop) {
      const double mean_move = moved / count;
      const double still_share = static_cast<double>(still) / n;
      if (mean_move < STOP_MEAN_MOVE && still_share > STOP_STILL_SHARE) stop = true;
    }
    // A coordinate that is no longer finite stays so (sums and midpoints keep
    // it, resampling never drops it), and such a run keeps its initial
    // outline: no use going on.
    if (!contour_is_finite(contour)) stop = true;
    progress.update((part + static_cast<double>(i) / iterations) / parts);
  }

  // Non-finite weights or a diffusion that blew up: the caller keeps its
  // initial outline.
  if (!contour_is_finite(contour)) {
    result.status = SnakeStatus::not_finite;
    return result;
  }
  contour_clamp(contour, width, height);
  result.status = SnakeStatus::ran;
  result.contour = std::move(contour);
  return result;
}

}  // namespace

std::vector<SnakeResult> run_snakes(std::vector<Contour> contours, IntGrid intensity,
                                    const SnakeParams& params, int threads, Progress& progress) {
  std::vector<SnakeResult> results(contours.size());
  bool any = false;
  for (const Contour& contour : contours) any = any || snake_accepts(contour);
  if (!any || intensity.empty()) return results;

  const RealGrid edges = edge_map(intensity, progress);
  intensity = IntGrid();  // released before the field is made: it lowers the peak
  const VectorGrid field = image_force_field(edges, params, threads, progress);

  progress.init(SNAKE_TITLE);
  const auto parts = static_cast<int32_t>(contours.size());
  for (int32_t k = 0; k < parts; ++k) {
    if (!snake_accepts(contours[k])) continue;
    results[k] =
        move_contour(std::move(contours[k]), Forces{edges, field}, params, k, parts, progress);
  }
  return results;
}

SnakeResult run_snake(Contour contour, IntGrid intensity, const SnakeParams& params, int threads,
                      Progress& progress) {
  std::vector<Contour> contours;
  contours.push_back(std::move(contour));
  return std::move(
      run_snakes(std::move(contours), std::move(intensity), params, threads, progress)[0]);
}

/*
 * Converts host strokes to contours, runs them through the engine in one batch and writes each
 * finished outline back over its stroke. Contours, results and statuses share the index of the
 * stroke they came from, and that index alone ties them together. The single-stroke entry goes
 * through the batch with a one-element list, so both follow the same rules.
 */
#include "core/procedures/snake_settings.h"

#include <utility>

std::vector<size_t> strokes_to_fit(const std::vector<bool>& closed) {
  std::vector<size_t> fitted;
  for (size_t k = 0; k < closed.size(); ++k) {
    if (closed[k]) fitted.push_back(k);
  }
  // Three open strokes give {0}, and open, closed, closed gives {1, 2}. An empty path gives an
  // empty list, as it has no stroke 0.
  if (fitted.empty() && !closed.empty()) fitted.push_back(0);
  return fitted;
}

SnakeParams snake_params_of(const SnakeSettings& settings) {
  SnakeParams params;
  params.iterations = settings.iterations;
  params.gvf = settings.image_force != 0;
  params.gvf_iterations = settings.gvf_iterations;
  params.gvf_noise = settings.gvf_noise;
  params.tension = settings.tension;
  params.flexure = settings.flexure;
  params.image_weight = settings.image_weight;
  params.edge_stopping = flag_exactly_one(settings.stopping);
  params.decaying_step = flag_exactly_one(settings.iterations_force);
  params.auto_stop = flag_exactly_one(settings.auto_iterations);
  return params;
}

std::vector<SnakeStatus> fit_strokes(std::vector<StrokePoints>& strokes,
                                     const std::function<std::optional<IntGrid>()>& read_intensity,
                                     const SnakeSettings& settings, int threads,
                                     Progress& progress) {
  // Starting from refused lets both early returns below report it with every stroke still
  // untouched.
  std::vector<SnakeStatus> statuses(strokes.size(), SnakeStatus::refused);
  std::vector<Contour> contours;
  bool any = false;
  for (const StrokePoints& stroke : strokes) {
    contours.push_back(contour_from_stroke(stroke));
    any = any || snake_accepts(contours.back());
  }
  if (!any) return statuses;
  std::optional<IntGrid> intensity = read_intensity ? read_intensity() : std::nullopt;
  if (!intensity || intensity->empty()) return statuses;

  // Refused contours are passed along too and get their own result, so index k means the same
  // stroke in both lists.
  std::vector<SnakeResult> results = run_snakes(std::move(contours), std::move(*intensity),
                                                snake_params_of(settings), threads, progress);
  for (size_t k = 0; k < strokes.size(); ++k) {
    statuses[k] = results[k].status;
    if (results[k].status == SnakeStatus::ran) {
      strokes[k] = stroke_from_contour(contour_to_bezier(results[k].contour));
    }
  }
  return statuses;
}

SnakeStatus fit_stroke(StrokePoints& stroke,
                       const std::function<std::optional<IntGrid>()>& read_intensity,
                       const SnakeSettings& settings, int threads, Progress& progress) {
  std::vector<StrokePoints> strokes;
  strokes.push_back(std::move(stroke));
  const SnakeStatus status = fit_strokes(strokes, read_intensity, settings, threads, progress)[0];
  // Moved back whatever the status, since the caller's stroke was emptied into the list and a
  // refused one must return intact.
  stroke = std::move(strokes[0]);
  return status;
}

#include "core/procedures/snake_settings.h"

#include <utility>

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

SnakeStatus fit_stroke(StrokePoints& stroke,
                       const std::function<std::optional<IntGrid>()>& read_intensity,
                       const SnakeSettings& settings, int threads, Progress& progress) {
  Contour contour = contour_from_stroke(stroke);
  if (!snake_accepts(contour)) return SnakeStatus::refused;
  std::optional<IntGrid> intensity = read_intensity ? read_intensity() : std::nullopt;
  if (!intensity || intensity->empty()) return SnakeStatus::refused;

  SnakeResult result = run_snake(std::move(contour), std::move(*intensity),
                                 snake_params_of(settings), threads, progress);
  if (result.status == SnakeStatus::ran) {
    stroke = stroke_from_contour(contour_to_bezier(result.contour));
  }
  return result.status;
}

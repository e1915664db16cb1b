#pragma once
// From the stored record of the snake procedures to what the engine takes,
// and the whole fit of one host stroke: written once for every host.

#include <functional>
#include <optional>
#include <vector>

#include "core/geometry/stroke.h"
#include "core/image/grid.h"
#include "core/image/progress.h"
#include "core/procedures/settings.h"
#include "core/snake/snake.h"

// Which strokes of the path traced from a selection are fitted, by whether
// each is closed: every closed one (an outer outline or a hole); a path of
// open strokes only gives its first. Indices into the path's strokes.
std::vector<size_t> strokes_to_fit(const std::vector<bool>& closed);

// The record's flags decided once: `stopping`, `iterations_force` and
// `auto_iterations` count only when exactly 1, `image_force` when not 0.
SnakeParams snake_params_of(const SnakeSettings& settings);

// Fits one host stroke (drawable pixels) and replaces it with the closed
// Bezier stroke of the result. `read_intensity` is called only when the
// stroke's contour is one the engine accepts; no grid (an unreadable layer)
// leaves the stroke as it was, without progress. The status says what
// happened; on anything but `ran` the stroke is unchanged.
SnakeStatus fit_stroke(StrokePoints& stroke,
                       const std::function<std::optional<IntGrid>()>& read_intensity,
                       const SnakeSettings& settings, int threads, Progress& progress);

// Fits several strokes, each as its own contour, over one force field (the
// outline of a selection of several parts): one status per stroke, in order.
// Strokes whose contour the engine refuses stay as they were; the layer is
// read once, and only when some stroke is accepted.
std::vector<SnakeStatus> fit_strokes(std::vector<StrokePoints>& strokes,
                                     const std::function<std::optional<IntGrid>()>& read_intensity,
                                     const SnakeSettings& settings, int threads,
                                     Progress& progress);

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/procedures/snake_settings.h"
#include "core/snake/terms.h"
#include "tests/unit/stroke_rows.h"

namespace {

constexpr double kTolerance = 1e-12;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every progress call, grouped by the title that started its stage.
struct StageProgress final : Progress {
  struct Stage {
    std::string title;
    std::vector<double> fractions;
  };
  std::vector<Stage> stages;
  void init(const char* title) override { stages.push_back({title, {}}); }
  void update(double fraction) override { stages.back().fractions.push_back(fraction); }

  std::vector<std::string> titles() const {
    std::vector<std::string> out;
    for (const Stage& s : stages) out.push_back(s.title);
    return out;
  }
  const std::vector<double>& snake_fractions() const { return stages.back().fractions; }
};

const std::vector<std::string> kGvfStages = {"Laplace Operator", "Gradient Vector Field",
                                             "Snakes - Iterations"};

// The stroke run_snake gives for a final contour.
Points bezier_stroke_of(const Points& contour) {
  return points_of(stroke_from_contour(contour_to_bezier(contour_of(contour))));
}

void expect_near(const Points& actual, const Points& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t k = 0; k < actual.size(); ++k) {
    EXPECT_NEAR(actual[k].x, expected[k].x, kTolerance) << "point " << k;
    EXPECT_NEAR(actual[k].y, expected[k].y, kTolerance) << "point " << k;
  }
}

// The stroke whose contour is `contour`: control point 0 is the contour's
// last point (the contour starts at the stroke's second control point).
StrokePoints stroke_for_contour(const Points& contour) {
  Points stroke = {contour.back()};
  stroke.insert(stroke.end(), contour.begin(), contour.end() - 1);
  return stroke_of(stroke);
}

// A layer as a host hands it over: a way to read its intensities, called
// only when the stroke is one the engine accepts.
struct SnakeLayer {
  std::function<std::optional<IntGrid>()> read_intensity;
};

SnakeLayer layer_of(IntGrid grid) {
  return {[grid]() -> std::optional<IntGrid> { return grid; }};
}

SnakeStatus run_snake(const SnakeLayer& layer, StrokePoints& stroke, const SnakeSettings& settings,
                      Progress& progress) {
  return fit_stroke(stroke, layer.read_intensity, settings, 1, progress);
}

SnakeLayer flat_layer(int32_t width, int32_t height) {
  IntGrid grid(width, height);
  for (int32_t x = 0; x < width; ++x)
    for (int32_t y = 0; y < height; ++y) grid.cell(x, y) = 128;
  return layer_of(std::move(grid));
}

// A dark disc (intensity 40) on a light background (200).
SnakeLayer disc_layer(int32_t width, int32_t height, double cx, double cy, double radius) {
  IntGrid grid(width, height);
  for (int32_t x = 0; x < width; ++x) {
    for (int32_t y = 0; y < height; ++y) {
      const double dx = x + 0.5 - cx;
      const double dy = y + 0.5 - cy;
      grid.cell(x, y) = dx * dx + dy * dy <= radius * radius ? 40 : 200;
    }
  }
  return layer_of(std::move(grid));
}

Points circle(double cx, double cy, double radius, int count) {
  Points points;
  for (int k = 0; k < count; ++k) {
    const double a = 2 * M_PI * k / count;
    points.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
  }
  return points;
}

const Points kSquare = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};

// No internal and no image force: the contour never moves.
SnakeSettings motionless() {
  SnakeSettings settings = SETTINGS_DEFAULTS;
  settings.tension = 0;
  settings.flexure = 0;
  return settings;
}

TEST(SnakeRefusal, LeavesAStrokeOfFewerThanTwoPointsUntouchedWithoutProgress) {
  for (const Points& input : {Points{}, Points{{3, 4}}}) {
    SCOPED_TRACE(input.size());
    StrokePoints stroke = stroke_of(input);
    const double* coords = stroke.coords.get();
    StageProgress progress;
    bool read = false;
    const SnakeLayer watched = {[&read] {
      read = true;
      return std::optional<IntGrid>(IntGrid(20, 20));
    }};
    EXPECT_EQ(run_snake(watched, stroke, SETTINGS_DEFAULTS, progress), SnakeStatus::refused);
    EXPECT_FALSE(read) << "pixels read for a stroke the engine refuses";
    EXPECT_EQ(stroke.coords.get(), coords);
    EXPECT_EQ(points_of(stroke), input);
    EXPECT_TRUE(progress.stages.empty());
  }
}

TEST(SnakeRefusal, LeavesTheStrokeUntouchedWhenTheLayerCannotBeRead) {
  SnakeLayer unreadable = flat_layer(60, 60);
  unreadable.read_intensity = [] { return std::optional<IntGrid>(); };  // an indexed layer
  const SnakeLayer empty = layer_of(IntGrid());
  for (const SnakeLayer& layer : {unreadable, empty}) {
    StrokePoints stroke = stroke_for_contour(kSquare);
    const double* coords = stroke.coords.get();
    StageProgress progress;
    EXPECT_EQ(run_snake(layer, stroke, SETTINGS_DEFAULTS, progress), SnakeStatus::refused);
    EXPECT_EQ(stroke.coords.get(), coords);
    EXPECT_EQ(points_of(stroke), points_of(stroke_for_contour(kSquare)));
    EXPECT_TRUE(progress.stages.empty());
  }
}

TEST(SnakeIterations, NoneRunGivesTheClampedInputAsABezierStroke) {
  for (const int32_t iterations : {0, -5}) {
    SCOPED_TRACE(iterations);
    SnakeSettings settings = SETTINGS_DEFAULTS;
    settings.iterations = iterations;
    // Gaps far above 20 stay: no check, no resampling.
    StrokePoints stroke = stroke_for_contour({{20, -3}, {130, 40}, {50, 80.5}, {-5, 10}});
    StageProgress progress;
    run_snake(flat_layer(100, 80), stroke, settings, progress);
    EXPECT_EQ(points_of(stroke), bezier_stroke_of({{20, 0}, {100, 40}, {50, 80}, {0, 10}}));
    EXPECT_EQ(progress.titles(), kGvfStages);
    EXPECT_TRUE(progress.snake_fractions().empty());
  }
}

TEST(SnakeIterations, OneIterationMovesByThePlainStepThenChecks) {
  // The decaying factor would be 0/0 for a single iteration; it is not
  // applied, so both settings move by the plain step.
  for (const int32_t iterations_force : {0, 1}) {
    SCOPED_TRACE(iterations_force);
    SnakeSettings settings = SETTINGS_DEFAULTS;
    settings.iterations = 1;
    settings.iterations_force = iterations_force;
    settings.flexure = 0;
    StrokePoints stroke = stroke_for_contour(kSquare);
    StageProgress progress;
    run_snake(flat_layer(60, 60), stroke, settings, progress);

    // Each corner's tension (40, 40) normalised, then the check puts a
    // midpoint into every side.
    const double lo = 10 + 40 / std::sqrt(3200.0);
    const double hi = 50 - 40 / std::sqrt(3200.0);
    const double mid = (lo + hi) * 0.5;
    expect_near(
        points_of(stroke),
        bezier_stroke_of(
            {{lo, lo}, {mid, lo}, {hi, lo}, {hi, mid}, {hi, hi}, {mid, hi}, {lo, hi}, {lo, mid}}));
    EXPECT_EQ(progress.snake_fractions(), std::vector<double>{0});
  }
}

TEST(SnakeIterations, ChecksEveryTenthIterationAtIOverN) {
  SnakeSettings settings = motionless();
  settings.iterations = 25;
  settings.auto_iterations = 0;
  StrokePoints stroke = stroke_for_contour(kSquare);
  StageProgress progress;
  run_snake(flat_layer(60, 60), stroke, settings, progress);
  EXPECT_EQ(progress.titles(), kGvfStages);
  EXPECT_EQ(progress.snake_fractions(), (std::vector<double>{0, 0.4, 0.8}));
}

TEST(SnakeIterations, AutoIterationsStopAtTheSecondCheckWhenNothingMoves) {
  // The first check has no earlier contour to compare with, so it never
  // stops the run; the second sees that nothing moved.
  struct Case {
    int line;
    int32_t auto_iterations;
    size_t checks;
  };
  const Case kCases[] = {
      {__LINE__, 1, 2},
      // Only the exact value 1 turns the early stop on.
      {__LINE__, 2, 50},
      {__LINE__, 0, 50},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    SnakeSettings settings = motionless();
    settings.auto_iterations = c.auto_iterations;
    StrokePoints stroke = stroke_for_contour(kSquare);
    StageProgress progress;
    run_snake(flat_layer(60, 60), stroke, settings, progress);
    EXPECT_EQ(progress.snake_fractions().size(), c.checks);
  }
}

TEST(SnakeIterations, EndOnTheLargestIterationCount) {
  // On a flat image the tension pulls the square together until it collapses
  // to two points or stops early; no count arithmetic may overflow on the way.
  for (const int32_t flags : {0, 1}) {
    SCOPED_TRACE(flags);
    SnakeSettings settings = SETTINGS_DEFAULTS;
    settings.iterations = std::numeric_limits<int32_t>::max();
    settings.auto_iterations = flags;
    settings.iterations_force = flags;
    StrokePoints stroke = stroke_for_contour(kSquare);
    StageProgress progress;
    run_snake(flat_layer(60, 60), stroke, settings, progress);
    ASSERT_FALSE(progress.snake_fractions().empty());
    EXPECT_LT(progress.snake_fractions().back(), 1e-6);
    for (const ContourPoint& p : points_of(stroke)) {
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << p;
    }
  }
}

TEST(SnakeIterations, AnOutlinePushedPastTheLayerEndsOnIt) {
  // Rigidity alone pushes a square's corners outwards, a pixel an
  // iteration, far past a layer the square nearly fills; the result must
  // still lie on the layer, or its selection would take in pixels beside it
  // (another layer's, on an offset layer).
  SnakeSettings settings = motionless();
  settings.flexure = 1;
  settings.iterations = 40;
  settings.auto_iterations = 0;
  StrokePoints stroke = stroke_for_contour(kSquare);
  StageProgress progress;
  ASSERT_EQ(run_snake(flat_layer(60, 60), stroke, settings, progress), SnakeStatus::ran);
  double x0 = 60, x1 = 0;
  for (const ContourPoint& p : points_of(stroke)) {
    EXPECT_TRUE(p.x >= 0 && p.x <= 60 && p.y >= 0 && p.y <= 60) << p;
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
  }
  EXPECT_LT(x0, 5) << "the corners moved out";
  EXPECT_GT(x1, 55) << "the corners moved out";
}

TEST(SnakeRobustness, NonFiniteSettingsKeepTheInitialOutlineAndStopAtTheFirstCheck) {
  struct Case {
    int line;
    double tension, flexure, image_weight, gvf_noise;
  };
  const Case kCases[] = {
      {__LINE__, kNaN, 0.7, 2.0, 0.2},
      {__LINE__, kInf, 0.7, 2.0, 0.2},
      {__LINE__, 1.0, -kInf, 2.0, 0.2},
      {__LINE__, 1.0, 0.7, kNaN, 0.2},
      {__LINE__, 1.0, 0.7, 2.0, kNaN},
      {__LINE__, 1.0, 0.7, 2.0, kInf},
      // Finite, but the diffusion overflows within its 40 steps.
      {__LINE__, 1.0, 0.7, 2.0, 1e300},
  };
  const Points start = circle(30, 30, 20, 24);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    SnakeSettings settings = SETTINGS_DEFAULTS;
    settings.tension = c.tension;
    settings.flexure = c.flexure;
    settings.image_weight = c.image_weight;
    settings.gvf_noise = c.gvf_noise;
    settings.iterations = 1000;
    StrokePoints stroke = stroke_for_contour(start);
    StageProgress progress;
    EXPECT_EQ(run_snake(disc_layer(60, 60, 30, 30, 12), stroke, settings, progress),
              SnakeStatus::not_finite);
    EXPECT_EQ(points_of(stroke), points_of(stroke_for_contour(start)));
    // A lost run is not iterated to its end.
    EXPECT_EQ(progress.snake_fractions(), std::vector<double>{0});
  }
}

TEST(SnakeSeveralContours, EachMovesAsItWouldAloneOverOneField) {
  // Two discs and a point that the engine refuses: the field is built and
  // shown once, each accepted outline ends where it would end alone, the
  // refused one stays as it was.
  IntGrid grid(120, 60);
  for (int32_t x = 0; x < 120; ++x) {
    for (int32_t y = 0; y < 60; ++y) {
      const double dx = (x < 60 ? 30 : 90) - (x + 0.5), dy = 30 - (y + 0.5);
      grid.cell(x, y) = dx * dx + dy * dy <= 12 * 12 ? 40 : 200;
    }
  }
  const SnakeLayer layer = layer_of(grid);
  const Points left = circle(30, 30, 22, 24), right = circle(90, 30, 20, 30);
  const SnakeSettings settings = SETTINGS_DEFAULTS;

  std::vector<Points> alone;
  std::vector<std::vector<double>> alone_fractions;
  for (const Points& start : {left, right}) {
    StrokePoints stroke = stroke_for_contour(start);
    StageProgress progress;
    ASSERT_EQ(run_snake(layer, stroke, settings, progress), SnakeStatus::ran);
    alone.push_back(points_of(stroke));
    alone_fractions.push_back(progress.snake_fractions());
  }

  std::vector<StrokePoints> strokes;
  strokes.push_back(stroke_for_contour(left));
  strokes.push_back(stroke_of({{5, 5}}));
  strokes.push_back(stroke_for_contour(right));
  int reads = 0;
  StageProgress progress;
  const std::vector<SnakeStatus> statuses = fit_strokes(
      strokes,
      [&]() -> std::optional<IntGrid> {
        ++reads;
        return grid;
      },
      settings, 1, progress);
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(statuses,
            (std::vector<SnakeStatus>{SnakeStatus::ran, SnakeStatus::refused, SnakeStatus::ran}));
  EXPECT_EQ(points_of(strokes[0]), alone[0]);
  EXPECT_EQ(points_of(strokes[1]), points_of(stroke_of({{5, 5}})));
  EXPECT_EQ(points_of(strokes[2]), alone[1]);
  EXPECT_EQ(progress.titles(), kGvfStages);

  // Progress runs over the three parts: part k at (k + i / N) / 3; the
  // refused part reports nothing.
  std::vector<double> expected;
  for (double f : alone_fractions[0]) expected.push_back((0 + f) / 3);
  for (double f : alone_fractions[1]) expected.push_back((2 + f) / 3);
  EXPECT_EQ(progress.snake_fractions(), expected);
}

TEST(SnakeTerms, IterationsForceFactorFallsFromTwoToOne) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(iterations_force_factor(500, 0), 2.0);
  EXPECT_EQ(iterations_force_factor(500, 250), 998.0 / 749.0);
  EXPECT_EQ(iterations_force_factor(500, 499), 1.0);
  EXPECT_EQ(iterations_force_factor(kMax, kMax - 1), 1.0);
}

TEST(SnakeTerms, EdgeStopWeightDampsOnlyAboveSixTenths) {
  EXPECT_EQ(edge_stop_weight(0.0), 1.0);
  EXPECT_EQ(edge_stop_weight(0.6), 1.0);
  EXPECT_EQ(edge_stop_weight(153 / 255.0), 1.0);
  EXPECT_EQ(edge_stop_weight(154 / 255.0), 10 - (1 - 154 / 255.0) * 22.5);
  EXPECT_NEAR(edge_stop_weight(154 / 255.0), 1.0882, 1e-4);
  EXPECT_EQ(edge_stop_weight(1.0), 10.0);
}

TEST(SnakeTerms, EdgeStopIndexTruncatesIntoTheGrid) {
  struct Case {
    int line;
    double position;
    int32_t index;
  };
  const Case kCases[] = {
      {__LINE__, 12.9, 12},
      {__LINE__, -3.7, 0},
      {__LINE__, -0.5, 0},
      {__LINE__, 39.99, 39},
      {__LINE__, 40, 39},  // the right border reads the last column
      // Never an out-of-range conversion.
      {__LINE__, 1e300, 39},
      {__LINE__, -kInf, 0},
      {__LINE__, kNaN, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(edge_stop_index(c.position, 40), c.index);
  }
}

TEST(SnakeTerms, DifferencesAreTheClosedBinomialStencils) {
  constexpr double kStencilTolerance = 1e-9;
  std::mt19937 random(5);
  std::uniform_real_distribution<double> coordinate(-100, 100);
  for (const int32_t n : {2, 3, 4, 5, 17}) {
    Points p(static_cast<size_t>(n));
    for (ContourPoint& point : p) point = {coordinate(random), coordinate(random)};
    const auto at = [&](int32_t k) { return p[static_cast<size_t>(wrapped(k, n))]; };
    for (int32_t j = 0; j < n; ++j) {
      SCOPED_TRACE(testing::Message() << "n " << n << " j " << j);
      const ContourPoint t = second_difference(p.data(), n, j);
      EXPECT_NEAR(t.x, at(j - 1).x - 2 * at(j).x + at(j + 1).x, kStencilTolerance);
      EXPECT_NEAR(t.y, at(j - 1).y - 2 * at(j).y + at(j + 1).y, kStencilTolerance);
      const ContourPoint r = fourth_difference(p.data(), n, j);
      EXPECT_NEAR(r.x, at(j - 2).x - 4 * at(j - 1).x + 6 * at(j).x - 4 * at(j + 1).x + at(j + 2).x,
                  kStencilTolerance);
      EXPECT_NEAR(r.y, at(j - 2).y - 4 * at(j - 1).y + 6 * at(j).y - 4 * at(j + 1).y + at(j + 2).y,
                  kStencilTolerance);
    }
  }
}

class SnakeConvergence : public testing::TestWithParam<int32_t> {};

TEST_P(SnakeConvergence, SettlesOnTheEdgeOfADarkDisc) {
  constexpr double kCentre = 60;
  constexpr double kRadius = 30;
  constexpr double kMeanDistance = 2.0;
  SnakeSettings settings = SETTINGS_DEFAULTS;
  settings.image_force = GetParam();
  StrokePoints stroke = stroke_for_contour(circle(kCentre, kCentre, 45, 40));
  NoProgress progress;
  run_snake(disc_layer(120, 120, kCentre, kCentre, kRadius), stroke, settings, progress);

  const Points result = points_of(stroke);
  ASSERT_GE(result.size(), 3 * 8u);
  double sum = 0;
  int anchors = 0;
  for (size_t k = 1; k < result.size(); k += 3) {  // in-handle, anchor, out-handle
    sum += std::abs(std::hypot(result[k].x - kCentre, result[k].y - kCentre) - kRadius);
    ++anchors;
  }
  EXPECT_LT(sum / anchors, kMeanDistance) << anchors << " anchors";
}

INSTANTIATE_TEST_SUITE_P(BothImageForces, SnakeConvergence, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int32_t>& info) {
                           return info.param ? "GradientVectorField" : "EdgeMap";
                         });

}  // namespace

namespace {

TEST(StrokesToFit, EveryClosedStrokeElseTheFirst) {
  struct Case {
    int line;
    std::vector<bool> closed;
    std::vector<size_t> fitted;
  };
  const Case kCases[] = {
      {__LINE__, {}, {}},
      // Two parts and a hole, with an open stroke between them left out.
      {__LINE__, {true, false, true, true}, {0, 2, 3}},
      // Only open strokes: the first, as for a user's path.
      {__LINE__, {false, false}, {0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(strokes_to_fit(c.closed), c.fitted);
  }
}

TEST(SnakeParamsOf, RecordFlagsReachTheEngineAsStored) {
  // Scripts and stored records may carry any int32 in the flag fields (the
  // dialog writes only 0 and 1): the image force is the gradient vector
  // field for every value but 0, the three switches are on only at exactly 1.
  struct Row {
    int line;
    int32_t value;
    bool gvf, on;
  };
  const Row kRows[] = {{__LINE__, 0, false, false},
                       {__LINE__, 1, true, true},
                       {__LINE__, 2, true, false},
                       {__LINE__, -1, true, false}};
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.line);
    SnakeSettings settings = SETTINGS_DEFAULTS;
    settings.image_force = r.value;
    settings.stopping = r.value;
    settings.iterations_force = r.value;
    settings.auto_iterations = r.value;
    const SnakeParams params = snake_params_of(settings);
    EXPECT_EQ(params.gvf, r.gvf);
    EXPECT_EQ(params.edge_stopping, r.on);
    EXPECT_EQ(params.decaying_step, r.on);
    EXPECT_EQ(params.auto_stop, r.on);
  }
}

}  // namespace

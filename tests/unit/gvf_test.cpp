#include "core/image/gvf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

#include "core/image/sweep_plan.h"
#include "tests/reference/straightforward.h"
#include "tests/unit/grid_text.h"
#include "tests/unit/recording_progress.h"

namespace {

constexpr double kRounding = 1e-15;

bool same_bits(const VectorGrid& a, const VectorGrid& b) {
  return a.width() == b.width() && a.height() == b.height() &&
         std::memcmp(a.data(), b.data(), a.size() * sizeof(Vector2)) == 0;
}

TEST(Gradient, IsTheCentralDifferenceAndZeroAcrossTheBorders) {
  RealGrid f(5, 4);
  for (int32_t x = 0; x < 5; ++x)
    for (int32_t y = 0; y < 4; ++y) f.cell(x, y) = x / 10.0 + y / 100.0;
  const VectorGrid g = gradient_field(f);
  for (int32_t x = 0; x < 5; ++x) {
    for (int32_t y = 0; y < 4; ++y) {
      SCOPED_TRACE(testing::Message() << "cell " << x << "," << y);
      const bool inner_column = x > 0 && x < 4;
      const bool inner_row = y > 0 && y < 3;
      EXPECT_NEAR(g.cell(x, y).x, inner_column ? 0.1 : 0.0, kRounding);
      EXPECT_NEAR(g.cell(x, y).y, inner_row ? 0.01 : 0.0, kRounding);
    }
  }
}

TEST(Gradient, OfASingleColumnOrRowHasOnlyTheComponentAlongIt) {
  const RealGrid column = grid_from_rows<double>({"0", "1", "0.5"});
  const RealGrid row = grid_from_rows<double>({"0 1 0.5"});
  const VectorGrid down = gradient_field(column);
  const VectorGrid along = gradient_field(row);
  const double middle[3] = {0, 0.25, 0};
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(down.cell(0, i).x, 0.0);
    EXPECT_EQ(down.cell(0, i).y, middle[i]);
    EXPECT_EQ(along.cell(i, 0).x, middle[i]);
    EXPECT_EQ(along.cell(i, 0).y, 0.0);
  }
}

TEST(Gradient, IsTheSameOnAnyNumberOfThreads) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> value(0.0, 1.0);
  RealGrid f(259, 31);
  for (int32_t x = 0; x < f.width(); ++x)
    for (int32_t y = 0; y < f.height(); ++y) f.cell(x, y) = value(random);
  const VectorGrid single = gradient_field(f);
  for (const int threads : {2, 3, 8, 64}) {
    SCOPED_TRACE(threads);
    EXPECT_TRUE(same_bits(gradient_field(f, threads), single));
  }
}

TEST(Gvf, OneStepFromACentralGradient) {
  VectorGrid g(3, 3);
  g.cell(1, 1) = {0.5, 0};
  NoProgress quiet;
  const VectorGrid u = gvf_field(g, 1, 0.2, quiet);
  // Centre: 0.75 * 0.5 + 0.8 * (-0.5) + 0.125; edge middles 0.8 * 0.25.
  const double expected[3][3] = {{0, 0.2, 0}, {0.2, 0.1, 0.2}, {0, 0.2, 0}};
  for (int32_t x = 0; x < 3; ++x) {
    for (int32_t y = 0; y < 3; ++y) {
      SCOPED_TRACE(testing::Message() << "cell " << x << "," << y);
      EXPECT_NEAR(u.cell(x, y).x, expected[y][x], kRounding);
      EXPECT_EQ(u.cell(x, y).y, 0.0);
    }
  }
}

TEST(Gvf, KeepsTheGradientWithoutIterationsOrInnerNeighbours) {
  struct Case {
    int line;
    int32_t width, height, iterations;
  };
  const Case cases[] = {
      {__LINE__, 4, 3, 0},  {__LINE__, 4, 3, -5}, {__LINE__, 1, 6, 10},
      {__LINE__, 6, 1, 10}, {__LINE__, 1, 1, 10},
  };
  std::mt19937 random(7);
  std::uniform_real_distribution<double> component(-0.5, 0.5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    VectorGrid g(c.width, c.height);
    for (int32_t x = 0; x < c.width; ++x)
      for (int32_t y = 0; y < c.height; ++y) g.cell(x, y) = {component(random), component(random)};
    RecordingProgress progress;
    EXPECT_TRUE(same_bits(gvf_field(g, c.iterations, 0.2, progress), g));
    EXPECT_EQ(progress.titles, std::vector<std::string>{"Gradient Vector Field"});
  }
}

TEST(Gvf, LeavesAZeroGradientZero) {
  NoProgress quiet;
  const VectorGrid zero(9, 7);
  EXPECT_TRUE(same_bits(gvf_field(zero, 25, 0.2, quiet), zero));
}

TEST(Gvf, MovesTheBarAfterEveryStepOnlyWhenTheCountIsAMultipleOfTen) {
  for (const int32_t n : {10, 40, 45}) {
    SCOPED_TRACE(n);
    RecordingProgress progress;
    gvf_field(VectorGrid(4, 4), n, 0.2, progress);
    std::vector<double> expected;
    if (n % 10 == 0)
      for (int32_t k = 0; k < n; ++k) expected.push_back(static_cast<double>(k) / n);
    EXPECT_EQ(progress.fractions, expected);
  }
}

// The fast field against the plain transcription, bit for bit, on random
// gradients of awkward sizes and with several thread counts.
TEST(Gvf, EqualsTheStraightforwardVersionBitForBit) {
  struct Case {
    int line;
    int32_t width, height, iterations;
    double mu;
  };
  // Bands are at most 1536 rows, as many for every thread, and at least
  // iterations + 2 rows; up to 64 steps run in one sweep, more in sweeps of
  // 32, the last one shorter.
  const Case cases[] = {
      {__LINE__, 2, 2, 7, 0.2},        // both columns and both rows are borders
      {__LINE__, 2, 9, 10, 0.2},       // only edge columns
      {__LINE__, 9, 2, 10, 0.25},      // only the top and bottom rows
      {__LINE__, 3, 3, 1, 0.2},        // one step: read from a copy of the source
      {__LINE__, 7, 5, 40, 0.2},       // lower than the shift of one band
      {__LINE__, 5, 7, 45, 0.1},       // a count that moves no bar
      {__LINE__, 31, 17, 3, 0.2},      // odd height, pairs of cells end one short
      {__LINE__, 64, 300, 40, 0.2},    // a few bands, one per thread at most
      {__LINE__, 300, 64, 33, 0.2},    // wider than high: one band
      {__LINE__, 513, 257, 40, 0.2},   // odd sizes, several bands
      {__LINE__, 100, 90, 130, 0.15},  // five sweeps, the last of two steps
      {__LINE__, 40, 600, 64, 0.2},    // the longest single sweep
      {__LINE__, 1, 50, 10, 0.2},      // too narrow: the gradient kept
      {__LINE__, 50, 1, 10, 0.2},      // too low: the gradient kept
      {__LINE__, 600, 40, 65, 0.2},    // the shortest count of three sweeps
      {__LINE__, 3, 12289, 40, 0.2},   // two bands or more per thread, 8 threads too
      {__LINE__, 4, 20000, 70, 0.2},   // many bands per thread over three sweeps
      {__LINE__, 2, 4700, 64, 0.2},    // edge columns only, 2 bands per thread at 3 threads
      {__LINE__, 3, 13000, 1, 0.2},    // one step through the carries of many bands
      {__LINE__, 5, 9217, 2, 0.3},     // bands of uneven height, the last reaching the bottom
  };
  std::mt19937 random(3);
  std::uniform_real_distribution<double> component(-0.5, 0.5);
  for (const Case& c : cases) {
    VectorGrid g(c.width, c.height);
    for (int32_t x = 0; x < c.width; ++x)
      for (int32_t y = 0; y < c.height; ++y) g.cell(x, y) = {component(random), component(random)};

    reference::ColumnGrid<Vector2> rg(c.width, c.height);
    reference::ColumnGrid<Vector2> ru(c.width, c.height);
    reference::copy_in(g, rg);
    RecordingProgress expected_progress;
    VectorGrid expected = g;
    if (c.width >= 2 && c.height >= 2) {
      reference::gvf_field(rg, ru, c.iterations, c.mu, expected_progress);
      expected = reference::copy_out(ru);
    } else {
      expected_progress.init("Gradient Vector Field");
    }

    for (const int threads : {1, 2, 3, 8}) {
      SCOPED_TRACE(testing::Message() << "line " << c.line << ", threads " << threads);
      RecordingProgress progress;
      EXPECT_TRUE(same_bits(gvf_field(g, c.iterations, c.mu, progress, threads), expected));
      EXPECT_EQ(progress.titles, expected_progress.titles);
      EXPECT_EQ(progress.fractions, expected_progress.fractions);
      // Built in the gradient's own storage: the same bits.
      RecordingProgress consuming;
      EXPECT_TRUE(
          same_bits(gvf_field(VectorGrid(g), c.iterations, c.mu, consuming, threads), expected));
      EXPECT_EQ(consuming.titles, expected_progress.titles);
      EXPECT_EQ(consuming.fractions, expected_progress.fractions);
    }
  }
}

// The sweeps are worked out from the count alone: any int32 count, up to
// the largest, is planned without storing a sweep or overflowing a sum.
TEST(SweepPlan, CoversEveryCountWithSweepsOfAtMost32StepsBeyond64) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    int line;
    int32_t iterations, sweeps, steps_per_sweep, last_steps;
  };
  const Case cases[] = {
      {__LINE__, std::numeric_limits<int32_t>::min(), 0, 0, 0},
      {__LINE__, -5, 0, 0, 0},
      {__LINE__, 0, 0, 0, 0},
      {__LINE__, 1, 1, 1, 1},
      {__LINE__, 64, 1, 64, 64},
      {__LINE__, 65, 3, 32, 1},
      {__LINE__, 96, 3, 32, 32},
      {__LINE__, 100000, 3125, 32, 32},
      {__LINE__, kMax - 31, 67108863, 32, 32},  // the last count whose sum of sweeps fits
      {__LINE__, kMax - 30, 67108864, 32, 1},   // one past it
      {__LINE__, kMax, 67108864, 32, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const SweepPlan plan = plan_sweeps(c.iterations);
    EXPECT_EQ(plan.sweeps(), c.sweeps);
    EXPECT_EQ(plan.steps_before(plan.sweeps()), std::max(c.iterations, 0));
    if (c.sweeps == 0) continue;
    EXPECT_EQ(plan.steps_per_sweep, c.steps_per_sweep);
    EXPECT_EQ(plan.steps(0), c.sweeps == 1 ? c.last_steps : c.steps_per_sweep);
    EXPECT_EQ(plan.steps(plan.sweeps() - 1), c.last_steps);
    EXPECT_EQ(plan.steps_before(plan.sweeps() - 1) + c.last_steps, c.iterations);
  }
}

}  // namespace

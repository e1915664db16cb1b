/*
 * Tests the integer edge values of laplace_edge_map and the fractions of 255 that edge_map
 * returns. Small grids written as text fix which side of a step is marked and how values are
 * scaled. RecordingProgress captures the titles and fractions reported on the way. A last test
 * runs random images through edge_map and through the plain implementation in tests/reference, and
 * expects equal maps and equal progress.
 */
#include "core/image/edge_map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "tests/reference/straightforward.h"
#include "tests/unit/grid_text.h"
#include "tests/unit/recording_progress.h"

namespace {

using Rows = std::vector<std::string>;

IntGrid edges_of(const Rows& intensity) {
  NoProgress quiet;
  return laplace_edge_map(grid_from_rows<uint32_t>(intensity), quiet);
}

// Why 254 and not 255: 255.0 / 25 is stored slightly below 10.2, so multiplying by 25 again ends
// just under 255, and the conversion to an integer cuts off the fraction.
TEST(EdgeMap, MarksOnlyTheDarkSideOfAStep) {
  struct Case {
    int line;
    Rows intensity;
    Rows edges;
  };
  const Case cases[] = {
      // A = 127 = M: 255.0 / 127 * 127 reaches 255.
      {__LINE__,
       {"0 0 0 255 255 255", "0 0 0 255 255 255", "0 0 0 255 255 255"},
       {"0 0 255 0 0 0", "0 0 255 0 0 0", "0 0 255 0 0 0"}},
      // A = 25 = M: the scale is divided first, so the largest gets 254.
      {__LINE__,
       {"50 50 50 100 100 100", "50 50 50 100 100 100"},
       {"0 0 254 0 0 0", "0 0 254 0 0 0"}},
      // Falling step: the dark half now starts at column 3.
      {__LINE__,
       {"100 100 100 50 50 50", "100 100 100 50 50 50"},
       {"0 0 0 254 0 0", "0 0 0 254 0 0"}},
      // A bright pixel: its edge neighbours are the dark side, not the
      // diagonals (A = 0 there) nor the pixel itself.
      {__LINE__,
       {"0 0 0 0 0", "0 0 0 0 0", "0 0 200 0 0", "0 0 0 0 0", "0 0 0 0 0"},
       {"0 0 0 0 0", "0 0 254 0 0", "0 254 0 254 0", "0 0 254 0 0", "0 0 0 0 0"}},
      // A dark pixel is itself the dark side (A = 100 = M: 254 again).
      {__LINE__,
       {"200 200 200 200 200", "200 200 200 200 200", "200 200 0 200 200", "200 200 200 200 200",
        "200 200 200 200 200"},
       {"0 0 0 0 0", "0 0 0 0 0", "0 0 254 0 0", "0 0 0 0 0", "0 0 0 0 0"}},
      // No edge anywhere: the scale 255.0 / 0 is never applied.
      {__LINE__, {"7 7 7", "7 7 7"}, {"0 0 0", "0 0 0"}},
      {__LINE__, {"200"}, {"0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(rows_of(edges_of(c.intensity)), c.edges);
  }
}

TEST(EdgeMap, IsTheEdgeValueOver255) {
  NoProgress quiet;
  const IntGrid intensity = grid_from_rows<uint32_t>({"50 50 50 100 100 100"});
  const RealGrid map = edge_map(intensity, quiet);
  ASSERT_EQ(map.width(), 6);
  // Column 2 is the last dark one before the step, so it alone is marked; its 254 becomes a
  // fraction just below 1.
  for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(map.cell(x, 0), x == 2 ? 254 / 255.0 : 0.0) << x;
}

// Both passes share one bar, so a fraction is the rows done over twice the height. With 25 rows,
// rows 0, 10 and 20 give 0, 0.2 and 0.4 in the first pass, and (25 + 0) / 50, 35 / 50 and 45 / 50
// in the second.
TEST(EdgeMap, ReportsProgressAtEveryTenthRowOfBothPasses) {
  struct Case {
    int line;
    int32_t height;
    std::vector<double> fractions;
  };
  const Case cases[] = {
      {__LINE__, 25, {0, 0.2, 0.4, 0.5, 0.7, 0.9}},
      {__LINE__, 1, {0, 0.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RecordingProgress progress;
    edge_map(IntGrid(3, c.height), progress);
    EXPECT_EQ(progress.titles, std::vector<std::string>{"Laplace Operator"});
    EXPECT_EQ(progress.fractions, c.fractions);
  }
}

TEST(EdgeMap, EqualsTheStraightforwardVersionOnRandomImages) {
  // The fixed seed gives the same images on each run, so a failure can be repeated.
  std::mt19937 random(4);
  const int32_t sizes[][2] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {7, 5}, {64, 33}, {130, 41}};
  for (const auto& size : sizes) {
    for (const uint32_t levels : {2u, 5u, 256u}) {
      SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1] << " levels " << levels);
      IntGrid intensity(size[0], size[1]);
      // The levels are spread over the grey range: 2 levels give 0 or 255, 5 levels go in steps of
      // 255 / 4 = 63 up to 252. Few levels make equal neighbours frequent.
      for (int32_t x = 0; x < size[0]; ++x)
        for (int32_t y = 0; y < size[1]; ++y)
          intensity.cell(x, y) = random() % levels * (255 / (levels - 1));

      // The reference works on its own grid type, so the image is copied in and the result copied
      // out before comparing.
      reference::ColumnGrid<uint32_t> in(size[0], size[1]);
      reference::ColumnGrid<double> expected(size[0], size[1]);
      reference::copy_in(intensity, in);
      RecordingProgress expected_progress;
      reference::edge_map(in, expected, expected_progress);

      RecordingProgress progress;
      const RealGrid map = edge_map(intensity, progress);
      const RealGrid wanted = reference::copy_out(expected);
      // Compares bits rather than values, so even 0.0 against -0.0 or a difference in the last
      // digit fails.
      EXPECT_EQ(0, std::memcmp(map.data(), wanted.data(), map.size() * sizeof(double)));
      EXPECT_EQ(progress.titles, expected_progress.titles);
      EXPECT_EQ(progress.fractions, expected_progress.fractions);
    }
  }
}

}  // namespace

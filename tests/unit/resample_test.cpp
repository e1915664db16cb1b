#include "core/geometry/resample.h"

#include <gtest/gtest.h>

#include "tests/unit/contour_rows.h"

namespace {

struct Case {
  int line;
  Points input;
  Points expected;
  int32_t result;
};

TEST(Resampling, InsertsOneMidpointIntoEachLongGap) {
  const Case kCases[] = {
      // The closing gap is examined last; its midpoint is appended.
      {__LINE__,
       {{0, 0}, {30, 0}, {30, 30}, {0, 30}},
       {{0, 0}, {15, 0}, {30, 0}, {30, 15}, {30, 30}, {15, 30}, {0, 30}, {0, 15}},
       1},
      // Two points have two gaps, there and back.
      {__LINE__, {{0, 0}, {50, 0}}, {{0, 0}, {25, 0}, {50, 0}, {25, 0}}, 1},
      // A gap of exactly 20 is kept.
      {__LINE__, {{0, 0}, {20, 0}}, {{0, 0}, {20, 0}}, 0},
      {__LINE__, {{0, 0}, {12, 16}, {0, 20}}, {{0, 0}, {12, 16}, {0, 20}}, 0},
      // One sweep halves a gap of 100, it does not cut it into gaps of 20.
      {__LINE__,
       {{0, 0}, {100, 0}, {100, 1}, {0, 1}},
       {{0, 0}, {50, 0}, {100, 0}, {100, 1}, {50, 1}, {0, 1}},
       1},
      // Only the long gap is split; the midpoint is stepped over, so the
      // new gap from it to (40, 0), still 20.5 long, waits for the next sweep.
      {__LINE__,
       {{0, 0}, {-1, 0}, {40, 0}, {20, 0}},
       {{0, 0}, {-1, 0}, {19.5, 0}, {40, 0}, {20, 0}},
       1},
      // A single point is its own neighbour at distance 0.
      {__LINE__, {{5, 5}}, {{5, 5}}, 0},
      {__LINE__, {}, {}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    Contour contour = contour_of(c.input);
    EXPECT_EQ(insert_midpoints(contour), c.result);
    EXPECT_EQ(points_of(contour), c.expected);
  }
}

Contour zigzag(int32_t count) {
  Contour contour = contour_new();
  for (int32_t i = 0; i < count; ++i) contour_append(contour, 30.0 * i, (i % 2) * 30.0);
  return contour;
}

TEST(Resampling, InsertsNothingIntoAFullContour) {
  Contour contour = zigzag(CONTOUR_CAPACITY);
  const Points before = points_of(contour);
  EXPECT_EQ(insert_midpoints(contour), 0);
  EXPECT_EQ(points_of(contour), before);
}

TEST(Resampling, StopsInsertingAtCapacityButFinishesTheSweep) {
  // Every gap is long; only the first two get their midpoints.
  Contour contour = zigzag(CONTOUR_CAPACITY - 2);
  const Points before = points_of(contour);
  EXPECT_EQ(insert_midpoints(contour), 1);
  ASSERT_EQ(contour.count, CONTOUR_CAPACITY);
  EXPECT_EQ(contour.points[1], (ContourPoint{15, 15}));
  EXPECT_EQ(contour.points[3], (ContourPoint{45, 15}));
  for (int32_t k = 2; k < static_cast<int32_t>(before.size()); ++k) {
    EXPECT_EQ(contour.points[k + 2], before[k]) << "point " << k;
  }
}

TEST(Resampling, LeavesAnOverfullContourAlone) {
  Contour contour;
  contour_init(contour, 3 * CONTOUR_CAPACITY);
  for (int32_t i = 0; i <= CONTOUR_CAPACITY; ++i) contour_append(contour, 30.0 * i, 0);
  EXPECT_EQ(insert_midpoints(contour), 0);
  EXPECT_EQ(contour.count, CONTOUR_CAPACITY + 1);
}

TEST(Resampling, RemovesPointsCrowdedOnBothSides) {
  const Case kCases[] = {
      // (2, 0) moves into the place of (1, 0) and is stepped over. (0, 0)
      // stays because its predecessor (0, 20) is far.
      {__LINE__,
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 20}, {0, 20}},
       {{0, 0}, {2, 0}, {4, 0}, {4, 20}, {0, 20}},
       1},
      // A single point is crowded by itself.
      {__LINE__, {{5, 5}}, {}, 1},
      // Both neighbours of (0, 0) are (1, 0).
      {__LINE__, {{0, 0}, {1, 0}}, {{1, 0}}, 1},
      // After (0, 0) goes, (0.5, 0.5) is the last point and is examined
      // against (1, 0) on both sides.
      {__LINE__, {{0, 0}, {1, 0}, {0.5, 0.5}}, {{1, 0}}, 1},
      // Exactly 1.5 apart is not crowded.
      {__LINE__, {{0, 0}, {1.5, 0}}, {{0, 0}, {1.5, 0}}, 0},
      // Close to one neighbour only.
      {__LINE__, {{0, 0}, {1, 0}, {10, 0}}, {{0, 0}, {1, 0}, {10, 0}}, 0},
      {__LINE__, {}, {}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    Contour contour = contour_of(c.input);
    EXPECT_EQ(remove_crowded_points(contour), c.result);
    EXPECT_EQ(points_of(contour), c.expected);
  }
}

TEST(Resampling, ThinsACrowdedRunByAboutHalfPerSweep) {
  // 101 points 1 apart on a line, closed by a long gap back to the start.
  Contour contour = contour_new();
  for (int32_t i = 0; i <= 100; ++i) contour_append(contour, i, 0);
  remove_crowded_points(contour);
  // Both ends have a far neighbour; of the 99 inner points every other goes.
  EXPECT_EQ(contour.count, 101 - 50);
  EXPECT_EQ(contour.points[1], (ContourPoint{2, 0}));
}

}  // namespace

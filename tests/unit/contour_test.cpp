/*
 * Checks the contour operations on short lists whose results are worked out by hand. Most tests
 * build contours with contour_of or filled, run one operation, and compare either the points in
 * use through points_of or a single slot of the storage, which can also lie beyond the count.
 * Comparisons are exact, without a tolerance. Table rows carry their own __LINE__, which
 * SCOPED_TRACE prints, so a failure names the row that caused it.
 */
#include "core/geometry/contour.h"

#include <gtest/gtest.h>

#include "tests/unit/contour_rows.h"

namespace {

// Point i is (i, -i), so points differ from each other. The count must not exceed
// CONTOUR_CAPACITY, because refused appends go unnoticed here.
Contour filled(int32_t count) {
  Contour contour = contour_new();
  for (int32_t i = 0; i < count; ++i) contour_append(contour, i, -i);
  return contour;
}

TEST(Contour, StartsEmptyWithTheFixedCapacity) {
  const Contour contour = contour_new();
  EXPECT_EQ(contour.capacity, CONTOUR_CAPACITY);
  EXPECT_EQ(contour.count, 0);
}

TEST(Contour, RefusesAnAppendWhenFullAndStaysUnchanged) {
  // One slot is left free: the first append takes it and returns 1, the second finds no room,
  // returns 0 and must touch neither the count nor the last point.
  Contour contour = filled(CONTOUR_CAPACITY - 1);
  EXPECT_EQ(contour_append(contour, 7, 8), 1);
  EXPECT_EQ(contour.count, CONTOUR_CAPACITY);
  EXPECT_EQ(contour.points[CONTOUR_CAPACITY - 1], (ContourPoint{7, 8}));

  EXPECT_EQ(contour_append(contour, 9, 9), 0);
  EXPECT_EQ(contour.count, CONTOUR_CAPACITY);
  EXPECT_EQ(contour.points[CONTOUR_CAPACITY - 1], (ContourPoint{7, 8}));
}

TEST(Contour, ClearKeepsTheStorage) {
  Contour contour = filled(10);
  // Remembered before the clear, so that a change to another buffer would show as a different
  // address.
  const ContourPoint* storage = contour.points.get();
  contour_clear(contour);
  EXPECT_EQ(contour.count, 0);
  EXPECT_EQ(contour.points.get(), storage);
  EXPECT_EQ(contour.capacity, CONTOUR_CAPACITY);
}

TEST(Contour, CopyTakesTheSourceCountEvenWhenEmpty) {
  Contour destination = filled(5);
  // Copying an empty source still succeeds with 1, and the five old points go out of use.
  EXPECT_EQ(contour_copy(destination, contour_new()), 1);
  EXPECT_EQ(destination.count, 0);

  EXPECT_EQ(contour_copy(destination, contour_of({{1, 2}, {3, 4}})), 1);
  EXPECT_EQ(points_of(destination), (Points{{1, 2}, {3, 4}}));
}

TEST(Contour, CopyOfALargerSourceStopsAtTheDestinationCapacity) {
  Contour wide;
  // Three times the destination's capacity, filled completely with x equal to the index, so the
  // last point kept shows where the copy stopped.
  contour_init(wide, 3 * CONTOUR_CAPACITY);
  for (int32_t i = 0; i < wide.capacity; ++i) contour_append(wide, i, 0);
  Contour destination = contour_new();
  // A shortened copy returns 1 as well, so the result does not tell a caller that points were left
  // out; only the counts do.
  EXPECT_EQ(contour_copy(destination, wide), 1);
  EXPECT_EQ(destination.count, CONTOUR_CAPACITY);
  EXPECT_EQ(destination.points[CONTOUR_CAPACITY - 1].x, CONTOUR_CAPACITY - 1);
}

// Two-list operations work over the shorter count and keep the destination's
// count; points beyond the shorter count keep their values.
TEST(Contour, AddWorksOverTheShorterCount) {
  struct Case {
    int line;
    Points destination;
    Points source;
    Points expected;
  };
  const Case kCases[] = {
      // A short source changes only the first points.
      {__LINE__,
       {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}},
       {{10, 20}, {10, 20}, {10, 20}},
       {{11, 21}, {12, 22}, {13, 23}, {4, 4}, {5, 5}}},
      // A long source changes every point and adds none.
      {__LINE__,
       {{1, 1}, {2, 2}, {3, 3}},
       {{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}},
       {{2, 1}, {3, 2}, {4, 3}}},
      {__LINE__, {{1, 1}}, {}, {{1, 1}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    Contour destination = contour_of(c.destination);
    contour_add(destination, contour_of(c.source));
    EXPECT_EQ(points_of(destination), c.expected);
  }
}

TEST(Contour, ScaleMultipliesEveryPointInUse) {
  Contour contour = contour_of({{1, -2}, {0.5, 4}});
  // Stored without raising the count, so a loop running past the count would turn it into (-14,
  // -14) and fail the last check.
  contour.points[2] = {7, 7};  // beyond the count
  contour_scale(contour, -2);
  EXPECT_EQ(points_of(contour), (Points{{-2, 4}, {-1, -8}}));
  EXPECT_EQ(contour.points[2], (ContourPoint{7, 7}));
}

TEST(Contour, DivideByZeroIsRefusedAndChangesNothing) {
  Contour contour = contour_of({{3, 8}, {-1, 5}});
  EXPECT_EQ(contour_divide_by(contour, 0), 0);
  EXPECT_EQ(points_of(contour), (Points{{3, 8}, {-1, 5}}));
  EXPECT_EQ(contour_divide_by(contour, 2), 1);
  EXPECT_EQ(points_of(contour), (Points{{1.5, 4}, {-0.5, 2.5}}));
}

// The two components are divided independently: (3, 8) by (0, 4) keeps x = 3 and gives y = 8 / 4 =
// 2.
TEST(Contour, DivideKeepsEachComponentWhoseDivisorIsZero) {
  struct Case {
    int line;
    ContourPoint point;
    ContourPoint divisor;
    ContourPoint expected;
  };
  const Case kCases[] = {
      {__LINE__, {3, 8}, {0, 4}, {3, 2}},
      {__LINE__, {3, 8}, {2, 0}, {1.5, 8}},
      {__LINE__, {3, 8}, {0, 0}, {3, 8}},
      {__LINE__, {3, 8}, {-3, 0.5}, {-1, 16}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    Contour contour = contour_of({c.point});
    contour_divide(contour, contour_of({c.divisor}));
    EXPECT_EQ(contour.points[0], c.expected);
  }
}

TEST(Contour, DivideWorksOverTheShorterCount) {
  Contour contour = contour_of({{4, 4}, {4, 4}});
  // One divisor for two points: the second point has no partner and stays (4, 4).
  contour_divide(contour, contour_of({{2, 2}}));
  EXPECT_EQ(points_of(contour), (Points{{2, 2}, {4, 4}}));
}

TEST(Contour, ClampUsesTheSizeItselfAsBoundWithStrictComparisons) {
  struct Case {
    int line;
    ContourPoint point;
    ContourPoint expected;
    // The expected return value: 1 when a component had to be moved, 0 when the point was already
    // within the bounds.
    int32_t changed;
  };
  // Width 100, height 50.
  const Case kCases[] = {
      {__LINE__, {100, 50}, {100, 50}, 0},  // on the bounds: no change
      {__LINE__, {0, 0}, {0, 0}, 0},
      {__LINE__, {99.5, 49.5}, {99.5, 49.5}, 0},  // past the last pixel is inside
      {__LINE__, {-0.5, 50.25}, {0, 50}, 1},
      {__LINE__, {100.0001, 10}, {100, 10}, 1},
      {__LINE__, {3, -1e-300}, {3, 0}, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    Contour contour = contour_of({c.point});
    EXPECT_EQ(contour_clamp(contour, 100, 50), c.changed);
    EXPECT_EQ(contour.points[0], c.expected);
  }
}

TEST(Contour, ClampReportsAChangeAnywhereInTheList) {
  // The point outside is followed by one inside, so a flag overwritten at each point instead of
  // kept would wrongly end as 0.
  Contour contour = contour_of({{1, 1}, {2, 2}, {200, 2}, {3, 3}});
  EXPECT_EQ(contour_clamp(contour, 100, 50), 1);
  EXPECT_EQ(points_of(contour), (Points{{1, 1}, {2, 2}, {100, 2}, {3, 3}}));
}

// The lengths are taken per pair and then added: (1, 1) to (4, 5) is 5 and (-2, 0) to (0, 0) is 2,
// which gives the 7 of the last row.
TEST(Contour, DistanceSumsPointLengthsOverTheShorterCount) {
  struct Case {
    int line;
    Points a;
    Points b;
    double expected;
  };
  const Case kCases[] = {
      {__LINE__, {}, {{1, 1}, {2, 2}}, 0},
      {__LINE__, {{1, 1}}, {}, 0},
      // The third point has no partner and is ignored.
      {__LINE__, {{0, 0}, {3, 4}}, {{0, 0}, {0, 0}, {9, 9}}, 5},
      {__LINE__, {{1, 1}, {-2, 0}}, {{4, 5}, {0, 0}}, 7},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(contour_distance(contour_of(c.a), contour_of(c.b)), c.expected);
  }
}

TEST(Contour, CountWithinIncludesALengthEqualToTheLimit) {
  // (3, 4) and (-3, -4) have a length of exactly 5 and count, as does (0, 0); (3, 4.001) and (5,
  // 0.1) are barely longer and do not, which leaves 3.
  const Contour contour = contour_of({{3, 4}, {3, 4.001}, {0, 0}, {-3, -4}, {5, 0.1}});
  EXPECT_EQ(contour_count_within(contour, 5), 3);
  EXPECT_EQ(contour_count_within(contour_new(), 5), 0);
}

}  // namespace

#include "core/geometry/stroke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/geometry/frame_contour.h"
#include "tests/unit/stroke_rows.h"

namespace {

constexpr double kTolerance = 1e-9;

// Control point k of a numbered stroke is (k, -k), so a point tells which
// control point it came from.
StrokePoints numbered_stroke(int32_t count) {
  Points points;
  for (int32_t k = 0; k < count; ++k) points.push_back({double(k), -double(k)});
  return stroke_of(points);
}

TEST(StrokeToContour, StartsAtTheSecondControlPointAndEndsWithTheFirst) {
  struct Case {
    int line;
    Points stroke;
    Points expected;
  };
  const Case kCases[] = {
      {__LINE__, {{1, 1}, {2, 2}, {3, 3}}, {{2, 2}, {3, 3}, {1, 1}}},
      {__LINE__, {{1, 1}, {2, 2}}, {{2, 2}, {1, 1}}},
      {__LINE__, {{1, 1}}, {{1, 1}}},
      {__LINE__, {}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(points_of(contour_from_stroke(stroke_of(c.stroke))), c.expected);
  }
}

TEST(StrokeToContour, IgnoresAnOddLastDoubleAndNegativeLengths) {
  struct Case {
    int line;
    int32_t length;
    int32_t expected_count;
  };
  const Case kCases[] = {
      {__LINE__, 5, 2}, {__LINE__, 3, 1}, {__LINE__, 2, 1},
      {__LINE__, 1, 0}, {__LINE__, 0, 0}, {__LINE__, -4, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    StrokePoints stroke = numbered_stroke(3);
    stroke.length = c.length;
    EXPECT_EQ(contour_from_stroke(stroke).count, c.expected_count);
  }
}

TEST(StrokeToContour, TurnsTheFrameIntoTwelvePoints) {
  const Contour contour = contour_from_stroke(frame_contour(130, 40));
  // clang-format off
  const Points expected = {{0, 0}, {0, 0},
                           {129, 0}, {129, 0}, {129, 0},
                           {129, 39}, {129, 39}, {129, 39},
                           {0, 39}, {0, 39}, {0, 39},
                           {0, 0}};
  // clang-format on
  EXPECT_EQ(points_of(contour), expected);
}

TEST(StrokeToContour, KeepsEveryPointOfAFullStroke) {
  const Contour contour = contour_from_stroke(numbered_stroke(CONTOUR_CAPACITY));
  ASSERT_EQ(contour.count, CONTOUR_CAPACITY);
  for (int32_t i = 0; i < CONTOUR_CAPACITY; ++i) {
    EXPECT_EQ(contour.points[i].x, (i + 1) % CONTOUR_CAPACITY) << "point " << i;
  }
}

// A longer stroke keeps LONG_STROKE_KEPT points spread over all of it, so the
// end of the outline is not lost.
TEST(StrokeToContour, ThinsALongStrokeEvenlyOverItsWholeLength) {
  for (const int32_t n : {CONTOUR_CAPACITY + 1, 3 * CONTOUR_CAPACITY, 100003}) {
    SCOPED_TRACE(n);
    const Contour contour = contour_from_stroke(numbered_stroke(n));
    ASSERT_EQ(contour.count, LONG_STROKE_KEPT);
    EXPECT_EQ(contour.points[0].x, 1);
    EXPECT_EQ(contour.points[LONG_STROKE_KEPT - 1].x, 0);

    // Positions in the rotated order 1, 2, ..., n-1, 0, with n-1 for 0.
    const double even_step = double(n - 1) / (LONG_STROKE_KEPT - 1);
    double previous = 0;
    for (int32_t i = 1; i < LONG_STROKE_KEPT; ++i) {
      const double control_point = contour.points[i].x;
      const double position = control_point == 0 ? n - 1 : control_point - 1;
      const double step = position - previous;
      ASSERT_GE(step, std::floor(even_step)) << "point " << i;
      ASSERT_LE(step, std::ceil(even_step)) << "point " << i;
      EXPECT_EQ(contour.points[i].y, -control_point);
      previous = position;
    }
  }
}

TEST(Bezier, OfTheSquareIsARoundedSquare) {
  const Contour square = contour_of({{0, 0}, {6, 0}, {6, 6}, {0, 6}});
  const Contour bezier = contour_to_bezier(square);
  // clang-format off
  // Per contour point from P1 on: anchor, out-handle, next in-handle.
  const Points expected_bezier = {{5, 1}, {6, 2}, {6, 4},
                                  {5, 5}, {4, 6}, {2, 6},
                                  {1, 5}, {0, 4}, {0, 2},
                                  {1, 1}, {2, 0}, {4, 0}};
  // Per anchor: in-handle, anchor, out-handle.
  const Points expected_stroke = {{4, 0}, {5, 1}, {6, 2},
                                  {6, 4}, {5, 5}, {4, 6},
                                  {2, 6}, {1, 5}, {0, 4},
                                  {0, 2}, {1, 1}, {2, 0}};
  // clang-format on
  EXPECT_EQ(points_of(bezier), expected_bezier);
  const StrokePoints stroke = stroke_from_contour(bezier);
  EXPECT_EQ(stroke.length, 24);
  EXPECT_EQ(points_of(stroke), expected_stroke);
  EXPECT_EQ(square.count, 4);  // the input is left as it was
}

TEST(Bezier, OfOnePointIsThatPointThreeTimes) {
  const Contour bezier = contour_to_bezier(contour_of({{2.5, -1}}));
  EXPECT_EQ(points_of(bezier), (Points{{2.5, -1}, {2.5, -1}, {2.5, -1}}));
  const StrokePoints stroke = stroke_from_contour(bezier);
  EXPECT_EQ(points_of(stroke), (Points{{2.5, -1}, {2.5, -1}, {2.5, -1}}));
}

TEST(Bezier, OfNoPointsIsAnEmptyStroke) {
  const Contour bezier = contour_to_bezier(contour_new());
  EXPECT_EQ(bezier.count, 0);
  const StrokePoints stroke = stroke_from_contour(bezier);
  EXPECT_EQ(stroke.length, 0);
}

TEST(Bezier, HoldsThreePointsForEveryContourPointUpToCapacity) {
  for (const int32_t n : {666, 667, 1000, CONTOUR_CAPACITY}) {
    SCOPED_TRACE(n);
    Contour contour = contour_new();
    for (int32_t i = 0; i < n; ++i) contour_append(contour, i, 0);
    EXPECT_EQ(contour_to_bezier(contour).count, 3 * n);
  }
}

TEST(StrokeFromContour, MovesTheLastPointToTheFront) {
  const Contour contour = contour_of({{0, 1}, {2, 3}, {4, 5}, {6, 7}});
  const StrokePoints stroke = stroke_from_contour(contour);
  EXPECT_EQ(stroke.length, 8);
  EXPECT_EQ(points_of(stroke), (Points{{6, 7}, {0, 1}, {2, 3}, {4, 5}}));
}

TEST(StrokeFromContour, UndoesTheRotationOfContourFromStroke) {
  for (const int32_t n : {1, 2, 12, CONTOUR_CAPACITY}) {
    SCOPED_TRACE(n);
    const StrokePoints stroke = numbered_stroke(n);
    EXPECT_EQ(points_of(stroke_from_contour(contour_from_stroke(stroke))), points_of(stroke));
  }
}

// What the host is handed: whole (in-handle, anchor, out-handle) triples for
// the anchors of P1, ..., P(n-1), P0, each anchor the B-spline point of its
// contour point, and the handles of neighbouring anchors a third of the way
// along the contour edge between them, so the curve closes smoothly.
void expect_whole_closed_bspline(const Contour& contour) {
  const int32_t n = contour.count;
  const Points p = points_of(contour);
  const StrokePoints stroke = stroke_from_contour(contour_to_bezier(contour));
  ASSERT_EQ(stroke.length, 6 * n);
  const Points q = points_of(stroke);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t j = (k + 1) % n;
    const ContourPoint& before = p[(j + n - 1) % n];
    const ContourPoint& at = p[j];
    const ContourPoint& after = p[(j + 1) % n];
    const ContourPoint in = q[3 * k], anchor = q[3 * k + 1], out = q[3 * k + 2];
    EXPECT_NEAR(anchor.x, (before.x + 4 * at.x + after.x) / 6, kTolerance) << "anchor " << k;
    EXPECT_NEAR(anchor.y, (before.y + 4 * at.y + after.y) / 6, kTolerance) << "anchor " << k;
    EXPECT_NEAR(in.x, (before.x + 2 * at.x) / 3, kTolerance) << "in-handle " << k;
    EXPECT_NEAR(in.y, (before.y + 2 * at.y) / 3, kTolerance) << "in-handle " << k;
    EXPECT_NEAR(out.x, (2 * at.x + after.x) / 3, kTolerance) << "out-handle " << k;
    EXPECT_NEAR(out.y, (2 * at.y + after.y) / 3, kTolerance) << "out-handle " << k;
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(Bezier, StrokeOfRandomContoursIsWholeBsplineTriples) {
  std::mt19937 random(20240611);
  std::uniform_real_distribution<double> coordinate(-500, 4500);
  for (const int32_t n : {1, 2, 3, 4, 17, 665, 666, 667, 1999, CONTOUR_CAPACITY}) {
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(::testing::Message() << "n " << n << " round " << round);
      Contour contour = contour_new();
      for (int32_t i = 0; i < n; ++i)
        contour_append(contour, coordinate(random), coordinate(random));
      expect_whole_closed_bspline(contour);
    }
  }
}

// An outline around a 4000 x 3000 photo, resampled to gaps of at most 20
// pixels, has about 1400 points; every one of them must reach the host.
TEST(Bezier, StrokeOfAThousandPointContourFollowsTheWholeContour) {
  constexpr int32_t kPoints = 1000;
  constexpr double kRadius = 1500;
  const double pi = std::acos(-1.0);
  Contour circle = contour_new();
  for (int32_t i = 0; i < kPoints; ++i) {
    const double angle = 2 * pi * i / kPoints;
    contour_append(circle, 2000 + kRadius * std::cos(angle), 1500 + kRadius * std::sin(angle));
  }
  expect_whole_closed_bspline(circle);

  // The last triple is the anchor of P0 and the first is P1's: the stroke
  // goes all the way round and closes.
  const Points q = points_of(stroke_from_contour(contour_to_bezier(circle)));
  const ContourPoint last_anchor = q[q.size() - 2];
  EXPECT_NEAR(std::atan2(last_anchor.y - 1500, last_anchor.x - 2000), 0, kTolerance);
  const ContourPoint first_anchor = q[1];
  EXPECT_NEAR(std::atan2(first_anchor.y - 1500, first_anchor.x - 2000), 2 * pi / kPoints,
              kTolerance);
}

TEST(StrokesReachInto, OnlyWhenSomeStrokeOverlapsTheDrawable) {
  // A 100 x 80 drawable; each case is a set of strokes in its pixels.
  struct Case {
    int line;
    std::vector<Points> strokes;
    bool reaches;
  };
  const Points square = {{10, 10}, {60, 10}, {60, 50}, {10, 50}};
  const Case kCases[] = {
      {__LINE__, {square}, true},
      // Around the whole drawable: the snake starts from its edge.
      {__LINE__, {{{-20, -20}, {130, -20}, {130, 100}, {-20, 100}}}, true},
      // Partly over it.
      {__LINE__, {{{-50, 10}, {5, 10}, {5, 40}, {-50, 40}}}, true},
      // Wholly beside it, on each side, and only touching its edge.
      {__LINE__, {{{-90, 10}, {-10, 10}, {-10, 50}, {-90, 50}}}, false},
      {__LINE__, {{{110, 10}, {190, 10}, {190, 50}, {110, 50}}}, false},
      {__LINE__, {{{10, -60}, {60, -60}, {60, -5}, {10, -5}}}, false},
      {__LINE__, {{{10, 85}, {60, 85}, {60, 200}, {10, 200}}}, false},
      {__LINE__, {{{-40, 10}, {0, 10}, {0, 50}, {-40, 50}}}, false},
      {__LINE__, {{{100, 10}, {140, 10}, {140, 50}, {100, 50}}}, false},
      // Beside it left and right: the two strokes' joint box would cover it,
      // yet neither stroke does.
      {__LINE__, {{{-90, 10}, {-10, 10}, {-10, 50}}, {{110, 10}, {190, 10}, {190, 50}}}, false},
      {__LINE__, {{{-90, 10}, {-10, 10}, {-10, 50}}, square}, true},
      {__LINE__, {}, false},
      {__LINE__, {{}}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    std::vector<StrokePoints> strokes;
    for (const Points& points : c.strokes) strokes.push_back(stroke_of(points));
    EXPECT_EQ(strokes_reach_into(strokes, 100, 80), c.reaches);
  }
}

}  // namespace

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/image/max_neighbour_force.h"
#include "core/image/sample_force.h"

namespace {

struct Spot {
  int32_t x, y;
  double value;
};

RealGrid map_with(int32_t width, int32_t height, double background, std::vector<Spot> spots) {
  RealGrid f(width, height);
  for (int32_t x = 0; x < width; ++x)
    for (int32_t y = 0; y < height; ++y) f.cell(x, y) = background;
  for (const Spot& s : spots) f.cell(s.x, s.y) = s.value;
  return f;
}

TEST(MaxNeighbourForce, PointsAtTheStrongestNeighbourFirstInScanOrder) {
  struct Case {
    int line;
    double background;
    std::vector<Spot> spots;
    int32_t x, y;
    Vector2 force;
  };
  const Case cases[] = {
      // Up (index 1) comes before right (index 2).
      {__LINE__, 0, {{2, 1, 1.0}, {3, 2, 1.0}}, 2, 2, {0, -1}},
      // Two steps left (10) before two steps down (11), despite the order
      // of the edge neighbours.
      {__LINE__, 0, {{0, 2, 1.0}, {2, 4, 1.0}}, 2, 2, {-2, 0}},
      // A corner of the square, scaled by the difference.
      {__LINE__, 0.1, {{2, 2, 0.25}, {4, 4, 0.75}}, 2, 2, {1.0, 1.0}},
      // The cell itself holds the maximum, tied by a neighbour: no force.
      {__LINE__, 0, {{2, 2, 0.5}, {2, 1, 0.5}}, 2, 2, {0, 0}},
      // At the left border a clamped offset such as (-2, +1) reads the
      // cell of (0, +1) again and never wins.
      {__LINE__, 0, {{0, 3, 1.0}}, 0, 2, {0, 1}},
      // At the bottom right corner only inner offsets can win.
      {__LINE__, 0, {{3, 3, 1.0}}, 4, 4, {-1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const VectorGrid force = max_neighbour_force(map_with(5, 5, c.background, c.spots));
    EXPECT_DOUBLE_EQ(force.cell(c.x, c.y).x, c.force.x);
    EXPECT_DOUBLE_EQ(force.cell(c.x, c.y).y, c.force.y);
  }
}

VectorGrid numbered_field() {
  VectorGrid field(5, 4);
  for (int32_t i = 0; i < 5; ++i)
    for (int32_t j = 0; j < 4; ++j) field.cell(i, j) = {10.0 * i + j + 1, 100.0 + 10 * i + j};
  return field;
}

TEST(SampleForce, InterpolatesBetweenPixelCentresAndDropsToZeroAtTheLast) {
  constexpr double kRounding = 1e-12;
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct Case {
    int line;
    double x, y;
    Vector2 force;
  };
  const Case cases[] = {
      {__LINE__, 0, 0, {1, 100}},           // before the first centre: the first cell
      {__LINE__, 1.0, 1.0, {6.5, 105.5}},   // mean of the four top-left cells
      {__LINE__, 2.5, 2.5, {23, 122}},      // a centre gives its own cell
      {__LINE__, 4.4, 2.0, {41.5, 140.5}},  // just before the last column's centre
      {__LINE__, 4.5, 2.0, {0, 0}},         // from the last centre on: zero
      {__LINE__, 9.0, 2.0, {0, 0}},        {__LINE__, 2.0, 3.5, {0, 0}},
      {__LINE__, -3, -3, {1, 100}},       // far outside before: the first cell
      {__LINE__, -1e300, 2.5, {3, 102}},  // clamped in double, no overflow
      {__LINE__, 1e300, 2.5, {0, 0}},      {__LINE__, 2.5, -1e300, {21, 120}},
      {__LINE__, NAN, 2.5, {0, 0}},  // no position, no force
      {__LINE__, 2.5, NAN, {0, 0}},        {__LINE__, -inf, 2.5, {0, 0}},
      {__LINE__, 2.5, inf, {0, 0}},
  };
  const VectorGrid field = numbered_field();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Vector2 f = sample_force(field, 5, 4, c.x, c.y);
    EXPECT_NEAR(f.x, c.force.x, kRounding);
    EXPECT_NEAR(f.y, c.force.y, kRounding);
  }
}

TEST(SampleForce, OfASingleColumnOrRowIsZeroEverywhere) {
  VectorGrid column(1, 4);
  VectorGrid row(4, 1);
  for (int32_t i = 0; i < 4; ++i) column.cell(0, i) = row.cell(i, 0) = {1.0 + i, 2.0};
  for (const double p : {-2.0, 0.0, 0.5, 1.3, 2.5, 7.0}) {
    SCOPED_TRACE(p);
    const Vector2 a = sample_force(column, 1, 4, 0.5, p);
    const Vector2 b = sample_force(row, 4, 1, p, 0.5);
    EXPECT_EQ(a.x, 0.0);
    EXPECT_EQ(a.y, 0.0);
    EXPECT_EQ(b.x, 0.0);
    EXPECT_EQ(b.y, 0.0);
  }
}

}  // namespace

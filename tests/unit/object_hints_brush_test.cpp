// The hints brush under whatever a pointer, a zoom or a caller may hand it:
// the box it reports and the pixels it paints must agree with the round
// brush along the segment, clipped to the drawable, and nothing that is not
// a number may paint or make hints.

#include "core/procedures/object_hints_brush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using vilo::object::Hint;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Painted pixels, as rows of '#' and '.'.
std::string painted(const HintsBrush& brush, int width, int height) {
  std::string rows;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) rows += brush.at(x, y) == Hint::object ? '#' : '.';
    rows += '\n';
  }
  return rows;
}

std::string rows_painted(int width, int height, int y0, int y1) {
  std::string rows;
  for (int y = 0; y < height; ++y) rows += std::string(width, y >= y0 && y < y1 ? '#' : '.') + '\n';
  return rows;
}

}  // namespace

TEST(HintsBrush, StrokesBeyondAnyPixelRangeStillPaintWhatTheyCover) {
  const int w = 12, h = 8;
  const struct {
    int line;
    double x0, y0, x1, y1, radius;
    int y_from, y_to;  // whole rows painted
  } cases[] = {
      // A dot whose radius is past every drawable: all of it.
      {__LINE__, 5, 4, 5, 4, 1e10, 0, h},
      {__LINE__, 5, 4, 5, 4, 1e300, 0, h},
      {__LINE__, 5, 4, 5, 4, INFINITY, 0, h},
      // A stroke from far left to far right: the rows it runs along.
      {__LINE__, -1e12, 4, 1e12, 4, 1.0, 3, 5},
      {__LINE__, 3e9, 4, -3e9, 4, 1.0, 3, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    HintsBrush brush(w, h, nullptr);
    const HintsBrush::Box box = brush.paint(c.x0, c.y0, c.x1, c.y1, c.radius, Hint::object);
    EXPECT_EQ(painted(brush, w, h), rows_painted(w, h, c.y_from, c.y_to));
    EXPECT_TRUE(box.x0 <= 0 && box.x1 >= w && box.y0 <= c.y_from && box.y1 >= c.y_to)
        << "box [" << box.x0 << ", " << box.x1 << ") x [" << box.y0 << ", " << box.y1 << ")";
  }
}

TEST(HintsBrush, StrokesThatAreNotNumbersOrMissTheDrawablePaintNothing) {
  const struct {
    int line;
    int width, height;
    double x0, y0, x1, y1, radius;
  } cases[] = {
      {__LINE__, 12, 8, NaN, 4, 5, 4, 2},     {__LINE__, 12, 8, 5, 4, NaN, 4, 2},
      {__LINE__, 12, 8, 5, NaN, 5, 4, 2},     {__LINE__, 12, 8, 5, 4, 5, 4, NaN},
      {__LINE__, 12, 8, 5, 4, 5, 4, -3},      {__LINE__, 12, 8, INFINITY, 4, 5, 4, 2},
      {__LINE__, 12, 8, 40, -30, 60, -30, 3}, {__LINE__, 12, 8, -1e12, -1e12, -1e12, 1e12, 3},
      {__LINE__, 0, 0, 0, 0, 0, 0, 5},        {__LINE__, 0, 8, 0, 4, 0, 4, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    HintsBrush brush(c.width, c.height, nullptr);
    const HintsBrush::Box box = brush.paint(c.x0, c.y0, c.x1, c.y1, c.radius, Hint::object);
    EXPECT_TRUE(box.x0 >= box.x1 || box.y0 >= box.y1)
        << "box [" << box.x0 << ", " << box.x1 << ") x [" << box.y0 << ", " << box.y1 << ")";
    EXPECT_TRUE(brush.empty());
    EXPECT_EQ(brush.hints(), nullptr);
  }
}

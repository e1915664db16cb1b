// Tracing masks into rings and filling rings back: parts, holes,
// orientation, sub-pixel levels and antialiased coverage.
#include <gtest/gtest.h>

#include <cmath>

#include "core/object/outline.h"
#include "object_scenes.h"

namespace {

using namespace vilo::object;

// Boxes {x0, y0, x1, y1} painted in, then holes cut, then islands painted.
ByteMask box_mask(int32_t w, int32_t h, const std::vector<std::array<int, 4>>& boxes,
                  const std::vector<std::array<int, 4>>& holes = {},
                  const std::vector<std::array<int, 4>>& islands = {}) {
  ByteMask m{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, 0)};
  auto fill = [&](const std::array<int, 4>& b, uint8_t v) {
    for (int y = b[1]; y < b[3]; ++y)
      for (int x = b[0]; x < b[2]; ++x) m.values[static_cast<size_t>(y) * w + x] = v;
  };
  for (auto& b : boxes) fill(b, 255);
  for (auto& b : holes) fill(b, 0);
  for (auto& b : islands) fill(b, 255);
  return m;
}

TEST(TraceMask, FindsEveryPartAndHoleWithTheirOrientation) {
  struct Case {
    int line;
    ByteMask mask;
    int outer, holes;
  };
  const std::vector<Case> cases = {
      {__LINE__, box_mask(20, 20, {}), 0, 0},
      {__LINE__, box_mask(20, 20, {{5, 5, 15, 15}}), 1, 0},
      {__LINE__, box_mask(20, 20, {{0, 0, 20, 20}}), 1, 0},  // touches every border
      {__LINE__, box_mask(30, 20, {{2, 2, 10, 10}, {15, 5, 28, 18}}), 2, 0},
      {__LINE__, box_mask(30, 30, {{2, 2, 28, 28}}, {{6, 6, 12, 12}, {16, 16, 24, 24}}), 1, 2},
      {__LINE__, box_mask(30, 30, {{2, 2, 28, 28}}, {{8, 8, 22, 22}}, {{14, 14, 16, 16}}), 2, 1},
      {__LINE__, box_mask(1, 1, {{0, 0, 1, 1}}), 1, 0},
      {__LINE__, box_mask(7, 1, {{1, 0, 6, 1}}), 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ObjectOutline o = trace_mask(c.mask);
    int outer = 0, holes = 0;
    for (const Ring& r : o.rings) (ring_area(r) < 0 ? outer : holes)++;
    EXPECT_EQ(outer, c.outer);
    EXPECT_EQ(holes, c.holes);
  }
}

TEST(TraceMask, HardCornerTouchesSplitOrJoinAsAsked) {
  // Two squares meeting at a corner, and a part with two holes meeting at
  // a corner: the corner's mean lies on the level.
  struct Case {
    int line;
    ByteMask mask;
    Diagonals diagonals;
    int outer, holes;
  };
  const ByteMask squares = box_mask(20, 20, {{2, 2, 10, 10}, {10, 10, 18, 18}});
  const ByteMask holes = box_mask(20, 20, {{1, 1, 19, 19}}, {{4, 4, 10, 10}, {10, 10, 16, 16}});
  const std::vector<Case> cases = {
      {__LINE__, squares, Diagonals::split_ties, 2, 0},
      {__LINE__, squares, Diagonals::join_ties, 1, 0},
      {__LINE__, holes, Diagonals::split_ties, 1, 1},
      {__LINE__, holes, Diagonals::join_ties, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ObjectOutline o = trace_mask(c.mask, c.diagonals);
    int outer = 0, holes = 0;
    for (const Ring& r : o.rings) (ring_area(r) < 0 ? outer : holes)++;
    EXPECT_EQ(outer, c.outer);
    EXPECT_EQ(holes, c.holes);
    // Either way the rings fill back to the very pixels traced.
    const ByteMask back = rasterise_outline(o, 20, 20);
    for (size_t i = 0; i < back.values.size(); ++i)
      ASSERT_EQ(back.values[i] >= 128, c.mask.values[i] >= 128) << i;
  }
}

TEST(TraceMask, HardMaskRingsRunOnPixelEdgesAndRefillExactly) {
  const ByteMask m = box_mask(30, 30, {{3, 4, 20, 25}, {22, 2, 28, 9}}, {{8, 10, 14, 18}});
  const ObjectOutline o = trace_mask(m);
  double area = 0;
  for (const Ring& r : o.rings) area += ring_area(r);
  // Each corner is cut by an eighth of a pixel: out of the two parts, into
  // the hole.
  const double pixels = 17.0 * 21 + 6 * 7 - 6 * 8;
  EXPECT_NEAR(-area, pixels - 2 * 4 * 0.125 + 4 * 0.125, 1e-9);
  const ByteMask back = rasterise_outline(o, 30, 30);
  int differ = 0;
  for (size_t i = 0; i < m.values.size(); ++i)
    differ += (back.values[i] >= 128) != (m.values[i] >= 128);
  EXPECT_EQ(differ, 0);
  const std::vector<uint8_t> hard = fill_positive(o.rings, 30, 30);
  for (size_t i = 0; i < m.values.size(); ++i) ASSERT_EQ(hard[i], m.values[i] >= 128) << i;
}

TEST(TraceMask, AntialiasedMaskGivesSubPixelLevel) {
  // A vertical edge whose column of 64 sits between 255 and 0: the level
  // 127.5 lies just before that column's centre.
  ByteMask m{10, 6, std::vector<uint8_t>(60, 0)};
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 4; ++x) m.values[y * 10 + x] = 255;
    m.values[y * 10 + 4] = 64;
  }
  const ObjectOutline o = trace_mask(m);
  ASSERT_EQ(o.rings.size(), 1u);
  double right = 0;
  for (const Point& p : o.rings[0].points) right = std::max(right, p.x);
  EXPECT_NEAR(right, 3.5 + (255 - 127.5) / (255 - 64), 1e-9);
}

TEST(RasteriseOutline, CoverageIsTheAreaOfEachPixelCovered) {
  // A square from (2.25, 3.5) to (6.75, 7.0), counter-clockwise on screen.
  ObjectOutline o;
  o.rings.push_back({{{2.25, 3.5}, {2.25, 7.0}, {6.75, 7.0}, {6.75, 3.5}}});
  ASSERT_LT(ring_area(o.rings[0]), 0);
  const ByteMask m = rasterise_outline(o, 10, 10);
  auto at = [&](int x, int y) { return m.values[y * 10 + x]; };
  EXPECT_EQ(at(4, 5), 255);
  EXPECT_EQ(at(2, 5), std::lround(0.75 * 255));
  EXPECT_EQ(at(6, 5), std::lround(0.75 * 255));
  EXPECT_EQ(at(4, 3), std::lround(0.5 * 255));
  EXPECT_EQ(at(2, 3), std::lround(0.375 * 255));
  EXPECT_EQ(at(4, 7), 0);
  EXPECT_EQ(at(0, 0), 0);
  // A hole (clockwise) inside cuts out.
  o.rings.push_back({{{4, 4.5}, {5, 4.5}, {5, 5.5}, {4, 5.5}}});
  ASSERT_GT(ring_area(o.rings[1]), 0);
  EXPECT_EQ(rasterise_outline(o, 10, 10).values[4 * 10 + 4], std::lround(0.5 * 255));
}

TEST(FillPositive, DropsLoopsTwistedInsideOut) {
  // A figure eight: the left lobe counter-clockwise on screen, the right one
  // clockwise.
  const std::vector<Ring> eight = {{{{2, 2}, {2, 8}, {10, 2}, {10, 8}}}};
  const std::vector<uint8_t> m = fill_positive(eight, 12, 10);
  EXPECT_EQ(m[5 * 12 + 3], 1);
  EXPECT_EQ(m[5 * 12 + 9], 0);
}

// A path a script draws may run far past the layer, further than an int
// counts: the part over the layer is filled all the same, and nothing far
// away turns into an out-of-range row or column number.
TEST(FillRings, RingsReachingFarPastTheLayerFillTheirPartOfIt) {
  for (const double far : {1e6, 3e9, 1e12, 1e300}) {
    // A band 4 pixels wide through a 10 x 10 layer, down it or across it,
    // counter-clockwise on screen; 40 pixel centres lie inside either way.
    const Ring bands[] = {{{{2, -far}, {2, far}, {6, far}, {6, -far}}},
                          {{{-far, 2}, {-far, 6}, {far, 6}, {far, 2}}}};
    for (const Ring& band : bands) {
      SCOPED_TRACE(testing::Message() << "far " << far << (&band == bands ? " down" : " across"));
      ASSERT_LT(ring_area(band), 0);
      int soft = 0, hard = 0;
      for (uint8_t v : rasterise_outline({{band}}, 10, 10).values) soft += v == 255;
      for (uint8_t v : fill_positive({band}, 10, 10)) hard += v;
      EXPECT_EQ(soft, 40);
      EXPECT_EQ(hard, 40);
    }
  }
}

}  // namespace

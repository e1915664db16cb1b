// Parts of a start of many parts on a large layer that run alone at full
// size, each on a crop of its own, with their rings appended to the result's
// outline. GIMP fills a kept path even-odd, one stroke per ring, and the
// preview draws every ring: where an appended part's rings overlap the
// result's own (or another appended part's), the path selects a hole there
// and the outline crosses itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "core/object/object_select.h"
#include "object_scenes.h"

namespace {

using namespace vilo::object;
using namespace object_scenes;

// Whether the pixel centre (x, y) lies inside the rings filled even-odd.
bool even_odd(const std::vector<Ring>& rings, double x, double y) {
  bool inside = false;
  for (const Ring& r : rings) {
    const std::vector<Point>& q = r.points;
    for (size_t i = 0, j = q.size() - 1; i < q.size(); j = i++)
      if ((q[i].y > y) != (q[j].y > y) &&
          x < q[j].x + (y - q[j].y) * (q[i].x - q[j].x) / (q[i].y - q[j].y))
        inside = !inside;
  }
  return inside;
}

struct Case {
  int line;
  const char* what;
  std::function<bool(double, double)> object;  // dark on a light ground
  std::function<bool(double, double)> drawn;   // the start
  float reach;             // far enough for a part's own run to reach what the other found
  int32_t x0, y0, x1, y1;  // where to compare the path with the selection
};

constexpr int32_t kW = 2000, kH = 1500;

bool box(double x, double y, double cx, double cy, double side) {
  return std::abs(x - cx) < side / 2 && std::abs(y - cy) < side / 2;
}

TEST(PartsAlone, KeptPathFilledEvenOddIsTheSelection) {
  // Two plain boxes in far corners: the working copy spans the layer, a
  // box near the middle is a few working pixels across, and a line a few
  // pixels wide does not show there.
  const auto far_boxes = [](double x, double y) {
    return box(x, y, 100, 100, 20) || box(x, y, 1900, 1400, 20);
  };
  const std::vector<Case> cases = {
      {__LINE__, "two coins joined by a line, each in a box of its own",
       [](double x, double y) {
         return (x - 1000) * (x - 1000) + (y - 750) * (y - 750) <= 49 ||
                (x - 1060) * (x - 1060) + (y - 750) * (y - 750) <= 49 ||
                (x > 1000 && x < 1060 && std::abs(y - 750) < 3);
       },
       [&](double x, double y) {
         return far_boxes(x, y) || box(x, y, 1000, 750, 20) || box(x, y, 1060, 750, 20);
       },
       50, 950, 700, 1110, 800},
      {__LINE__, "a box with a coin beside a large disc within the reach",
       [](double x, double y) {
         return (x - 600) * (x - 600) + (y - 750) * (y - 750) <= 300 * 300 ||
                (x - 962) * (x - 962) + (y - 750) * (y - 750) <= 49 ||
                (x > 880 && x < 962 && std::abs(y - 750) < 2);
       },
       [&](double x, double y) {
         return far_boxes(x, y) || box(x, y, 962, 750, 20) ||
                (x - 600) * (x - 600) + (y - 750) * (y - 750) <= 330 * 330;
       },
       60, 860, 700, 1000, 800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SCOPED_TRACE(c.what);
    const ObjectImage image = paint(kW, kH, 0.25f, 0.8f, 0.03f, c.object).image;
    ObjectStart start{{kW, kH, std::vector<uint8_t>(static_cast<size_t>(kW) * kH)}, false};
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x)
        start.inside.values[static_cast<size_t>(y) * kW + x] = c.drawn(x + 0.5, y + 0.5) ? 255 : 0;
    ObjectParams params;
    params.reach = c.reach;
    const ObjectResult r = select_object_region(image, start, nullptr, params, 4);
    ASSERT_EQ(r.status, ObjectStatus::done);
    int64_t holes = 0, selected = 0;
    for (int32_t y = c.y0; y < c.y1; ++y)
      for (int32_t x = c.x0; x < c.x1; ++x) {
        const uint8_t v = r.coverage.values[static_cast<size_t>(y) * kW + x];
        selected += v >= 128;
        if (v == 255 && !even_odd(r.outline.rings, x + 0.5, y + 0.5)) ++holes;
      }
    EXPECT_GT(selected, 0);
    EXPECT_EQ(holes, 0) << "selected pixels the kept path leaves out";
  }
}

}  // namespace

namespace {

// A small part beyond a large disc whose start cuts through it: the disc's
// result reaches past its start, past the middle between the two parts and
// so nearer to the small one, by as much as the reach. Counted as the small
// part's, it took the place of the part's coin, which was lost.
TEST(PartsAlone, APartBesideALargeObjectReachingNearItKeepsItsCoin) {
  struct Near {
    int line;
    double box_x, disc_start;  // the small box's centre; the radius drawn round the disc
  };
  const std::vector<Near> cases = {
      {__LINE__, 915, 280},
      {__LINE__, 925, 250},
      {__LINE__, 950, 250},
  };
  for (const Near& c : cases) {
    SCOPED_TRACE(c.line);
    const auto in_coin = [&](double x, double y) {
      return (x - c.box_x) * (x - c.box_x) + (y - 750) * (y - 750) <= 36;
    };
    const auto object = [&](double x, double y) {
      return (x - 600) * (x - 600) + (y - 750) * (y - 750) <= 300 * 300 || in_coin(x, y);
    };
    const ObjectImage image = paint(kW, kH, 0.25f, 0.8f, 0.03f, object).image;
    ObjectStart start{{kW, kH, std::vector<uint8_t>(static_cast<size_t>(kW) * kH)}, false};
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) {
        const double u = x + 0.5, v = y + 0.5;
        const bool in =
            box(u, v, 100, 100, 20) || box(u, v, 1900, 1400, 20) || box(u, v, c.box_x, 750, 20) ||
            (u - 600) * (u - 600) + (v - 750) * (v - 750) <= c.disc_start * c.disc_start;
        start.inside.values[static_cast<size_t>(y) * kW + x] = in ? 255 : 0;
      }
    ObjectParams params;
    params.reach = 60;  // the disc's start is 20 to 50 px inside its edge
    const ObjectResult r = select_object_region(image, start, nullptr, params, 4);
    ASSERT_EQ(r.status, ObjectStatus::done);
    const int32_t bx = static_cast<int32_t>(c.box_x);
    const Found f = found_in(r.coverage, bx - 15, 735, bx + 15, 765, in_coin);
    EXPECT_GE(f.got, f.object * 9 / 10) << "of the coin's " << f.object << " px";
    EXPECT_LE(f.around, f.object / 10);
  }
}

}  // namespace

namespace {

// A small box drawn over a large disc's rim, a coin in it beside the rim,
// in colours the disc's looks do not hold: the disc's result, reaching its
// rim past its start, covers a corner of the box, so the box counted as
// found, was neither run alone nor kept as drawn, and its coin was lost.
// Run alone, the box, half on the disc and its bands on both, may find
// ground around itself as readily: a plain box gets no ground past the
// disc.
TEST(PartsAlone, ABoxOverALargeDiscsRimKeepsItsCoin) {
  constexpr int32_t W = 1200, H = 1200;
  constexpr double kX = 600, kY = 600, kR = 450;
  const double d = (kR + 22) / std::sqrt(2.0), cx = kX + d, cy = kY + d;  // 9 px past the rim
  const auto coin_at = [&](double x, double y) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) < 13 * 13;
  };
  struct Case {
    int line;
    uint32_t noise;  // the noise's seed: each learns its own looks
    bool coin;
  };
  const float kCoin[] = {0.2f, 0.18f, 0.16f}, kDisc[] = {0.27f, 0.35f, 0.63f},
              kGround[] = {0.6f, 0.55f, 0.47f};
  const std::vector<Case> cases = {{__LINE__, 2, true},  {__LINE__, 4, true},
                                   {__LINE__, 6, true},  {__LINE__, 1, false},
                                   {__LINE__, 5, false}, {__LINE__, 6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto in_coin = [&](double x, double y) { return c.coin && coin_at(x, y); };
    ObjectImage image{W, H, 3, false, std::vector<float>(static_cast<size_t>(W) * H * 3)};
    ObjectStart start{{W, H, std::vector<uint8_t>(static_cast<size_t>(W) * H)}, false};
    uint32_t r = c.noise;
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) {
        const double u = x + 0.5, v = y + 0.5;
        const double rr = (u - kX) * (u - kX) + (v - kY) * (v - kY);
        const float* rgb = in_coin(u, v) ? kCoin : rr < kR * kR ? kDisc : kGround;
        const size_t i = static_cast<size_t>(y) * W + x;
        for (int k = 0; k < 3; ++k) {
          r = r * 1664525u + 1013904223u;
          image.pixels[i * 3 + k] = std::clamp(
              rgb[k] + (static_cast<float>(r >> 8) / 16777216.f - 0.5f) * 0.11f, 0.f, 1.f);
        }
        const bool drawn = rr < (kR - 30) * (kR - 30) || box(u, v, cx, cy, 40);
        start.inside.values[i] = drawn ? 255 : 0;
      }
    ObjectParams params;
    params.reach = 60;  // the disc is drawn 30 px inside its rim
    const ObjectResult res = select_object_region(image, start, nullptr, params, 4);
    ASSERT_EQ(res.status, ObjectStatus::done);
    int64_t coin = 0, got = 0, around = 0;
    for (int32_t y = static_cast<int32_t>(cy) - 20; y < cy + 20; ++y)
      for (int32_t x = static_cast<int32_t>(cx) - 20; x < cx + 20; ++x) {
        const double u = x + 0.5, v = y + 0.5;
        if ((u - kX) * (u - kX) + (v - kY) * (v - kY) < kR * kR) continue;  // the disc's
        const bool sel = res.coverage.values[static_cast<size_t>(y) * W + x] >= 128;
        const bool in = coin_at(u, v);
        coin += in, got += sel && in, around += sel && !(in && c.coin);
      }
    if (c.coin) {
      EXPECT_GE(got, coin * 9 / 10) << "of the coin's " << coin << " px";
    }
    EXPECT_LE(around, coin / 10) << "px past the disc, " << coin << " in the coin";
  }
}

}  // namespace

// Small parts of a start on a large layer: a dozen boxes around coins, or a
// large thing and a small one. The working copy spans every part, so on a
// layer this size a box is a few working pixels across, and its coin fewer
// than the nine a part needs to hold there. Each part must come back all
// the same: its coin, or, where nothing stands out, the part as drawn. It
// was dropped while the run said it had succeeded, or, where nothing stood
// out on the working copy in any part, every box came back as drawn. A
// background stroke on the ground between the boxes, far from every one,
// brought back the crescent of ground beside each coin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "core/object/object_select.h"
#include "object_scenes.h"

namespace {

using namespace vilo::object;
using namespace object_scenes;

struct Box {
  double cx, cy, side, coin;  // coin: radius of the dark disc in the box, 0 for none
  bool drawn(double x, double y) const {
    return std::abs(x - cx) < side / 2 && std::abs(y - cy) < side / 2;
  }
  bool in_coin(double x, double y) const {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= coin * coin;
  }
};

struct Case {
  int line;
  const char* what;
  std::vector<Box> boxes;
  bool large = false;    // a large disc in a start part of its own too
  int32_t scale = 1;     // the same scene at this many times the pixels a side
  bool colour = false;   // noise in each colour channel, not grey
  bool brushed = false;  // a background stroke on the ground between the boxes
};

constexpr int32_t kW = 2000, kH = 1500;
constexpr double kDiscX = 600, kDiscY = 750, kDiscR = 300, kDiscStart = 330;

std::vector<Box> dozen(double coin) {
  std::vector<Box> b;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) b.push_back({250. + i * 500, 250. + j * 500, 20, coin});
  return b;
}

// A grey scene with noise of its own in each colour channel, as a camera
// gives: averaged on the working copy the ground's chroma is all but flat,
// at full size it is not.
ObjectImage colour_scene(int32_t w, int32_t h, const std::function<bool(double, double)>& inside) {
  ObjectImage im{w, h, 3, false, std::vector<float>(static_cast<size_t>(w) * h * 3)};
  uint32_t r = 777;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const float base = inside(x + 0.5, y + 0.5) ? 0.25f : 0.8f;
      for (int c = 0; c < 3; ++c) {
        r = r * 1664525u + 1013904223u;
        const float jitter = (static_cast<float>(r >> 8) / 16777216.f - 0.5f) * 0.08f;
        im.pixels[(static_cast<size_t>(y) * w + x) * 3 + c] = base + jitter;
      }
    }
  return im;
}

constexpr int kOneThreadLine = __LINE__;  // the case also run on one thread

TEST(SmallStartParts, EachComesBackAsItsCoinOrAsDrawn) {
  const std::vector<Case> cases = {
      {kOneThreadLine, "a dozen boxes, coins of 15 px", dozen(7.5)},
      {__LINE__, "a dozen boxes, coins of 10 px", dozen(5)},
      {__LINE__, "12 MP, coins of 26 px in boxes of 40", dozen(6.5), false, 2, true},
      {__LINE__, "12 MP, coins of 26 px, ground brushed between", dozen(6.5), false, 2, true, true},
      {__LINE__, "a large disc and a plain box", {{1600, 500, 20, 0}}, true},
      {__LINE__, "a large disc and a coin of 15 px", {{1600, 500, 30, 7.5}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SCOPED_TRACE(c.what);
    const auto large = [&](double x, double y, double r) {
      return c.large && disc(kDiscX, kDiscY, r)(x, y);
    };
    const int32_t k = c.scale, W = kW * k, H = kH * k;
    const auto object = [&](double x, double y) {
      x /= k, y /= k;
      return large(x, y, kDiscR) || std::any_of(c.boxes.begin(), c.boxes.end(),
                                                [&](const Box& b) { return b.in_coin(x, y); });
    };
    const ObjectImage image =
        c.colour ? colour_scene(W, H, object) : paint(W, H, 0.25f, 0.8f, 0.03f, object).image;
    ObjectStart start{{W, H, std::vector<uint8_t>(static_cast<size_t>(W) * H)}, false};
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) {
        const double u = (x + 0.5) / k, v = (y + 0.5) / k;
        const bool in =
            large(u, v, kDiscStart) || std::any_of(c.boxes.begin(), c.boxes.end(),
                                                   [&](const Box& b) { return b.drawn(u, v); });
        start.inside.values[static_cast<size_t>(y) * W + x] = in ? 255 : 0;
      }
    // The stroke: 60 px of ground midway between four boxes.
    std::vector<Hint> hints(static_cast<size_t>(W) * H, Hint::none);
    for (int32_t y = 495 * k; y < 505 * k; ++y)
      for (int32_t x = 470 * k; x < 530 * k; ++x)
        hints[static_cast<size_t>(y) * W + x] = Hint::background;
    const std::vector<Hint>* brushed = c.brushed ? &hints : nullptr;
    const ObjectResult r = select_object_region(image, start, brushed, {}, 4);
    ASSERT_EQ(r.status, ObjectStatus::done);
    // The parts that run alone run side by side: on one thread the same.
    if (c.line == kOneThreadLine) {
      EXPECT_EQ(select_object_region(image, start, nullptr, {}, 1).coverage.values,
                r.coverage.values);
    }
    for (const Box& b : c.boxes) {
      // Around the box, as far as the reach and a pixel more.
      int64_t got = 0, outside = 0, coin = 0, coin_got = 0, drawn_got = 0, drawn = 0;
      const double half = b.side / 2 + 5;
      for (int32_t y = static_cast<int32_t>((b.cy - half) * k); y < (b.cy + half) * k; ++y)
        for (int32_t x = static_cast<int32_t>((b.cx - half) * k); x < (b.cx + half) * k; ++x) {
          const bool sel = r.coverage.values[static_cast<size_t>(y) * W + x] >= 128;
          const double u = (x + 0.5) / k, v = (y + 0.5) / k;
          const bool d = b.drawn(u, v), in = b.in_coin(u, v);
          got += sel, outside += sel && !d, coin += in, coin_got += sel && in;
          drawn += d, drawn_got += sel && d;
        }
      const char* at = b.coin > 0 ? "a coin's box" : "a plain box";
      EXPECT_GT(got, 0) << at << " at " << b.cx << ", " << b.cy << " is lost";
      EXPECT_EQ(outside, 0) << at << " at " << b.cx << ", " << b.cy;
      // A coin stands out at full size: it is found, not its box kept.
      if (b.coin > 0)
        EXPECT_GE(static_cast<double>(coin_got) / static_cast<double>(coin + got - coin_got), 0.9)
            << "the coin at " << b.cx << ", " << b.cy << ": " << coin_got << " px of its " << coin
            << " selected, " << got - coin_got << " around it";
      else
        EXPECT_EQ(drawn_got, drawn) << "the plain box at " << b.cx << ", " << b.cy;
    }
    if (c.large) {
      const Scene d = paint(W, H, 0.25f, 0.8f, 0.f, disc(kDiscX * k, kDiscY * k, kDiscR * k));
      int64_t both = 0, either = 0;
      for (size_t i = 0; i < d.truth.values.size(); ++i) {
        const bool sel = r.coverage.values[i] >= 128;
        if (static_cast<int32_t>(i % W) >= 1200 * k) continue;  // the disc's half of the layer
        both += sel && d.truth.values[i], either += sel || d.truth.values[i];
      }
      EXPECT_GE(static_cast<double>(both) / static_cast<double>(either), 0.99) << "the large disc";
    }
  }
}

}  // namespace

namespace {

// A large disc and a dozen small boxes far from it on a ground whose colour
// drifts slowly across the layer, as daylight on a wall does. Each box's
// surroundings are a band as wide as the disc's, around a few working
// pixels, so learned as they came the boxes' grounds outweighed the disc's
// twice over in the ground's look: the ground beside the disc, a colour of
// its own, went short there, and the disc came back with a bulge of ground
// to its box's corner (IoU 0.88; alone, 1.0).
TEST(SmallStartParts, ALargeObjectBesideThemIsFoundAsAlone) {
  struct Case {
    int line;
    bool colour;
    uint32_t noise;  // the noise's seed: each learns its own looks
  };
  constexpr int32_t W = 2000, H = 1500;
  constexpr double kX = 1000, kY = 950, kR = 225, kHalfBox = 265;
  const auto in_disc = [&](double x, double y) {
    return (x - kX) * (x - kX) + (y - kY) * (y - kY) < kR * kR;
  };
  const auto coin_at = [](int i) {
    return std::pair<double, double>{150. + i * 150, 150. + (i % 3) * 100};
  };
  for (const Case& c : std::vector<Case>{{__LINE__, true, 1},
                                         {__LINE__, true, 2},
                                         {__LINE__, true, 3},
                                         {__LINE__, true, 4},
                                         {__LINE__, false, 1}}) {
    SCOPED_TRACE(c.line);
    ObjectImage image{W, H, c.colour ? 3 : 1, false,
                      std::vector<float>(static_cast<size_t>(W) * H * (c.colour ? 3 : 1))};
    ObjectStart start{{W, H, std::vector<uint8_t>(static_cast<size_t>(W) * H)}, false};
    uint32_t r = c.noise;
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) {
        const double u = x + 0.5, v = y + 0.5;
        float rgb[3] = {
            static_cast<float>(0.59 + 0.16 * std::sin(u / 350) + 0.08 * std::cos(v / 250)),
            static_cast<float>(0.55 + 0.12 * std::cos(u / 450 + v / 400)),
            static_cast<float>(0.47 + 0.1 * std::sin(v / 300))};
        bool drawn = std::abs(u - kX) < kHalfBox && std::abs(v - kY) < kHalfBox;
        if (in_disc(u, v)) rgb[0] = 0.27f, rgb[1] = 0.35f, rgb[2] = 0.63f;
        for (int i = 0; i < 12; ++i) {
          const auto [cx, cy] = coin_at(i);
          if ((u - cx) * (u - cx) + (v - cy) * (v - cy) < 5.5 * 5.5)
            rgb[0] = 0.2f, rgb[1] = 0.18f, rgb[2] = 0.16f;
          drawn = drawn || (std::abs(u - cx) < 10 && std::abs(v - cy) < 10);
        }
        for (float& k : rgb) {
          r = r * 1664525u + 1013904223u;
          k = std::clamp(k + (static_cast<float>(r >> 8) / 16777216.f - 0.5f) * 0.11f, 0.f, 1.f);
        }
        const size_t i = static_cast<size_t>(y) * W + x;
        if (c.colour)
          std::copy_n(rgb, 3, &image.pixels[i * 3]);
        else
          image.pixels[i] = (rgb[0] + rgb[1] + rgb[2]) / 3;
        start.inside.values[i] = drawn ? 255 : 0;
      }
    const ObjectResult res = select_object_region(image, start, nullptr, {}, 4);
    ASSERT_EQ(res.status, ObjectStatus::done);
    int64_t both = 0, either = 0;
    for (int32_t y = 600; y < 1300; ++y)
      for (int32_t x = 600; x < 1400; ++x) {
        const bool sel = res.coverage.values[static_cast<size_t>(y) * W + x] >= 128;
        const bool in = in_disc(x + 0.5, y + 0.5);
        both += sel && in, either += sel || in;
      }
    const double iou = static_cast<double>(both) / static_cast<double>(either);
    EXPECT_GE(iou, 0.99) << "the large disc: IoU " << iou;
  }
}

}  // namespace

namespace {

// A box drawn a few pixels from a large one, beside a dozen more far
// away: the working copy spans the layer, its pixels 5 px across, and the
// two boxes share a row of them. Joined there into one part, the small box
// was measured as the large one, neither run alone nor kept as drawn, and
// its coin, fewer working pixels than a speck of the large part, was lost.
TEST(SmallStartParts, ABoxDrawnBesideALargeOneKeepsItsCoin) {
  struct Case {
    int line;
    int gap;  // drawable pixels between the two boxes
    bool colour;
  };
  constexpr int32_t W = 2000, H = 1500;
  constexpr double kX = 1000, kY = 950, kHalfBox = 265;
  const double cx = kX - 150;
  const std::vector<Case> cases = {
      {__LINE__, 1, true}, {__LINE__, 2, true}, {__LINE__, 4, true}, {__LINE__, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const double cy = kY - kHalfBox - c.gap - 10;
    const auto in_coin = [&](double x, double y) {
      return (x - cx) * (x - cx) + (y - cy) * (y - cy) < 6.5 * 6.5;
    };
    const std::vector<Box> boxes = [&] {
      std::vector<Box> b;
      for (int i = 0; i < 12; ++i) b.push_back({150. + i * 150, 150. + (i % 3) * 100, 20, 6.5});
      b.push_back({cx, cy, 20, 6.5});
      return b;
    }();
    const auto object = [&](double x, double y) {
      return disc(kX, kY, 225)(x, y) ||
             std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) { return b.in_coin(x, y); });
    };
    const ObjectImage image =
        c.colour ? colour_scene(W, H, object) : paint(W, H, 0.25f, 0.8f, 0.03f, object).image;
    ObjectStart start{{W, H, std::vector<uint8_t>(static_cast<size_t>(W) * H)}, false};
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) {
        const double u = x + 0.5, v = y + 0.5;
        const bool in =
            (std::abs(u - kX) < kHalfBox && std::abs(v - kY) < kHalfBox) ||
            std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) { return b.drawn(u, v); });
        start.inside.values[static_cast<size_t>(y) * W + x] = in ? 255 : 0;
      }
    const ObjectResult r = select_object_region(image, start, nullptr, {}, 4);
    ASSERT_EQ(r.status, ObjectStatus::done);
    const int32_t x0 = static_cast<int32_t>(cx) - 14, y0 = static_cast<int32_t>(cy) - 14;
    const Found f = found_in(r.coverage, x0, y0, static_cast<int32_t>(std::ceil(cx + 14)),
                             static_cast<int32_t>(std::ceil(cy + 10 + c.gap)), in_coin);
    EXPECT_GE(f.got, f.object * 9 / 10) << "of the coin's " << f.object << " px";
    EXPECT_LE(f.around, f.object / 10);
  }
}

}  // namespace

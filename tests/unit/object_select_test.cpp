// The engine end to end on synthetic scenes: shapes found from rough and
// frame starts, topology kept, bad input refused.
#include "core/object/object_select.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/object/outline.h"
#include "object_scenes.h"

namespace {

using namespace vilo::object;
using namespace object_scenes;

struct SceneCase {
  int line;
  const char* name;
  Scene scene;
  ObjectStart start;
  double min_iou;
};

ObjectStart ellipse(int32_t w, int32_t h, double cx, double cy, double rx, double ry) {
  return {ellipse_start(w, h, cx, cy, rx, ry), false};
}
ObjectStart frame() { return {{}, true}; }

std::vector<SceneCase> scenes() {
  const int32_t w = 200, h = 160;
  std::vector<SceneCase> c;
  c.push_back({__LINE__, "dark disc, rough ellipse", paint(w, h, 0.2f, 0.8f, 0.f, disc(95, 82, 45)),
               ellipse(w, h, 100, 78, 68, 58), 0.97});
  c.push_back({__LINE__, "light disc, rough ellipse",
               paint(w, h, 0.85f, 0.3f, 0.f, disc(105, 80, 40)), ellipse(w, h, 98, 84, 62, 60),
               0.97});
  c.push_back({__LINE__, "dark disc, frame", paint(w, h, 0.2f, 0.8f, 0.f, disc(95, 82, 45)),
               frame(), 0.97});
  c.push_back({__LINE__, "light disc, frame", paint(w, h, 0.85f, 0.3f, 0.f, disc(105, 80, 40)),
               frame(), 0.97});
  c.push_back({__LINE__, "noisy disc", paint(w, h, 0.35f, 0.65f, 0.25f, disc(100, 80, 42)),
               ellipse(w, h, 100, 80, 64, 60), 0.97});
  c.push_back({__LINE__, "U shape", paint(w, h, 0.2f, 0.75f, 0.f, u_shape(50, 30, 150, 130, 25)),
               ellipse(w, h, 100, 80, 80, 72), 0.97});
  return c;
}

TEST(SelectObjectRegion, FindsShapesFromRoughAndFrameStarts) {
  for (const SceneCase& c : scenes()) {
    SCOPED_TRACE(c.line);
    const ObjectResult r = select_object_region(c.scene.image, c.start, nullptr, {}, 4);
    ASSERT_EQ(r.status, ObjectStatus::done) << c.name;
    const double score = iou(r.coverage, c.scene.truth);
    std::printf("%-28s IoU %.4f\n", c.name, score);
    EXPECT_GE(score, c.min_iou) << c.name;
  }
}

TEST(SelectObjectRegion, KeepsSeparateObjectsAndHoles) {
  const int32_t w = 220, h = 160;
  // Two discs in one start: both come back as separate parts.
  const auto two = [](double x, double y) {
    return disc(60, 80, 32)(x, y) || disc(160, 80, 32)(x, y);
  };
  const Scene pair = paint(w, h, 0.2f, 0.8f, 0.03f, two);
  const ObjectResult r2 =
      select_object_region(pair.image, ellipse(w, h, 110, 80, 104, 60), nullptr, {}, 3);
  ASSERT_EQ(r2.status, ObjectStatus::done);
  EXPECT_GE(iou(r2.coverage, pair.truth), 0.97);
  int parts = 0;
  for (const Ring& ring : r2.outline.rings) parts += ring_area(ring) < 0;
  EXPECT_EQ(parts, 2);
  // A ring: its hole shows the ground and stays a hole.
  const auto annulus = [](double x, double y) {
    return disc(110, 80, 60)(x, y) && !disc(110, 80, 26)(x, y);
  };
  const Scene ring = paint(w, h, 0.75f, 0.25f, 0.03f, annulus);
  const ObjectResult rr =
      select_object_region(ring.image, ellipse(w, h, 110, 80, 80, 72), nullptr, {}, 3);
  ASSERT_EQ(rr.status, ObjectStatus::done);
  EXPECT_GE(iou(rr.coverage, ring.truth), 0.97);
  EXPECT_LT(rr.coverage.values[80 * w + 110], 128);
}

TEST(SelectObjectRegion, TheGroundInARingOrAHollowSquareIsAHole) {
  // From the frame or a loose ellipse the contour stage fills the hole, and
  // the cut's rounds learned the inside from its ground: on a noisy ground
  // the hole then read as neither side and stayed filled (IoU 0.12-0.30;
  // 0.93-0.96 now). A start drawn around the ring with its hole open found
  // it all along.
  const int32_t w = 200, h = 160;
  const auto ring = [](double x, double y) {
    return disc(100, 80, 44)(x, y) && !disc(100, 80, 34)(x, y);
  };
  const auto hollow = [](double x, double y) {
    const double dx = std::abs(x - 100), dy = std::abs(y - 80);
    return std::max(dx, dy) < 60 && std::max(dx, dy) >= 52;
  };
  struct Case {
    int line;
    std::function<bool(double, double)> shape;
    float noise;  // the amplitude of the ground's and the object's noise
    ObjectStart start;
  };
  const std::vector<Case> cases = {
      {__LINE__, ring, 0.3f, frame()},
      {__LINE__, ring, 0.3f, ellipse(w, h, 100, 80, 76, 66)},
      {__LINE__, hollow, 0.2f, frame()},
      {__LINE__, hollow, 0.2f, ellipse(w, h, 100, 80, 96, 76)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Scene s = paint(w, h, 0.35f, 0.63f, c.noise, c.shape);
    const ObjectResult r = select_object_region(s.image, c.start, nullptr, {}, 4);
    ASSERT_EQ(r.status, ObjectStatus::done);
    EXPECT_GE(iou(r.coverage, s.truth), 0.9);
    EXPECT_LT(r.coverage.values[80 * w + 100], 128) << "the hole's middle";
  }
}

TEST(SelectObjectRegion, ASmallPatchOfTheObjectsOwnStaysWhole) {
  // A bright disc with a small darker patch of its own (a shaded lining, a
  // dark lock of hair) on a ground of two tones, the patch between them.
  // Left out of what the inside learned from, the patch read as ground and
  // was opened as a hole the ground had taught shut, though it is under a
  // thirtieth of the disc; a hole learned shut is a large share of it.
  const int32_t w = 200, h = 160;
  const auto body = disc(100, 80, 55);
  const auto patch = disc(110, 70, 9);
  for (float tone : {0.25f, 0.35f}) {
    SCOPED_TRACE(tone);
    Scene s = paint(w, h, 0.8f, 0.15f, 0.1f, body);
    const Scene dark = paint(w, h, tone, tone, 0.1f, patch);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x;
        if (patch(x + 0.5, y + 0.5)) s.image.pixels[i] = dark.image.pixels[i];
        if (x >= 100 && !body(x + 0.5, y + 0.5)) s.image.pixels[i] += 0.3f;
      }
    const ObjectStart start{ellipse_start(w, h, 100, 80, 75, 70), false};
    const ObjectResult r = select_object_region(s.image, start, nullptr, {}, 2);
    ASSERT_EQ(r.status, ObjectStatus::done);
    EXPECT_GE(r.coverage.values[70 * w + 110], 128) << "the patch's middle";
    EXPECT_GE(iou(r.coverage, s.truth), 0.99);
  }
}

// A grain of blotches about `cell` pixels across, 0 to 1: values hashed at
// the corners of a grid, blended across each cell.
float grain(int32_t x, int32_t y, int32_t cell) {
  auto at = [](int32_t i, int32_t j) {
    uint32_t v = static_cast<uint32_t>(i) * 73856093u ^ static_cast<uint32_t>(j) * 19349663u;
    v = (v ^ (v >> 13)) * 1274126177u;
    return static_cast<float>((v ^ (v >> 16)) & 0xffff) / 65535.f;
  };
  const int32_t i = x / cell, j = y / cell;
  const float u = static_cast<float>(x % cell) / cell, v = static_cast<float>(y % cell) / cell;
  return (at(i, j) * (1 - u) + at(i + 1, j) * u) * (1 - v) +
         (at(i, j + 1) * (1 - u) + at(i + 1, j + 1) * u) * v;
}

TEST(SelectObjectRegion, AThinHollowSquareFoundFromTheFrameIsNoSliver) {
  // A blue square 600 px across with 4 px walls on the same grain in brown,
  // 1200 px square, from the frame: on the working copy its walls are a
  // pixel across, under 1/50 of the frame, and their colour, averaged with
  // the grain, lies within the grain's spread, so they were taken for a
  // sliver along a faint edge and the whole layer came back. What the
  // outline holds, its hole with it, is a quarter of the frame.
  const int32_t w = 1200, h = 1200;
  const auto wall = [](double x, double y) {
    const double d = std::max(std::abs(x - 600), std::abs(y - 600));
    return d < 300 && d >= 296;
  };
  for (const int32_t cell : {4, 8}) {
    SCOPED_TRACE(cell);
    ObjectImage image{w, h, 3, false, std::vector<float>(static_cast<size_t>(w) * h * 3)};
    std::vector<uint8_t> in(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x;
        in[i] = wall(x + 0.5, y + 0.5);
        const float g = 0.2f + 0.6f * grain(x, y, cell);
        const float rgb[2][3] = {{0.9f * g + 0.08f, 0.7f * g + 0.04f, 0.5f * g},
                                 {0.45f * g + 0.04f, 0.7f * g + 0.04f, 0.9f * g + 0.08f}};
        for (int k = 0; k < 3; ++k) image.pixels[i * 3 + k] = rgb[in[i]][k];
      }
    const ObjectResult r = select_object_region(image, frame(), nullptr, {}, 4);
    ASSERT_EQ(r.status, ObjectStatus::done);
    int64_t walls = 0, kept = 0;
    for (size_t i = 0; i < in.size(); ++i)
      if (in[i]) ++walls, kept += r.coverage.values[i] >= 128;
    EXPECT_GE(kept, walls * 95 / 100) << "of " << walls << " wall pixels";
    EXPECT_LT(r.coverage.values[600 * w + 600], 128) << "the hole's middle";
    EXPECT_LT(r.coverage.values[20 * w + 20], 128) << "the ground outside";
  }
}

TEST(SelectObjectRegion, ManySmallPartsEachInAStartOfItsOwnAllComeBack) {
  // A grid of dark squares, each in a loose square of the start of its own:
  // every square is a small share of the whole start (36 px of 32400 with
  // 225 parts, under its 1/500), but no speck beside the part it fills a
  // quarter of. Fewer parts of the same size must come back alike.
  for (const int per_side : {5, 15}) {
    const int32_t pitch = 14, margin = 20, w = 2 * margin + per_side * pitch, h = w;
    auto cell = [=](double x, double y, double inset) {
      const int i = static_cast<int>(std::floor((x - margin) / pitch));
      const int j = static_cast<int>(std::floor((y - margin) / pitch));
      if (i < 0 || j < 0 || i >= per_side || j >= per_side) return false;
      const double cx = x - margin - i * pitch, cy = y - margin - j * pitch;
      return cx >= inset && cx < 12 - inset && cy >= inset && cy < 12 - inset;
    };
    const Scene s = paint(w, h, 0.2f, 0.8f, 0.f, [&](double x, double y) { return cell(x, y, 3); });
    ObjectStart start{{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h)}, false};
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        start.inside.values[static_cast<size_t>(y) * w + x] = cell(x + 0.5, y + 0.5, 0) ? 255 : 0;
    const ObjectResult r = select_object_region(s.image, start, nullptr, {}, 2);
    ASSERT_EQ(r.status, ObjectStatus::done) << per_side;
    int parts = 0;
    for (const Ring& ring : r.outline.rings) parts += ring_area(ring) < 0;
    EXPECT_EQ(parts, per_side * per_side);
    EXPECT_GE(iou(r.coverage, s.truth), 0.97) << per_side << " x " << per_side << " parts";
  }
}

TEST(SelectObjectRegion, EachPartOfTheStartKeepsItsObject) {
  // Parts of the start spread over a layer that makes the working copy
  // coarser than the drawable (two to four drawable pixels to a working
  // one), each a square around a dark square of its own.
  // A part a few working pixels across is too small for its outline to
  // hold in the contour stage: it vanished there, and with outlines left in
  // the other parts the cut did not start again from the start, but held
  // the vanished part's pixels as ground, out of its reach: its object was
  // lost.
  // Beside a large part (600 px a side), the object of a small one (16 px
  // in 30) was a speck of the large part (under 1/500 of its 360000 px),
  // and went, its part with it; in a hole of the large part too. A dark dot
  // in the large part's own ground is a speck of it still.
  struct Square {
    double cx, cy, side;
    bool has(double x, double y) const {
      return std::abs(x - cx) < side / 2 && std::abs(y - cy) < side / 2;
    }
  };
  struct Part {
    Square drawn, object;
    double hole = 0;  // side of a square hole through the part, 40 px more through its object
  };
  struct Case {
    int line;
    std::vector<Part> parts;
    std::vector<Square> specks;  // dark, but no object
  };
  const int32_t w = 1500, h = 1000;
  // Three parts whose outlines hold, and one more.
  auto with = [](Part more) {
    return std::vector<Part>{{{1000, 200, 60}, {1000, 200, 40}},
                             {{1350, 850, 60}, {1350, 850, 40}},
                             {{1000, 800, 60}, {1000, 800, 40}},
                             more};
  };
  // A large part and four small ones.
  auto large = [](Part big) {
    std::vector<Part> parts{big};
    for (const double cx : {1000., 1350.})
      for (const double cy : {200., 800.}) parts.push_back({{cx, cy, 30}, {cx, cy, 16}});
    return parts;
  };
  std::vector<Part> in_its_hole = large({{400, 500, 600}, {400, 500, 480}, 200});
  in_its_hole.push_back({{400, 500, 30}, {400, 500, 16}});
  const std::vector<Case> cases = {
      {__LINE__, with({{1200, 500, 12}, {1200, 500, 8}}), {}},
      {__LINE__, with({{1200, 500, 16}, {1200, 500, 10}}), {}},
      {__LINE__, with({{1200, 500, 24}, {1200, 500, 16}}), {}},
      {__LINE__, large({{400, 500, 600}, {400, 500, 480}}), {{130, 230, 10}}},
      {__LINE__, in_its_hole, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto in = [&](double x, double y, bool drawn) {
      return std::any_of(c.parts.begin(), c.parts.end(), [&](const Part& p) {
        const Square hole{p.drawn.cx, p.drawn.cy, p.hole + (drawn ? 0 : 40)};
        return (drawn ? p.drawn : p.object).has(x, y) && !(p.hole > 0 && hole.has(x, y));
      });
    };
    const auto speck = [&](double x, double y) {
      return std::any_of(c.specks.begin(), c.specks.end(),
                         [&](const Square& s) { return s.has(x, y); });
    };
    const Scene s = paint(w, h, 0.15f, 0.85f, 0.03f,
                          [&](double x, double y) { return in(x, y, false) || speck(x, y); });
    ObjectStart start{{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h)}, false};
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        start.inside.values[static_cast<size_t>(y) * w + x] = in(x + 0.5, y + 0.5, true) ? 255 : 0;
    const ObjectResult r = select_object_region(s.image, start, nullptr, {}, 4);
    ASSERT_EQ(r.status, ObjectStatus::done);
    // Each part on its own: what it selects is its object.
    for (const Part& p : c.parts) {
      const Square& d = p.drawn;
      int64_t both = 0, either = 0;
      for (int32_t y = std::max(0, static_cast<int32_t>(d.cy - d.side)); y < d.cy + d.side && y < h;
           ++y)
        for (int32_t x = std::max(0, static_cast<int32_t>(d.cx - d.side));
             x < d.cx + d.side && x < w; ++x) {
          const bool got = r.coverage.values[static_cast<size_t>(y) * w + x] >= 128;
          const bool want = in(x + 0.5, y + 0.5, false);
          both += got && want, either += got || want;
        }
      EXPECT_GE(static_cast<double>(both) / static_cast<double>(either), 0.95)
          << "the part of " << d.side << " px at " << d.cx << ", " << d.cy << ": " << both
          << " px of its object selected, " << either << " of either";
    }
    for (const Square& d : c.specks) {
      int64_t got = 0;
      for (int32_t y = static_cast<int32_t>(d.cy - d.side); y < d.cy + d.side; ++y)
        for (int32_t x = static_cast<int32_t>(d.cx - d.side); x < d.cx + d.side; ++x)
          got += r.coverage.values[static_cast<size_t>(y) * w + x] >= 128;
      EXPECT_EQ(got, 0) << "the speck at " << d.cx << ", " << d.cy;
    }
  }
}

TEST(SelectObjectRegion, ASpeckTooSmallToKeepTakesItsHoleAlong) {
  // Beside the disc, a thin square frame of the disc's grey: 225 px inside
  // its outline, less than the 1/500 of the start (about 330 px) a part
  // needs, around a hole of 169 px, more than the 1/2000 (about 82 px) a
  // hole needs. Both must go: a hole left without its frame would be filled
  // in as object, the frame's ground centre selected.
  const int32_t w = 800, h = 600;
  const double side = 15, wall = 1, x0 = 582, y0 = 292;
  const auto disc_and_frame = [=](double x, double y) {
    const bool square = x >= x0 && x < x0 + side && y >= y0 && y < y0 + side;
    const bool hole =
        x >= x0 + wall && x < x0 + side - wall && y >= y0 + wall && y < y0 + side - wall;
    return disc(400, 300, 180)(x, y) || (square && !hole);
  };
  const Scene s = paint(w, h, 0.2f, 0.8f, 0.f, disc_and_frame);
  const ObjectResult r =
      select_object_region(s.image, ellipse(w, h, 400, 300, 243, 216), nullptr, {}, 2);
  ASSERT_EQ(r.status, ObjectStatus::done);
  for (const Ring& ring : r.outline.rings) EXPECT_LT(ring_area(ring), 0) << "a hole on its own";
  EXPECT_EQ(r.coverage.values[static_cast<size_t>(y0 + side / 2) * w + x0 + side / 2], 0);
  EXPECT_GE(iou(r.coverage, paint(w, h, 0.2f, 0.8f, 0.f, disc(400, 300, 180)).truth), 0.99);
}

TEST(SelectObjectRegion, ResultDoesNotDependOnThreadCount) {
  const Scene s = paint(180, 150, 0.3f, 0.7f, 0.2f, u_shape(40, 30, 140, 120, 28));
  const ObjectStart st = ellipse(180, 150, 90, 75, 72, 64);
  // With strokes too: their zones are grown on one thread in pixel order.
  std::vector<Hint> hints(static_cast<size_t>(180) * 150, Hint::none);
  for (int y = 100; y < 112; ++y)
    for (int x = 45; x < 60; ++x) hints[static_cast<size_t>(y) * 180 + x] = Hint::background;
  const std::vector<Hint>* const runs[] = {nullptr, &hints};
  for (const std::vector<Hint>* h : runs) {
    const ObjectResult one = select_object_region(s.image, st, h, {}, 1);
    for (int threads : {2, 5, 16}) {
      SCOPED_TRACE(threads);
      const ObjectResult many = select_object_region(s.image, st, h, {}, threads);
      EXPECT_EQ(many.coverage.values, one.coverage.values);
    }
  }
}

TEST(SelectObjectRegion, FullSizeTilesGiveOneMaskOnAnyThreadCount) {
  // Large enough to be cut at full size over many tiles, which go to
  // whichever thread is free: the mask must not depend on the thread count,
  // and the tiles must all land where they belong.
  const int w = 900, h = 700;
  const Scene s = paint(w, h, 0.3f, 0.7f, 0.2f, disc(450, 350, 290));
  const ObjectStart st = ellipse(w, h, 450, 350, 400, 330);
  const ObjectResult one = select_object_region(s.image, st, nullptr, {}, 1);
  ASSERT_EQ(one.status, ObjectStatus::done);
  EXPECT_GE(iou(one.coverage, s.truth), 0.99);
  for (int threads : {3, 8}) {
    SCOPED_TRACE(threads);
    EXPECT_EQ(select_object_region(s.image, st, nullptr, {}, threads).coverage.values,
              one.coverage.values);
  }
}

TEST(SelectObjectRegion, HintsOverrideTheLearnedLookWhereBrushed) {
  // Two discs; a background stroke on the right one leaves only the left,
  // also when the two look alike (the stroke's look is background only
  // around the stroke) and whether the stroke covers the disc or a part.
  struct Case {
    int line;
    float left_tone, right_tone, ground;
    int32_t w, h;
    double lx, ly, lr, rx, ry, rr;
    bool whole;        // the stroke covers the right disc, else a 20 px square at its centre
    int32_t start[4];  // rectangle x, y, width, height
  };
  const Case cases[] = {
      {__LINE__, 0.2f, 0.3f, 0.8f, 220, 160, 60, 80, 30, 160, 80, 30, false, {6, 20, 208, 120}},
      {__LINE__, 0.2f, 0.2f, 0.8f, 220, 160, 60, 80, 30, 160, 80, 30, false, {6, 20, 208, 120}},
      {__LINE__, 0.157f, 0.157f, 0.843f, 170, 128, 45, 64, 24, 120, 64, 22, true, {8, 20, 154, 88}},
      {__LINE__,
       0.157f,
       0.157f,
       0.843f,
       170,
       128,
       45,
       64,
       24,
       120,
       64,
       22,
       false,
       {8, 20, 154, 88}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Scene s = paint(c.w, c.h, c.left_tone, c.ground, 0.f, disc(c.lx, c.ly, c.lr));
    const Scene other = paint(c.w, c.h, c.right_tone, c.ground, 0.f, disc(c.rx, c.ry, c.rr));
    for (size_t i = 0; i < s.image.pixels.size(); ++i)
      s.image.pixels[i] = std::min(s.image.pixels[i], other.image.pixels[i]);
    std::vector<Hint> hints(static_cast<size_t>(c.w) * c.h, Hint::none);
    ObjectStart start{{c.w, c.h, std::vector<uint8_t>(hints.size(), 0)}, false};
    for (int32_t y = 0; y < c.h; ++y)
      for (int32_t x = 0; x < c.w; ++x) {
        const size_t i = static_cast<size_t>(y) * c.w + x;
        const bool brushed = c.whole
                                 ? disc(c.rx, c.ry, c.rr)(x + 0.5, y + 0.5)
                                 : std::fabs(x + 0.5 - c.rx) < 10 && std::fabs(y + 0.5 - c.ry) < 10;
        if (brushed) hints[i] = Hint::background;
        const bool in_start = x >= c.start[0] && x < c.start[0] + c.start[2] && y >= c.start[1] &&
                              y < c.start[1] + c.start[3];
        start.inside.values[i] = in_start ? 255 : 0;
      }
    const ObjectResult r = select_object_region(s.image, start, &hints, {}, 2);
    ASSERT_EQ(r.status, ObjectStatus::done);
    const double score = iou(r.coverage, s.truth);
    std::printf("left disc alone: IoU %.4f\n", score);
    EXPECT_GE(score, 0.95);
  }
}

TEST(SelectObjectRegion, AnObjectStrokeCountsBeyondTheStart) {
  // A second disc well outside the start, brushed as object in its middle:
  // the stroke is object at every effort, though at none would the working
  // copy around the start alone reach it.
  const int32_t w = 300, h = 200;
  const Scene s = paint(w, h, 0.2f, 0.8f, 0.f, [](double x, double y) {
    return disc(80, 100, 30)(x, y) || disc(230, 100, 30)(x, y);
  });
  std::vector<Hint> hints(static_cast<size_t>(w) * h, Hint::none);
  for (int32_t y = 90; y < 110; ++y)
    for (int32_t x = 220; x < 240; ++x) hints[static_cast<size_t>(y) * w + x] = Hint::object;
  for (float effort : {0.f, 0.5f, 1.f}) {
    SCOPED_TRACE(effort);
    ObjectParams p;
    p.effort = effort;
    const ObjectResult r =
        select_object_region(s.image, ellipse(w, h, 80, 100, 42, 42), &hints, p, 2);
    ASSERT_EQ(r.status, ObjectStatus::done);
    EXPECT_GE(r.coverage.values[100 * w + 230], 128);
    EXPECT_GE(r.coverage.values[100 * w + 80], 128);
  }
}

TEST(SelectObjectRegion, BrushedDotsCountHoweverSmall) {
  // A dot brushed as object beyond the reach, on a small detached part (the
  // disc at 545, 55; a click of the dialog's 6 px brush) or on the ground,
  // and a dot brushed as background inside the object too fine for the
  // working copy: each is below the size at which the finish drops specks
  // and fills pin-holes, yet brushed pixels are sure.
  struct Case {
    int line;
    int32_t w, h;
    double cx, cy, r;            // the object
    double start_r;              // a circle about it
    double dot_x, dot_y, dot_r;  // the dot brushed
    Hint hint;
    float effort;
  };
  const Case cases[] = {
      {__LINE__, 600, 500, 300, 250, 150, 180, 545, 55, 6, Hint::object, 0.5f},
      {__LINE__, 300, 200, 150, 100, 50, 70, 270, 20, 1, Hint::object, 0.5f},
      {__LINE__, 900, 600, 450, 300, 150, 195, 452, 302, 1.5, Hint::background, 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Scene s = paint(c.w, c.h, 0.2f, 0.8f, 0.f, [&](double x, double y) {
      return disc(c.cx, c.cy, c.r)(x, y) || disc(545, 55, 30)(x, y);
    });
    std::vector<Hint> hints(static_cast<size_t>(c.w) * c.h, Hint::none);
    for (int32_t y = 0; y < c.h; ++y)
      for (int32_t x = 0; x < c.w; ++x)
        if (disc(c.dot_x, c.dot_y, c.dot_r)(x + 0.5, y + 0.5))
          hints[static_cast<size_t>(y) * c.w + x] = c.hint;
    ObjectParams p;
    p.effort = c.effort;
    const ObjectResult r = select_object_region(
        s.image, ellipse(c.w, c.h, c.cx, c.cy, c.start_r, c.start_r), &hints, p, 2);
    ASSERT_EQ(r.status, ObjectStatus::done);
    int64_t brushed = 0, against = 0;
    for (size_t i = 0; i < hints.size(); ++i)
      if (hints[i] != Hint::none)
        ++brushed, against += (r.coverage.values[i] >= 128) != (c.hint == Hint::object);
    EXPECT_GT(brushed, 0);
    EXPECT_EQ(against, 0) << "of " << brushed << " brushed pixels";
    const Scene object = paint(c.w, c.h, 0.2f, 0.8f, 0.f, disc(c.cx, c.cy, c.r));
    EXPECT_GE(iou(r.coverage, object.truth), 0.98);
  }
}

TEST(SelectObjectRegion, ADotBrushedInAPinHoleFilledInLeavesNoRingInsideThePart) {
  // A dark disc with a light ring in it, a pin-hole (about 130 px) under the
  // size a hole needs here, around a dark dot brushed as object. The hole is
  // filled in; the dot's ring, kept as brushed, lay inside the disc's with
  // no hole between, a hole again wherever rings are filled even-odd.
  const int32_t w = 800, h = 800;
  const Scene s = paint(w, h, 0.2f, 0.8f, 0.f, [](double x, double y) {
    return disc(400, 400, 350)(x, y) && !(disc(550, 400, 7)(x, y) && !disc(550, 400, 2.5)(x, y));
  });
  std::vector<Hint> hints(static_cast<size_t>(w) * h, Hint::none);
  for (int32_t y = 390; y < 410; ++y)
    for (int32_t x = 540; x < 560; ++x)
      if (disc(550, 400, 2)(x + 0.5, y + 0.5)) hints[static_cast<size_t>(y) * w + x] = Hint::object;
  const ObjectResult r =
      select_object_region(s.image, ellipse(w, h, 400, 400, 380, 380), &hints, {}, 2);
  ASSERT_EQ(r.status, ObjectStatus::done);
  int outer = 0;
  for (const Ring& ring : r.outline.rings) outer += ring_area(ring) < 0;
  EXPECT_EQ(outer, 1) << "of " << r.outline.rings.size() << " rings";
  for (int32_t y = 390; y < 410; ++y)
    for (int32_t x = 540; x < 560; ++x)
      ASSERT_GE(r.coverage.values[static_cast<size_t>(y) * w + x], 128) << x << ", " << y;
}

TEST(SelectObjectRegion, HintsCountWhereTooLittleStandsOutOfTheStart) {
  // A small disc in a loose box: the cut finds under a fiftieth of the
  // start, the case where a speck that looks like the start around it gives
  // the start back. Brushed hints are never overruled by that: an object dot
  // on the disc, or background strokes across the ground, leave the disc,
  // not the box less the brushed pixels.
  const int32_t w = 400, h = 400;
  const Scene s = paint(w, h, 0.2f, 0.8f, 0.f, disc(200, 200, 20));
  ObjectStart start{{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, 0)}, false};
  for (int32_t y = 50; y < 350; ++y)
    for (int32_t x = 50; x < 350; ++x) start.inside.values[static_cast<size_t>(y) * w + x] = 255;
  struct Stroke {
    double x0, y0, x1, y1, r;
    Hint hint;
  };
  const struct {
    int line;
    std::vector<Stroke> strokes;
  } cases[] = {
      {__LINE__, {{200, 200, 200, 200, 6, Hint::object}}},
      {__LINE__, {{80, 80, 320, 80, 10, Hint::background}}},
      {__LINE__,
       {{80, 80, 320, 80, 10, Hint::background}, {80, 320, 320, 320, 10, Hint::background}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<Hint> hints(static_cast<size_t>(w) * h, Hint::none);
    for (const Stroke& k : c.strokes)
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
          const double t = std::clamp(
              ((x + 0.5 - k.x0) * (k.x1 - k.x0) + (y + 0.5 - k.y0) * (k.y1 - k.y0)) /
                  std::max(1e-9, (k.x1 - k.x0) * (k.x1 - k.x0) + (k.y1 - k.y0) * (k.y1 - k.y0)),
              0.0, 1.0);
          if (std::hypot(x + 0.5 - k.x0 - t * (k.x1 - k.x0), y + 0.5 - k.y0 - t * (k.y1 - k.y0)) <=
              k.r)
            hints[static_cast<size_t>(y) * w + x] = k.hint;
        }
    const ObjectResult r = select_object_region(s.image, start, &hints, {}, 2);
    ASSERT_EQ(r.status, ObjectStatus::done);
    EXPECT_GE(iou(r.coverage, s.truth), 0.97);
  }
  // A faint disc, too close to the ground's grey to stand out from the start
  // around it (unbrushed, the box would come back in its place), brushed
  // with an object dot: the dot is the user's word, and the disc stays.
  {
    const Scene faint = paint(w, h, 0.45f, 0.5f, 0.02f, disc(200, 200, 20));
    std::vector<Hint> dot(static_cast<size_t>(w) * h, Hint::none);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        if (std::hypot(x + 0.5 - 200, y + 0.5 - 200) <= 6)
          dot[static_cast<size_t>(y) * w + x] = Hint::object;
    const ObjectResult r = select_object_region(faint.image, start, &dot, {}, 2);
    ASSERT_EQ(r.status, ObjectStatus::done);
    EXPECT_GE(iou(r.coverage, faint.truth), 0.97);
  }
  // Where nothing stands out at all (a disc of the ground's own look), a
  // background stroke leaves the cut nothing: the start less the stroke
  // stays, not an empty result.
  const Scene hidden = paint(w, h, 0.5f, 0.5f, 0.25f, disc(200, 200, 80));
  const ObjectStart around = ellipse(w, h, 200, 200, 100, 100);
  std::vector<Hint> hints(static_cast<size_t>(w) * h, Hint::none);
  int64_t kept = 0, start_area = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      if (std::fabs(y + 0.5 - 110) < 8 && std::fabs(x + 0.5 - 200) < 90)
        hints[i] = Hint::background;
      start_area += around.inside.values[i] >= 128;
    }
  const ObjectResult r = select_object_region(hidden.image, around, &hints, {}, 2);
  ASSERT_EQ(r.status, ObjectStatus::done);
  for (size_t i = 0; i < hints.size(); ++i) {
    EXPECT_FALSE(hints[i] == Hint::background && r.coverage.values[i] >= 128);
    kept += around.inside.values[i] >= 128 && r.coverage.values[i] >= 128;
  }
  EXPECT_GE(kept, start_area * 8 / 10);
}

class Cancelling : public ObjectObserver {
 public:
  bool cancelled() override { return ++polls > 2; }
  void contour(const ObjectOutline& o) override { seen += !o.rings.empty(); }
  int polls = 0, seen = 0;
};

TEST(SelectObjectRegion, OddValuesOfAFloatLayerDoNotSpoilTheRest) {
  // A float layer may hold NaN, infinities and values past 0 and 1, in its
  // colour and in its alpha. One pixel in fifty of them, scattered over a
  // grey and a colour layer with alpha, leaves the disc found as before.
  const float odd[] = {std::nanf(""), INFINITY, -INFINITY, -3.f, 7.f, 1e30f};
  for (const int32_t colour : {1, 3}) {
    SCOPED_TRACE(colour);
    const Scene grey = paint(200, 160, 0.2f, 0.8f, 0.f, disc(95, 82, 45));
    const int32_t c = colour + 1;
    ObjectImage im{200, 160, c, true, std::vector<float>(grey.image.pixels.size() * c)};
    uint32_t r = 5;
    for (size_t i = 0; i < grey.image.pixels.size(); ++i) {
      for (int32_t k = 0; k < colour; ++k) im.pixels[i * c + k] = grey.image.pixels[i];
      im.pixels[i * c + colour] = 1.f;
      r = r * 1664525u + 1013904223u;
      if ((r >> 16) % 50 == 0) im.pixels[i * c + (r >> 8) % c] = odd[(r >> 12) % 6];
    }
    const ObjectResult res =
        select_object_region(im, ellipse(200, 160, 100, 78, 68, 58), nullptr, {}, 2);
    ASSERT_EQ(res.status, ObjectStatus::done);
    EXPECT_GE(iou(res.coverage, grey.truth), 0.97);
  }
}

TEST(SelectObjectRegion, AStartOfAllButAFewPixelsFindsWhatTheFrameFinds) {
  // A mid-grey disc on a ground of dark and light stripes, larger than the
  // working copy, so that a pixel or two left out of an otherwise whole
  // start average down to one working pixel or none: too little to learn a
  // ground of two looks from.
  const int32_t w = 420, h = 340;
  Scene s = paint(w, h, 0.5f, 0.f, 0.05f, disc(200, 170, 90));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      if (!s.truth.values[i]) s.image.pixels[i] = (x / 8) % 2 ? 0.85f : 0.15f;
    }
  const ObjectResult whole = select_object_region(s.image, frame(), nullptr, {}, 4);
  ASSERT_EQ(whole.status, ObjectStatus::done);
  const double frame_score = iou(whole.coverage, s.truth);
  std::printf("frame: IoU %.4f\n", frame_score);
  for (int32_t k = 0; k < 24; ++k) {
    const int32_t x = (k * 37) % w, y = k % 2 ? (k * 3) % 40 : h - 1 - (k * 5) % 40;
    const int32_t side = 1 + k % 2;
    SCOPED_TRACE(testing::Message()
                 << "all but " << side << "x" << side << " at " << x << ", " << y);
    ObjectStart start{{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, 255)}, false};
    for (int32_t yy = y; yy < std::min(h, y + side); ++yy)
      for (int32_t xx = x; xx < std::min(w, x + side); ++xx)
        start.inside.values[static_cast<size_t>(yy) * w + xx] = 0;
    const ObjectResult r = select_object_region(s.image, start, nullptr, {}, 4);
    ASSERT_EQ(r.status, ObjectStatus::done);
    EXPECT_GE(iou(r.coverage, s.truth), frame_score - 0.01);
  }
}

TEST(SelectObjectRegion, WhereNothingStandsOutTheStartIsKept) {
  // On one grey, or on noise without an object in it, the models tell
  // nothing apart and the engine falls back to the start. The full-size pass
  // then decides again only along its outline: read as a gap the cut had
  // bridged, the whole start was cut again pixel by pixel, which emptied the
  // selection and, on a large drawable, held per-pixel lists for all of it.
  const int32_t w = 200, h = 160;
  // A plain wall as a photograph stores it: mild noise, and one
  // compression block a grey level or a few lighter than the rest, which
  // no eye tells apart. The cut keeps that block, under 1/50 of the start,
  // and it came back alone in place of the start (or of the whole layer).
  const auto block = [](double x0, double y0) {
    return [=](double x, double y) { return x >= x0 && x < x0 + 8 && y >= y0 && y < y0 + 8; };
  };
  const Scene grey = paint(w, h, 0.5f, 0.5f, 0.f, disc(100, 80, 40));
  const Scene noise = paint(w, h, 0.5f, 0.5f, 0.3f, disc(100, 80, 40));
  const Scene middle_block = paint(w, h, 0.753f, 0.745f, 0.004f, block(96, 76));
  const Scene edge_block = paint(w, h, 0.753f, 0.745f, 0.004f, block(40, 60));
  const Scene lighter_block = paint(w, h, 0.769f, 0.745f, 0.004f, block(60, 92));
  const ObjectStart loop = ellipse(w, h, 100, 80, 70, 60);
  const ByteMask all{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, 255)};
  struct Case {
    int line;
    const ObjectImage& image;
    ObjectStart start;
    const ByteMask& kept;  // what the result must stay close to
  };
  const std::vector<Case> cases = {{__LINE__, grey.image, loop, loop.inside},
                                   {__LINE__, grey.image, frame(), all},
                                   {__LINE__, noise.image, loop, loop.inside},
                                   {__LINE__, noise.image, frame(), all},
                                   {__LINE__, middle_block.image, loop, loop.inside},
                                   {__LINE__, middle_block.image, frame(), all},
                                   {__LINE__, edge_block.image, loop, loop.inside},
                                   {__LINE__, lighter_block.image, loop, loop.inside}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ObjectResult r = select_object_region(c.image, c.start, nullptr, {}, 4);
    ASSERT_EQ(r.status, ObjectStatus::done);
    EXPECT_GE(iou(r.coverage, c.kept), 0.85);
  }
}

TEST(SelectObjectRegion, AKeptStartComesBackWholeFromAReducedCopy) {
  // A flat layer larger than the working copy (a working pixel is about
  // five drawable ones): nothing stands out and the start is kept. Cut
  // again along its outline by models that tell nothing apart, it came
  // back pulled in by the pair terms to the shortest line through the band,
  // three working pixels: six discs of radius 48 kept IoU 0.68 of
  // themselves, a loose ellipse 0.95, the frame 0.92 of the layer (it
  // gives up its border strip, 0.96). Its working copy's side alone comes
  // back rounder and up to a pixel wider than the start drawn.
  const int32_t w = 1200, h = 900;
  const Scene flat = paint(w, h, 0.4f, 0.4f, 0.f, disc(600, 450, 100));
  const auto six = [](double x, double y) {
    for (const double cx : {240., 600., 960.})
      for (const double cy : {270., 630.})
        if (disc(cx, cy, 48)(x, y)) return true;
    return false;
  };
  const ByteMask discs = paint(w, h, 1.f, 0.f, 0.f, six).truth;
  const ObjectStart loop = ellipse(w, h, 600, 450, 420, 300);
  const ByteMask all{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, 255)};
  struct Case {
    int line;
    ObjectStart start;
    const ByteMask& kept;
    double min_iou;
  };
  const std::vector<Case> cases = {{__LINE__, {discs, false}, discs, 0.995},
                                   {__LINE__, loop, loop.inside, 0.995},
                                   {__LINE__, frame(), all, 0.95}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ObjectResult r = select_object_region(flat.image, c.start, nullptr, {}, 4);
    ASSERT_EQ(r.status, ObjectStatus::done);
    EXPECT_GE(iou(r.coverage, c.kept), c.min_iou);
    // A kept start is the one drawn: not a pixel past it (with reach 0
    // too), as the working copy's rounder twin would be.
    int64_t past = 0;
    for (size_t i = 0; i < c.kept.values.size(); ++i)
      past += r.coverage.values[i] >= 128 && c.kept.values[i] < 128;
    EXPECT_EQ(past, 0);
  }
}

TEST(SelectObjectRegion, AKeptStartKeepsItsPartsThatMeetOnlyAtCorners) {
  // On one grey the start is kept, pixel for pixel. Its parts count with
  // their diagonal neighbours, as the engine's speck measure counts them:
  // traced one pixel at a time, a line one pixel wide at 45 degrees fell
  // apart into diamonds of half a pixel, each a speck, and went (71 of its
  // 75 pixels joined to a disc, all 75 alone).
  const int32_t w = 200, h = 200;
  const Scene grey = paint(w, h, 0.5f, 0.5f, 0.f, disc(100, 100, 40));
  for (const bool with_disc : {true, false}) {
    SCOPED_TRACE(with_disc ? "a line off a disc" : "a line alone beside a disc");
    ByteMask drawn = paint(w, h, 1.f, 0.f, 0.f, disc(120, 120, 40)).truth;
    for (int i = 20; i < 95; ++i)
      drawn.values[static_cast<size_t>(i) * w + i - (with_disc ? 0 : 10)] = 255;
    const ObjectResult r = select_object_region(grey.image, {drawn, false}, nullptr, {}, 2);
    ASSERT_EQ(r.status, ObjectStatus::done);
    int64_t differ = 0;
    for (size_t i = 0; i < drawn.values.size(); ++i)
      differ += (r.coverage.values[i] >= 128) != (drawn.values[i] >= 128);
    EXPECT_EQ(differ, 0);
  }
}

TEST(SelectObjectRegion, NothingComesBackPastTheReachOfTheStart) {
  // A dark square larger than the start on both sides of it: a disc
  // through its corners, and a square frame round a small square hole over
  // the object. The full-size pass decided its band along the outline (and
  // pixels in doubt) by colour alone and took the object on past the start:
  // up to 4.5 pixels with reach 0 at 200 x 200 and 14 at 1000 x 1000, and
  // the hole of 20 x 20 selected whole.
  const auto square = [](double x0, double y0, double x1, double y1) {
    return [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
  };
  struct Case {
    int line;
    int32_t side;
    float reach;
    bool disc_start;  // else a square frame round a hole of 20 x 20
  };
  const Case cases[] = {{__LINE__, 200, 0.f, true},
                        {__LINE__, 1000, 0.f, true},
                        {__LINE__, 400, 3.f, false},
                        {__LINE__, 1000, 0.f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const double n = c.side, mid = n / 2;
    const Scene s =
        paint(c.side, c.side, 0.2f, 0.8f, 0.f, square(n / 8, n / 8, n * 7 / 8, n * 7 / 8));
    const auto start_shape = [&](double x, double y) {
      if (c.disc_start) return disc(mid, mid, 0.45 * n)(x, y);
      return square(n / 10, n / 10, n * 9 / 10, n * 9 / 10)(x, y) &&
             !square(mid - 10, mid - 10, mid + 10, mid + 10)(x, y);
    };
    const ByteMask start = paint(c.side, c.side, 1.f, 0.f, 0.f, start_shape).truth;
    ObjectParams p;
    p.reach = c.reach;
    const ObjectResult r = select_object_region(s.image, {start, false}, nullptr, p, 2);
    ASSERT_EQ(r.status, ObjectStatus::done);
    // Pixels farther than the reach (and a pixel) from every start pixel:
    // with reach 0 all outside the start, else the hole's middle.
    const double far = c.reach + 1;
    const auto beyond = [&](double x, double y) {
      return c.reach == 0.f
                 ? !start_shape(x, y)
                 : square(mid - 10 + far, mid - 10 + far, mid + 10 - far, mid + 10 - far)(x, y);
    };
    int64_t past = 0;
    for (int32_t y = 0; y < c.side; ++y)
      for (int32_t x = 0; x < c.side; ++x)
        past += r.coverage.values[static_cast<size_t>(y) * c.side + x] >= 128 &&
                beyond(x + 0.5, y + 0.5);
    EXPECT_EQ(past, 0);
  }
}

TEST(SelectObjectRegion, ASmallClearObjectIsFoundNotTheStartKept) {
  // A black square on white, 1 to 2% of the start: the cut finds it
  // exactly, large enough to keep as a part (1/500 of the start). Kept
  // whenever the cut found under 1/50 of the start, the start came back in
  // its place (with no selection, nearly the whole layer). The start is
  // still kept when what little the cut found is gone at full size: a start
  // straddling the edge of a half-dark layer, its dark part as much outside
  // as inside (reach 0), leaves a cut of a few working pixels that the full
  // size pass undoes, and the selection would be emptied.
  const auto square = [](double x0, double y0, double side) {
    return [=](double x, double y) { return x >= x0 && x < x0 + side && y >= y0 && y < y0 + side; };
  };
  const ByteMask box = paint(300, 300, 1.f, 0.f, 0.f, square(50, 50, 200)).truth;
  const Scene halves =
      paint(1200, 900, 0.15f, 0.85f, 0.f, [](double x, double) { return x < 600; });
  const ByteMask straddle = paint(1200, 900, 1.f, 0.f, 0.f, [](double x, double y) {
                              return x >= 400 && x < 800 && y >= 225 && y < 675;
                            }).truth;
  ObjectParams inside;
  inside.reach = 0;
  struct Case {
    int line;
    Scene scene;
    ObjectStart start;
    ObjectParams params;
    const ByteMask* expected;  // null: the scene's object
  };
  const std::vector<Case> cases = {
      {__LINE__, paint(300, 300, 0.1f, 0.9f, 0.f, square(140, 140, 20)), {box, false}, {}, nullptr},
      {__LINE__, paint(300, 300, 0.1f, 0.9f, 0.f, square(136, 136, 28)), {box, false}, {}, nullptr},
      {__LINE__, paint(600, 400, 0.1f, 0.9f, 0.f, square(280, 180, 40)), frame(), {}, nullptr},
      {__LINE__, paint(600, 400, 0.1f, 0.9f, 0.f, square(270, 170, 60)), frame(), {}, nullptr},
      {__LINE__, halves, {straddle, false}, inside, &straddle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ObjectResult r = select_object_region(c.scene.image, c.start, nullptr, c.params, 3);
    ASSERT_EQ(r.status, ObjectStatus::done);
    EXPECT_GE(iou(r.coverage, c.expected ? *c.expected : c.scene.truth), 0.98);
  }
}

// How far from (centre, centre) the farthest selected pixel centre of a
// side x side result lies.
double farthest_selected(const ObjectResult& r, int32_t side, double centre) {
  double farthest = 0;
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x)
      if (r.coverage.values[static_cast<size_t>(y) * side + x] >= 128)
        farthest = std::max(farthest, std::hypot(x + 0.5 - centre, y + 0.5 - centre));
  return farthest;
}

TEST(SelectObjectRegion, TheObjectGrowsNoFurtherThanTheReachPastTheStart) {
  // A dark disc that the start cuts through: the object goes on past the
  // start on every side, and the result may take in at most `reach` pixels
  // of it (0: nothing past the start), on the copy at full size and on a
  // reduced one. A pixel within reach of the start's disc lies within its
  // radius plus the reach.
  struct Case {
    int line;
    int32_t side;
    double object_radius, start_radius;
    float reach;
  };
  const Case kCases[] = {{__LINE__, 200, 80, 60, 0},
                         {__LINE__, 200, 80, 60, 3},
                         {__LINE__, 200, 80, 60, 10},
                         {__LINE__, 800, 300, 250, 0},
                         {__LINE__, 800, 300, 250, 3}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const double centre = c.side / 2.0;
    const Scene s =
        paint(c.side, c.side, 0.15f, 0.85f, 0.05f, disc(centre, centre, c.object_radius));
    ObjectParams params;
    params.reach = c.reach;
    const ObjectResult r = select_object_region(
        s.image, ellipse(c.side, c.side, centre, centre, c.start_radius, c.start_radius), nullptr,
        params, 4);
    ASSERT_EQ(r.status, ObjectStatus::done);
    const double farthest = farthest_selected(r, c.side, centre);
    EXPECT_LE(farthest, c.start_radius + c.reach + 0.5);
    EXPECT_GE(farthest, c.start_radius - 1.5) << "the start's part of the object is kept";
  }
}

TEST(SelectObjectRegion, OnACoarseWorkingCopyTheReachIsStillInDrawablePixels) {
  // A dark disc whose right part lies past the start's disc, on layers
  // large enough that a reach of 3 or 10 px is under one working pixel.
  // The working cut can hold the object to no less than one working pixel
  // past the start (4 px at 2000 px, 7 px at 3000); the full-size pass
  // took that as the bound, and a reach of 3 came back as 4.2 and 7.1.
  struct Case {
    int line;
    int32_t side;
    float reach;
  };
  const Case kCases[] = {{__LINE__, 2000, 3}, {__LINE__, 3000, 3}, {__LINE__, 3000, 10}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const double centre = c.side / 2.0, start_radius = 0.3 * c.side;
    const Scene s = paint(c.side, c.side, 0.15f, 0.85f, 0.05f,
                          disc(centre + 0.6 * start_radius, centre, 0.7 * start_radius));
    ObjectParams params;
    params.reach = c.reach;
    const ObjectResult r = select_object_region(
        s.image, ellipse(c.side, c.side, centre, centre, start_radius, start_radius), nullptr,
        params, 4);
    ASSERT_EQ(r.status, ObjectStatus::done);
    const double farthest = farthest_selected(r, c.side, centre);
    EXPECT_LE(farthest, start_radius + c.reach + 0.5);
    EXPECT_GE(farthest, start_radius + c.reach - 1.5) << "the object goes on past the start";
  }
}

TEST(SelectObjectRegion, StopsWhenCancelled) {
  const Scene s = paint(200, 160, 0.2f, 0.8f, 0.1f, disc(100, 80, 40));
  Cancelling obs;
  const ObjectResult r =
      select_object_region(s.image, ellipse(200, 160, 100, 80, 60, 55), nullptr, {}, 2, obs);
  EXPECT_EQ(r.status, ObjectStatus::cancelled);
  EXPECT_GE(obs.seen, 1);
}

TEST(SelectObjectRegion, RefusesDegenerateInputWithAReason) {
  const Scene ok = paint(64, 48, 0.2f, 0.8f, 0.f, disc(32, 24, 12));
  const ObjectStart ok_start = ellipse(64, 48, 32, 24, 20, 16);
  const Scene tiny = paint(8, 10, 0.2f, 0.8f, 0.f, disc(4, 5, 2));
  struct Case {
    int line;
    ObjectImage image;
    ObjectStart start;
    ObjectParams params;
    std::vector<Hint> hints;
    const char* says = "";  // a word the reason must hold
  };
  const float nan = std::nanf("");
  ObjectParams bad_smooth, bad_reach, bad_effort, bad_pull;
  bad_smooth.smoothness = nan;
  bad_reach.reach = -1.f;
  bad_effort.effort = INFINITY;
  bad_pull.edge_pull = 2.f;
  ObjectImage wrong_size = ok.image;
  wrong_size.pixels.pop_back();
  ObjectImage two_channels = ok.image;
  two_channels.channels = 2;
  ByteMask few{64, 48, std::vector<uint8_t>(64 * 48, 0)};
  for (int i = 0; i < 5; ++i) few.values[24 * 64 + 30 + i] = 255;
  // Thousands of one-pixel specks on a large drawable: the working copy
  // averages them away.
  const Scene large = paint(1200, 900, 0.2f, 0.8f, 0.f, disc(600, 450, 200));
  ByteMask specks{1200, 900, std::vector<uint8_t>(1200 * 900, 0)};
  for (int y = 0; y < 900; y += 6)
    for (int x = 0; x < 1200; x += 6) specks.values[static_cast<size_t>(y) * 1200 + x] = 255;
  const std::vector<Case> cases = {
      {__LINE__, {1, 1, 1, false, {0.5f}}, {{1, 1, {255}}, false}, {}, {}},
      {__LINE__, {1, 40, 1, false, std::vector<float>(40, 0.5f)}, {{}, true}, {}, {}},
      {__LINE__, {40, 1, 3, false, std::vector<float>(120, 0.5f)}, {{}, true}, {}, {}},
      // Wide enough to be read, too small for anything inside the frame's
      // border strip: the image is to blame, not a start nobody drew.
      {__LINE__, tiny.image, {{}, true}, {}, {}, "image is too small"},
      {__LINE__,
       tiny.image,
       {{8, 10, std::vector<uint8_t>(80, 255)}, false},
       {},
       {},
       "image is too small"},
      {__LINE__,
       ok.image,
       {{64, 48, std::vector<uint8_t>(64 * 48, 0)}, false},
       {},
       {},
       "even half"},
      {__LINE__, ok.image, {few, false}, {}, {}, "too small"},
      {__LINE__, large.image, {specks, false}, {}, {}, "scattered"},
      {__LINE__, ok.image, {{32, 24, std::vector<uint8_t>(32 * 24, 255)}, false}, {}, {}},
      {__LINE__, ok.image, ok_start, bad_smooth, {}},
      {__LINE__, ok.image, ok_start, bad_reach, {}},
      {__LINE__, ok.image, ok_start, bad_effort, {}},
      {__LINE__, ok.image, ok_start, bad_pull, {}},
      {__LINE__, wrong_size, ok_start, {}, {}},
      {__LINE__, two_channels, ok_start, {}, {}},
      {__LINE__, ok.image, ok_start, {}, std::vector<Hint>(5, Hint::none)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ObjectResult r =
        select_object_region(c.image, c.start, c.hints.empty() ? nullptr : &c.hints, c.params, 2);
    EXPECT_EQ(r.status, ObjectStatus::refused);
    ASSERT_NE(r.reason, nullptr);
    EXPECT_GT(std::strlen(r.reason), 0u);
    EXPECT_NE(std::string(r.reason).find(c.says), std::string::npos) << r.reason;
  }
  // A start covering everything works as a frame; an RGBA drawable works.
  ObjectImage rgba{64, 48, 4, true, {}};
  for (float v : ok.image.pixels) rgba.pixels.insert(rgba.pixels.end(), {v, v, v, 1.f});
  const ObjectResult whole = select_object_region(
      rgba, {{64, 48, std::vector<uint8_t>(64 * 48, 255)}, false}, nullptr, {}, 2);
  ASSERT_EQ(whole.status, ObjectStatus::done);
  EXPECT_GE(iou(whole.coverage, ok.truth), 0.9);
}

}  // namespace

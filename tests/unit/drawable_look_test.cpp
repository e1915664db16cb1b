// The look a run compares before applying its result: a layer flipped or
// painted over since the run read it must look changed, the same layer in
// another mode or with a speck touched must not.
#include "core/procedures/drawable_look.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int W = 32, H = 24;

// A thumbnail of `bpp` bytes a pixel showing grey(x, y) (opaque).
std::vector<uint8_t> thumbnail(int bpp, const std::function<int(int, int)>& grey) {
  std::vector<uint8_t> bytes;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const auto v = static_cast<uint8_t>(grey(x, y));
      for (int c = 0; c < (bpp >= 3 ? 3 : 1); ++c) bytes.push_back(v);
      if (bpp == 2 || bpp == 4) bytes.push_back(255);
    }
  }
  return bytes;
}

DrawableLook look(int bpp, const std::function<int(int, int)>& grey) {
  const std::vector<uint8_t> bytes = thumbnail(bpp, grey);
  return look_of_thumbnail(bytes.data(), W, H, bpp);
}

// A dark object left of centre on a light ground.
int scene(int x, int y) { return (x - 10) * (x - 10) + (y - 12) * (y - 12) < 49 ? 40 : 210; }

}  // namespace

TEST(DrawableLook, TellsAChangedPictureFromTheSameInAnotherForm) {
  const DrawableLook read = look(3, scene);
  struct Case {
    std::string what;
    DrawableLook now;
    bool alike;
  };
  const std::vector<Case> cases = {
      {"the same RGB thumbnail", look(3, scene), true},
      {"the same picture in grey", look(1, scene), true},
      {"the same picture with alpha", look(4, scene), true},
      {"a speck painted over",
       look(3, [](int x, int y) { return x == 30 && y == 2 ? 0 : scene(x, y); }), true},
      {"a dithered palette (one level off in a checker)",
       look(3, [](int x, int y) { return scene(x, y) + ((x + y) % 2 ? 3 : -3); }), true},
      {"the picture in linear light",
       look(3, [](int x,
                  int y) { return static_cast<int>(255 * std::pow(scene(x, y) / 255.0, 2.2)); }),
       true},
      {"the picture mirrored", look(3, [](int x, int y) { return scene(W - 1 - x, y); }), false},
      {"the picture turned upside down",
       look(3, [](int x, int y) { return scene(W - 1 - x, H - 1 - y); }), false},
      {"the object painted out", look(3, [](int, int) { return 210; }), false},
  };
  for (const Case& c : cases) EXPECT_EQ(looks_alike(read, c.now), c.alike) << c.what;
}

TEST(DrawableLook, AnotherSizeOrNoThumbnailIsAChange) {
  const std::vector<uint8_t> bytes = thumbnail(3, scene);
  const DrawableLook read = look_of_thumbnail(bytes.data(), W, H, 3);
  EXPECT_FALSE(looks_alike(read, look_of_thumbnail(bytes.data(), H, W, 3))) << "turned a quarter";
  EXPECT_FALSE(looks_alike(read, DrawableLook{})) << "no thumbnail now";
  EXPECT_TRUE(looks_alike(DrawableLook{}, DrawableLook{})) << "no thumbnail either time";
  EXPECT_TRUE(look_of_thumbnail(bytes.data(), W, H, 5).values.empty()) << "an unknown layout";
  const DrawableLook plain = look(3, [](int, int) { return 128; });
  EXPECT_TRUE(looks_alike(plain, look(1, [](int, int) { return 90; }))) << "plain, another grey";
  EXPECT_FALSE(looks_alike(plain, read)) << "plain, then painted";
}

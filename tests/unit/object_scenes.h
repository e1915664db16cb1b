#pragma once
// Synthetic scenes for the object engine's tests: shapes on flat or noisy
// grounds, with their exact masks, and the starts a user would draw.

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/object/object_select.h"

namespace object_scenes {

using vilo::object::ByteMask;
using vilo::object::ObjectImage;

struct Scene {
  ObjectImage image;
  ByteMask truth;
};

// Grey scene: inside(x, y) at pixel centres decides object or ground; noise
// is a fixed pseudo-random amplitude added to every pixel.
inline Scene paint(int32_t w, int32_t h, float object, float ground, float noise,
                   const std::function<bool(double, double)>& inside) {
  Scene s;
  s.image = {w, h, 1, false, std::vector<float>(static_cast<size_t>(w) * h)};
  s.truth = {w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h)};
  uint32_t r = 12345;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      const bool in = inside(x + 0.5, y + 0.5);
      r = r * 1664525u + 1013904223u;
      const float jitter = (static_cast<float>(r >> 8) / 16777216.f - 0.5f) * 2.f * noise;
      s.image.pixels[i] = std::fmin(1.f, std::fmax(0.f, (in ? object : ground) + jitter));
      s.truth.values[i] = in ? 255 : 0;
    }
  return s;
}

inline std::function<bool(double, double)> disc(double cx, double cy, double r) {
  return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

// A U open at the top: outer box minus a notch.
inline std::function<bool(double, double)> u_shape(double x0, double y0, double x1, double y1,
                                                   double wall) {
  return [=](double x, double y) {
    const bool box = x >= x0 && x < x1 && y >= y0 && y < y1;
    const bool notch = x >= x0 + wall && x < x1 - wall && y < y1 - wall;
    return box && !notch;
  };
}

inline ByteMask ellipse_start(int32_t w, int32_t h, double cx, double cy, double rx, double ry) {
  ByteMask m{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h)};
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      m.values[static_cast<size_t>(y) * w + x] = dx * dx + dy * dy <= 1.0 ? 255 : 0;
    }
  return m;
}

// Intersection over union of the two masks at 128.
inline double iou(const ByteMask& a, const ByteMask& b) {
  int64_t i = 0, u = 0;
  for (size_t k = 0; k < a.values.size() && k < b.values.size(); ++k) {
    const bool x = a.values[k] >= 128, y = b.values[k] >= 128;
    i += x && y;
    u += x || y;
  }
  return u ? static_cast<double>(i) / static_cast<double>(u) : 1.0;
}

// A small object's pixels in a window [x0, x1) x [y0, y1) of a result's
// coverage: how many there are, how many came back (>= 128), and how much
// ground came back around them.
struct Found {
  int64_t object = 0, got = 0, around = 0;
};
inline Found found_in(const ByteMask& coverage, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                      const std::function<bool(double, double)>& inside) {
  Found f;
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) {
      const bool sel = coverage.values[static_cast<size_t>(y) * coverage.width + x] >= 128;
      const bool in = inside(x + 0.5, y + 0.5);
      f.object += in, f.got += sel && in, f.around += sel && !in;
    }
  return f;
}

}  // namespace object_scenes

#pragma once
// A single-channel float image and the small helpers the engine runs on it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vilo::object {

struct Plane {
  int32_t width = 0, height = 0;
  std::vector<float> v;
  Plane() = default;
  Plane(int32_t w, int32_t h, float fill = 0.f)
      : width(w), height(h), v(static_cast<size_t>(w) * h, fill) {}
  float& at(int x, int y) { return v[static_cast<size_t>(y) * width + x]; }
  float at(int x, int y) const { return v[static_cast<size_t>(y) * width + x]; }
  // Bilinear at a point in pixel coordinates (centres at i + 0.5), edges
  // clamped.
  float sample(double x, double y) const;
};

// The normalised kernel blur() uses for sigma > 0: 2 r + 1 taps, r = ceil(3 sigma).
std::vector<float> gaussian_taps(float sigma);

// Separable Gaussian blur with edges clamped (rows first, then columns, each
// sum in tap order); sigma <= 0 copies.
Plane blur(const Plane& in, float sigma, int threads);

// Euclidean distance (in pixels) from each pixel to the nearest pixel where
// mask == want; a large value when there is none.
Plane distance_to(const std::vector<uint8_t>& mask, int32_t width, int32_t height, uint8_t want,
                  int threads);

}  // namespace vilo::object

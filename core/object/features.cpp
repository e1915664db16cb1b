/*
 * Turns pixel values into the planes the colour models are fitted on. lab_planes converts the
 * image once, row bands in parallel, and measure_features can then be called repeatedly on that
 * result with different smoothing. It blurs the colour, derives texture from lightness, appends
 * alpha unblurred, and finally scales each plane, recording the factor in gain.
 */
#include "core/object/features.h"

#include <cmath>

#include "core/object/parallel.h"

namespace vilo::object {
namespace {

float linear(float c) {
  c = stored_value(c);
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float lab_f(float t) {
  // The two branches meet at t = d * d * d: both give 6/29, as 2/29 + 4/29 on the straight side,
  // so dark colours cross over without a jump.
  constexpr float d = 6.f / 29.f;
  return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.f / 29.f;
}

// Only scales and does not centre, so one factor per plane is enough to repeat the step on a raw
// value. The variance floor of 1e-6 caps the factor at 1000 for a flat plane.
float to_unit_spread(Plane& p) {
  double s = 0, s2 = 0;
  for (float x : p.v) s += x, s2 += static_cast<double>(x) * x;
  const double n = static_cast<double>(p.v.size());
  const double var = s2 / n - (s / n) * (s / n);
  const float inv = static_cast<float>(1.0 / std::sqrt(std::max(var, 1e-6)));
  for (float& x : p.v) x *= inv;
  return inv;
}

}  // namespace

std::array<float, 3> to_lab(const float* px, int32_t channels, bool has_alpha) {
  const int colour = channels - (has_alpha ? 1 : 0);
  if (colour < 3) return {100.f * stored_value(px[0]), 0.f, 0.f};
  const float r = linear(px[0]), g = linear(px[1]), b = linear(px[2]);
  // Dividing by the white point brings r = g = b = 1 to about 1 on each axis, hence L 100 and a, b
  // near 0.
  const float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
  const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
  const float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
  const float fx = lab_f(x), fy = lab_f(y), fz = lab_f(z);
  return {116.f * fy - 16.f, 500.f * (fx - fy), 200.f * (fy - fz)};
}

float alpha_of(const float* px, int32_t channels) {
  return 100.f * stored_value(px[channels - 1]);
}

LabPlanes lab_planes(const ObjectImage& image, int threads) {
  const int32_t w = image.width, h = image.height, c = image.channels;
  const bool grey = c - (image.has_alpha ? 1 : 0) < 3;
  LabPlanes lab;
  lab.colour.assign(grey ? 1 : 3, Plane(w, h));
  if (image.has_alpha) lab.alpha = Plane(w, h);
  parallel_bands(threads, h, [&](int b, int e) {
    for (int y = b; y < e; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x;
        const auto v = to_lab(&image.pixels[i * c], c, image.has_alpha);
        for (size_t k = 0; k < lab.colour.size(); ++k) lab.colour[k].v[i] = v[k];
        if (image.has_alpha) lab.alpha.v[i] = alpha_of(&image.pixels[i * c], c);
      }
  });
  return lab;
}

Features measure_features(const LabPlanes& lab, float colour_sigma, bool texture, int threads) {
  Features f;
  const Plane& light = lab.colour[0];
  const int32_t w = light.width, h = light.height;
  f.width = w, f.height = h;
  f.colour_count = static_cast<int>(lab.colour.size());
  if (texture) {
    Plane sq(w, h);
    for (size_t i = 0; i < sq.v.size(); ++i) sq.v[i] = light.v[i] * light.v[i];
    for (float sigma : {2.f, 4.f}) {
      Plane m = blur(light, sigma, threads), m2 = blur(sq, sigma, threads);
      Plane sd(w, h);
      // Variance is the mean of squares less the square of the mean; rounding can take it just
      // below 0 in flat areas, which fmax stops before the root.
      for (size_t i = 0; i < sd.v.size(); ++i)
        sd.v[i] = std::sqrt(std::fmax(m2.v[i] - m.v[i] * m.v[i], 0.f));
      f.planes.push_back(std::move(sd));
      if (sigma == 4.f) f.planes.push_back(std::move(m));
    }
  }
  std::vector<Plane> colour;
  for (const Plane& p : lab.colour) colour.push_back(blur(p, colour_sigma, threads));
  // Colour goes in front of the texture planes, giving colour, deviation at 2, deviation at 4,
  // mean at 4, then alpha. Scaling follows once this order is final, so gain[k] belongs to
  // planes[k].
  f.planes.insert(f.planes.begin(), colour.begin(), colour.end());
  if (!lab.alpha.v.empty()) f.planes.push_back(lab.alpha);
  for (auto& p : f.planes) f.gain.push_back(to_unit_spread(p));
  return f;
}

}  // namespace vilo::object

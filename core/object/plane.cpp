/*
 * Interpolates, blurs and measures distances on images stored row by row. The blur and the
 * distance transform each split a two-dimensional problem into two one-dimensional passes with a
 * full-size buffer between them. The second pass may start only once the first split has returned,
 * since it reads buffer entries that other threads wrote. Within a pass each range writes only its
 * own rows or columns, so no locks are needed.
 */
#include "core/object/plane.h"

#include <algorithm>
#include <cmath>

#include "core/object/parallel.h"

namespace vilo::object {

float Plane::sample(double x, double y) const {
  // Shifting by half a pixel puts centres on whole numbers: x = 2.75 gives fx = 2.25, so column 2
  // weighs 0.75 and column 3 weighs 0.25. The image must hold at least one pixel, or the clamp's
  // bounds cross.
  const double fx = std::clamp(x - 0.5, 0.0, static_cast<double>(width - 1));
  const double fy = std::clamp(y - 0.5, 0.0, static_cast<double>(height - 1));
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
  const float tx = static_cast<float>(fx - x0), ty = static_cast<float>(fy - y0);
  const float a = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * tx;
  const float b = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * tx;
  return a + (b - a) * ty;
}

std::vector<float> gaussian_taps(float sigma) {
  const int r = std::max(1, static_cast<int>(std::ceil(3.0f * sigma)));
  std::vector<float> k(2 * r + 1);
  float sum = 0;
  for (int i = -r; i <= r; ++i)
    sum += k[i + r] = std::exp(-0.5f * static_cast<float>(i * i) / (sigma * sigma));
  // Dividing by the sum keeps a constant image constant despite the cut-off tails.
  for (float& x : k) x /= sum;
  return k;
}

Plane blur(const Plane& in, float sigma, int threads) {
  if (sigma <= 0.f || in.v.empty()) return in;
  const std::vector<float> k = gaussian_taps(sigma);
  const int r = static_cast<int>(k.size() / 2);
  const int w = in.width, h = in.height;
  Plane tmp(w, h), out(w, h);
  parallel_bands(threads, h, [&](int b, int e) {
    for (int y = b; y < e; ++y) {
      const float* src = &in.v[static_cast<size_t>(y) * w];
      float* dst = &tmp.v[static_cast<size_t>(y) * w];
      // Clamped reads only near the ends; the same sums in the same order.
      auto clamped = [&](int x) {
        float s = 0;
        for (int i = -r; i <= r; ++i) s += k[i + r] * src[std::clamp(x + i, 0, w - 1)];
        dst[x] = s;
      };
      // On a row narrower than the kernel the middle range is empty and no pixel is done twice: w
      // = 5, r = 3 gives lo = hi = 3.
      const int lo = std::min(r, w), hi = std::max(lo, w - r);
      for (int x = 0; x < lo; ++x) clamped(x);
      for (int x = lo; x < hi; ++x) {
        const float* a = src + x - r;
        float s = 0;
        for (int i = 0; i <= 2 * r; ++i) s += k[i] * a[i];
        dst[x] = s;
      }
      for (int x = hi; x < w; ++x) clamped(x);
    }
  });
  parallel_bands(threads, h, [&](int b, int e) {
    for (int y = b; y < e; ++y) {
      float* dst = &out.v[static_cast<size_t>(y) * w];
      // Adds whole rows tap by tap, which relies on out starting at zero.
      for (int i = -r; i <= r; ++i) {
        const float* src = &tmp.v[static_cast<size_t>(std::clamp(y + i, 0, h - 1)) * w];
        const float kk = k[i + r];
        for (int x = 0; x < w; ++x) dst[x] += kk * src[x];
      }
    }
  });
  return out;
}

namespace {
// One-dimensional squared distance transform of f (lower envelope of
// parabolas); v and z are scratch of n and n + 1 entries.
void edt_1d(const double* f, int n, double* d, int* v, double* z) {
  constexpr double kInf = 1e300;
  int k = 0;
  v[0] = 0;
  z[0] = -kInf, z[1] = kInf;
  // Where parabola q becomes as low as the earlier p: f[0] = 4 and f[2] = 0 meet at (4 - 4) / 4 =
  // 0.
  auto meet = [&](int q, int p) {
    return ((f[q] + static_cast<double>(q) * q) - (f[p] + static_cast<double>(p) * p)) /
           (2.0 * (q - p));
  };
  for (int q = 1; q < n; ++q) {
    double s = meet(q, v[k]);
    // A parabola overtaken before its own stretch begins is never lowest, so it is dropped; z[0] =
    // -kInf stops this at the first one.
    while (s <= z[k]) {
      --k;
      s = meet(q, v[k]);
    }
    ++k;
    v[k] = q;
    z[k] = s;
    z[k + 1] = kInf;
  }
  k = 0;
  for (int q = 0; q < n; ++q) {
    while (z[k + 1] < q) ++k;
    const double dq = q - v[k];
    d[q] = dq * dq + f[v[k]];
  }
}
}  // namespace

Plane distance_to(const std::vector<uint8_t>& mask, int32_t w, int32_t h, uint8_t want,
                  int threads) {
  // Finite because edt_1d subtracts these values, and infinity minus infinity would be NaN.
  constexpr double kFar = 1e20;  // squared; no wanted pixel in reach
  // Down the columns the squared distance is to the nearest wanted pixel of
  // the same column: a sweep down and one up, along the rows of a band of
  // columns so that the reads follow memory.
  std::vector<double> sq(static_cast<size_t>(w) * h);
  parallel_ranges(threads, w, 64, [&](int b, int e) {
    std::vector<int> seen(static_cast<size_t>(e - b), -1);  // row of the last wanted pixel
    for (int y = 0; y < h; ++y)
      for (int x = b; x < e; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x;
        int& last = seen[static_cast<size_t>(x - b)];
        if (mask[i] == want) last = y;
        const double d = y - last;
        sq[i] = last < 0 ? kFar : d * d;
      }
    std::fill(seen.begin(), seen.end(), -1);
    // The upward sweep can only lower what the first wrote: with wanted rows 0 and 5, row 3 goes
    // from 9 to 4.
    for (int y = h - 1; y >= 0; --y)
      for (int x = b; x < e; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x;
        int& next = seen[static_cast<size_t>(x - b)];
        if (mask[i] == want) next = y;
        const double d = next - y;
        if (next >= 0) sq[i] = std::min(sq[i], d * d);
      }
  });
  Plane out(w, h);
  // Each row adds the squared column offset and takes the minimum: a pixel 3 columns and 4 rows
  // away gives 9 + 16, so 5.
  parallel_bands(threads, h, [&](int b, int e) {
    std::vector<double> d(w), z(w + 1);
    std::vector<int> v(w);
    for (int y = b; y < e; ++y) {
      edt_1d(&sq[static_cast<size_t>(y) * w], w, d.data(), v.data(), z.data());
      // The cap makes the result 1e6 when no pixel is wanted.
      for (int x = 0; x < w; ++x)
        out.at(x, y) = static_cast<float>(std::sqrt(std::min(d[x], 1e12)));
    }
  });
  return out;
}

}  // namespace vilo::object

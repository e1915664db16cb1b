/*
 * Evolves closed polygons held as point lists whose last point joins the first. The taps depend
 * only on tension and rigidity, so one set serves rings of any size in step_ring. That step
 * filters by point index, not by distance, so its smoothing is even only while points are evenly
 * spaced, which resample_closed restores.
 */
#include "core/object/contour_motion.h"

#include <cmath>

namespace vilo::object {

std::vector<double> smoothing_taps(float tension, float rigidity) {
  constexpr int kSize = 2048;
  constexpr double kPi = 3.14159265358979323846;
  std::vector<double> inv_lambda(kSize);
  for (int m = 0; m < kSize; ++m) {
    // Eigenvalue of -D2 for frequency m; D4 has its square. At m = 0 it is 0 and the gain 1, so
    // smoothing keeps the ring's mean position; at m = 1024 it is 4, and 0.3 for both settings
    // gives 1/7.
    const double t = 2.0 - 2.0 * std::cos(2.0 * kPi * m / kSize);
    inv_lambda[m] = 1.0 / (1.0 + tension * t + rigidity * t * t);
  }
  std::vector<double> taps;
  for (int k = 0; k < kSize / 4; ++k) {
    double s = 0;
    for (int m = 0; m < kSize; ++m) s += std::cos(2.0 * kPi * m * k / kSize) * inv_lambda[m];
    s /= kSize;
    // h[0] is kept however small, so the list is never empty.
    if (k > 0 && std::fabs(s) < 1e-9) break;
    taps.push_back(s);
  }
  return taps;
}

std::vector<Point> resample_closed(const std::vector<Point>& ring, double spacing) {
  const size_t n = ring.size();
  if (n < 3) return ring;
  std::vector<double> cum(n + 1, 0.0);
  for (size_t i = 0; i < n; ++i) {
    const Point& a = ring[i];
    const Point& b = ring[(i + 1) % n];
    cum[i + 1] = cum[i] + std::hypot(b.x - a.x, b.y - a.y);
  }
  const double total = cum[n];
  if (!(total > 0)) return ring;
  // A perimeter of 10 at spacing 2 would give 5 points; the minimum makes it 8, 1.25 apart.
  const size_t m = std::max<size_t>(8, static_cast<size_t>(std::lround(total / spacing)));
  std::vector<Point> out;
  out.reserve(m);
  size_t seg = 0;
  for (size_t k = 0; k < m; ++k) {
    const double s = total * static_cast<double>(k) / static_cast<double>(m);
    while (seg + 1 < n && cum[seg + 1] <= s) ++seg;
    const double len = cum[seg + 1] - cum[seg];
    // Repeated points make segments of zero length.
    const double t = len > 0 ? (s - cum[seg]) / len : 0.0;
    const Point& a = ring[seg];
    const Point& b = ring[(seg + 1) % n];
    out.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
  }
  return out;
}

void step_ring(std::vector<Point>& ring, const Plane& likelihood, const MotionSettings& settings,
               const std::vector<double>& taps) {
  const int n = static_cast<int>(ring.size());
  if (n < 3) return;
  // Kept apart from ring so that every normal comes from positions before the step.
  std::vector<Point> moved(n);
  for (int i = 0; i < n; ++i) {
    const Point& prev = ring[(i + n - 1) % n];
    const Point& next = ring[(i + 1) % n];
    const double tx = next.x - prev.x, ty = next.y - prev.y;
    const double len = std::hypot(tx, ty);
    const Point& p = ring[i];
    double fx = 0, fy = 0;
    if (len > 0) {
      const double f = settings.weight * std::tanh(likelihood.sample(p.x, p.y) / settings.kappa);
      fx = f * -ty / len, fy = f * tx / len;  // outward: the right side on screen
    }
    moved[i] = {p.x + fx, p.y + fy};
  }
  // Taps folded onto the ring: h_n[k] = sum over m of h[k + m n].
  std::vector<double> folded(n, 0.0);
  const int count = static_cast<int>(taps.size());
  for (int k = -(count - 1); k < count; ++k) {
    // The second % is for negative k: with n = 5, -7 gives -2, then 3.
    const int idx = ((k % n) + n) % n;
    folded[idx] += taps[std::abs(k)];
  }
  // ring[i] = sum over k of folded[k] * moved[(i + k) mod n], each sum in
  // ascending k; taken tap by tap, the points' sums run side by side over
  // two unbroken stretches of the ring, in the same order.
  std::vector<Point> sum(n, Point{0, 0});
  for (int k = 0; k < n; ++k) {
    const double f = folded[k];
    if (f == 0.0) continue;
    auto add = [&](int from, int to, int shift) {
      for (int i = from; i < to; ++i) {
        sum[i].x += f * moved[i + shift].x;
        sum[i].y += f * moved[i + shift].y;
      }
    };
    // With n = 5 and k = 2, points 0 to 2 read moved[2..4], then 3 and 4 read moved[0..1].
    add(0, n - k, k);
    add(n - k, n, k - n);
  }
  ring = std::move(sum);
}

}  // namespace vilo::object

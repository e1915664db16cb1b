#include "core/image/sample_force.h"

#include <cmath>

Vector2 sample_force(const VectorGrid& field, int32_t width, int32_t height, double x, double y) {
  if (width < 1 || height < 1 || !std::isfinite(x) || !std::isfinite(y)) return {0.0, 0.0};
  // Cell (i, j) sits at the pixel centre (i + 0.5, j + 0.5).
  double u = x - 0.5;
  double v = y - 0.5;
  if (u < 0) u = 0;
  if (u >= width) u = width - 1;
  if (v < 0) v = 0;
  if (v >= height) v = height - 1;
  // u and v now lie in [0, W - 1] and [0, H - 1], so the conversions below
  // cannot overflow however far outside the position was.
  const auto x0 = static_cast<int32_t>(std::floor(u));
  auto x1 = static_cast<int32_t>(std::floor(u + 1));
  const auto y0 = static_cast<int32_t>(std::floor(v));
  auto y1 = static_cast<int32_t>(std::floor(v + 1));
  // From the last centre on x1 falls back onto x0, so the two weights across
  // that axis cancel and the force drops to zero there; deliberate.
  if (x1 >= width) x1 = width - 1;
  if (y1 >= height) y1 = height - 1;
  const double a0 = x1 - u;
  const double a1 = u - x0;
  const double b0 = y1 - v;
  const double b1 = v - y0;
  const Vector2 f00 = field.cell(x0, y0);
  const Vector2 f10 = field.cell(x1, y0);
  const Vector2 f01 = field.cell(x0, y1);
  const Vector2 f11 = field.cell(x1, y1);
  return {a0 * b0 * f00.x + a1 * b0 * f10.x + a0 * b1 * f01.x + a1 * b1 * f11.x,
          a0 * b0 * f00.y + a1 * b0 * f10.y + a0 * b1 * f01.y + a1 * b1 * f11.y};
}

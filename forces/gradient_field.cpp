#include "forces/gvf.h"

VectorGrid gradient_field(const RealGrid& edge_map) {
  const int32_t width = edge_map.width();
  const int32_t height = edge_map.height();
  VectorGrid gradient = VectorGrid::uninitialized(width, height);
  if (gradient.empty()) return gradient;
  // A component is the central difference along its own axis where both
  // neighbours exist, and 0 on the two borders across that axis.
  for (int32_t x = 0; x < width; ++x) {
    const double* f = edge_map.column(x);
    Vector2* g = gradient.column(x);
    if (x > 0 && x < width - 1) {
      const double* left = edge_map.column(x - 1);
      const double* right = edge_map.column(x + 1);
      for (int32_t y = 0; y < height; ++y) g[y].x = 0.5 * (right[y] - left[y]);
    } else {
      for (int32_t y = 0; y < height; ++y) g[y].x = 0.0;
    }
    g[0].y = 0.0;
    for (int32_t y = 1; y < height - 1; ++y) g[y].y = 0.5 * (f[y + 1] - f[y - 1]);
    g[height - 1].y = 0.0;
  }
  return gradient;
}

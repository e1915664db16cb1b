#include "forces/gvf.h"

VectorGrid gradient_field(const RealGrid& edge_map) {
  const int32_t width = edge_map.width();
  const int32_t height = edge_map.height();
  VectorGrid gradient = VectorGrid::uninitialized(width, height);
  for (int32_t x = 0; x < width; ++x) {
    // A component is the central difference along its own axis where both
    // neighbours exist, and 0 on the two borders across that axis.
    const bool inner_column = x > 0 && x < width - 1;
    for (int32_t y = 0; y < height; ++y) {
      const bool inner_row = y > 0 && y < height - 1;
      Vector2& g = gradient.cell(x, y);
      g.x = inner_column ? 0.5 * (edge_map.cell(x + 1, y) - edge_map.cell(x - 1, y)) : 0.0;
      g.y = inner_row ? 0.5 * (edge_map.cell(x, y + 1) - edge_map.cell(x, y - 1)) : 0.0;
    }
  }
  return gradient;
}

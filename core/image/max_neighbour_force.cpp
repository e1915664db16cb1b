#include "core/image/max_neighbour_force.h"

#include <array>

namespace {

struct Offset {
  int32_t dx;
  int32_t dy;
};

// The scan order decides ties: the cell itself, its edge neighbours (up,
// right, down, left), the diagonals, two steps along an axis (up, left,
// down, right), the knight steps and the corners of the 5x5 square.
constexpr std::array<Offset, 25> SCAN_ORDER = {{
    {0, 0},  {0, -1}, {1, 0},   {0, 1},   {-1, 0},  {-1, -1}, {1, -1}, {-1, 1}, {1, 1},
    {0, -2}, {-2, 0}, {0, 2},   {2, 0},   {-1, -2}, {1, -2},  {2, -1}, {-2, 1}, {-1, 2},
    {1, 2},  {2, 1},  {-2, -1}, {-2, -2}, {2, -2},  {-2, 2},  {2, 2},
}};

}  // namespace

VectorGrid max_neighbour_force(const RealGrid& edge_map) {
  VectorGrid force = VectorGrid::uninitialized(edge_map.width(), edge_map.height());
  for (int32_t y = 0; y < edge_map.height(); ++y) {
    for (int32_t x = 0; x < edge_map.width(); ++x) {
      const double own = edge_map.cell(x, y);
      double best = own;
      Offset chosen = SCAN_ORDER[0];
      // Strictly greater only: a clamped offset reads a cell that an earlier
      // offset has already read, so it can never win.
      for (std::size_t i = 1; i < SCAN_ORDER.size(); ++i) {
        const Offset o = SCAN_ORDER[i];
        const double v = edge_map.clamped(x + o.dx, y + o.dy);
        if (best < v) {
          best = v;
          chosen = o;
        }
      }
      force.cell(x, y) = {(best - own) * chosen.dx, (best - own) * chosen.dy};
    }
  }
  return force;
}

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

#include "core/image/gvf.h"

namespace {

// A component is the central difference along its own axis where both
// neighbours exist, and 0 on the two borders across that axis.
void gradient_columns(const RealGrid& edge_map, VectorGrid& gradient, int32_t from, int32_t to) {
  const int32_t width = edge_map.width();
  const int32_t height = edge_map.height();
  for (int32_t x = from; x < to; ++x) {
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
}

}  // namespace

VectorGrid gradient_field(const RealGrid& edge_map, int threads) {
  const int32_t width = edge_map.width();
  VectorGrid gradient = VectorGrid::uninitialized(width, edge_map.height());
  if (gradient.empty()) return gradient;
  // Faulting in the new grid's pages and filling them is most of the cost:
  // on several threads, each takes a run of columns. A thread the system
  // refuses leaves its run to the calling thread.
  const int32_t parts = std::clamp(threads, 1, std::max(1, width / 64));
  auto part = [&](int32_t p) {
    return static_cast<int32_t>(static_cast<int64_t>(p) * width / parts);
  };
  std::vector<std::thread> workers;
  int32_t left_over = width;  // columns from here on no worker took
  for (int32_t p = 1; p < parts; ++p) {
    try {
      workers.emplace_back(gradient_columns, std::cref(edge_map), std::ref(gradient), part(p),
                           part(p + 1));
    } catch (...) {
      // Refused by the system or out of memory for its start: unwinding
      // with the workers already running would end the process.
      left_over = part(p);
      break;
    }
  }
  gradient_columns(edge_map, gradient, 0, part(1));
  if (left_over < width) gradient_columns(edge_map, gradient, left_over, width);
  for (std::thread& worker : workers) worker.join();
  return gradient;
}

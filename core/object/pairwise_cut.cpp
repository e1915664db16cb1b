#include "core/object/pairwise_cut.h"

#include <cmath>

#include "core/object/max_flow.h"
#include "core/object/parallel.h"

namespace vilo::object {

float cut_smoothness(const ObjectParams& p) { return 2.5f + 17.5f * p.smoothness; }

std::vector<uint8_t> pairwise_cut(const CutInput& in, const Plane& unary, const Features& colour,
                                  const std::vector<uint8_t>& fixed) {
  const int32_t w = in.width, h = in.height;
  const size_t n = static_cast<size_t>(w) * h;
  std::vector<int32_t> node(n, -1);
  int32_t count = 0;
  for (size_t i = 0; i < n; ++i)
    if (fixed[i] == 0) node[i] = count++;
  std::vector<uint8_t> out(n, 0);
  for (size_t i = 0; i < n; ++i) out[i] = fixed[i] == 1;
  if (count == 0) return out;

  const int cc = colour.colour_count;
  auto diff2 = [&](size_t a, size_t b) {
    float s = 0;
    for (int k = 0; k < cc; ++k) {
      const float d = colour.planes[k].v[a] - colour.planes[k].v[b];
      s += d * d;
    }
    return s;
  };
  // Contrast scale from the mean squared difference between free neighbours,
  // summed per row and then over rows in order (the same for any thread count).
  std::vector<double> row_sum(h, 0.0);
  std::vector<int64_t> row_pairs(h, 0);
  parallel_bands(in.threads, h, [&](int b, int e) {
    for (int32_t y = b; y < e; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x;
        if (node[i] < 0) continue;
        if (x + 1 < w) row_sum[y] += diff2(i, i + 1), ++row_pairs[y];
        if (y + 1 < h) row_sum[y] += diff2(i, i + w), ++row_pairs[y];
      }
  });
  double sum = 0;
  int64_t pairs = 0;
  for (int32_t y = 0; y < h; ++y) sum += row_sum[y], pairs += row_pairs[y];
  const float beta = static_cast<float>(
      (0.5 + 1.5 * in.params.edge_pull) /
      (2.0 * std::max(sum / static_cast<double>(std::max<int64_t>(pairs, 1)), 1e-6)));
  const float gamma = cut_smoothness(in.params);

  // Forward half of the 8-neighbourhood; each pair once. Weights are worked
  // out on threads, then joined into the graph in pixel order.
  constexpr int kDx[4] = {1, -1, 0, 1}, kDy[4] = {0, 1, 1, 1};
  const float inv_sqrt2 = 1.f / std::sqrt(2.f);
  std::vector<float> weight(n * 4, 0.f);
  parallel_bands(in.threads, h, [&](int b, int e) {
    for (int32_t y = b; y < e; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x;
        for (int k = 0; k < 4; ++k) {
          const int32_t nx = x + kDx[k], ny = y + kDy[k];
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const size_t j = static_cast<size_t>(ny) * w + nx;
          if (node[i] < 0 && node[j] < 0) continue;
          weight[i * 4 + k] =
              gamma * std::exp(-beta * diff2(i, j)) * (kDx[k] && kDy[k] ? inv_sqrt2 : 1.f);
        }
      }
  });
  MaxFlow flow(count, 4 * static_cast<int64_t>(count));
  std::vector<float> src(count, 0.f), snk(count, 0.f);
  for (size_t i = 0; i < n; ++i)
    if (node[i] >= 0) {
      const float u = unary.v[i];
      (u > 0 ? src : snk)[node[i]] += std::fabs(u);
    }
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      for (int k = 0; k < 4; ++k) {
        const int32_t nx = x + kDx[k], ny = y + kDy[k];
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        const size_t j = static_cast<size_t>(ny) * w + nx;
        if (node[i] < 0 && node[j] < 0) continue;
        const float wt = weight[i * 4 + k];
        if (node[i] >= 0 && node[j] >= 0) {
          flow.add_edge(node[i], node[j], wt, wt);
        } else {
          const size_t free = node[i] >= 0 ? i : j, other = node[i] >= 0 ? j : i;
          (fixed[other] == 1 ? src : snk)[node[free]] += wt;
        }
      }
    }
  for (int32_t k = 0; k < count; ++k) flow.add_terminal(k, src[k], snk[k]);
  flow.solve();
  for (size_t i = 0; i < n; ++i)
    if (node[i] >= 0) out[i] = flow.source_side(node[i]);
  return out;
}

}  // namespace vilo::object

#include "core/object/full_size_cut.h"

#include <algorithm>
#include <cmath>

#include "core/object/features.h"
#include "core/object/max_flow.h"
#include "core/object/pairwise_cut.h"
#include "core/object/parallel.h"

namespace vilo::object {

ByteMask full_size_cut(const FullSizeInput& in) {
  const ObjectImage& im = in.image;
  const int32_t W = im.width, H = im.height;
  const Rect c = in.crop;
  const int32_t ww = static_cast<int32_t>(std::lround(c.width * in.sx));
  const int32_t wh = static_cast<int32_t>(std::lround(c.height * in.sy));
  Plane level(ww, wh);
  for (size_t i = 0; i < level.v.size(); ++i) level.v[i] = in.labels[i] ? 1.f : 0.f;
  // Blurred, the level is strictly between 0.01 and 0.99 within about three
  // working pixels of the outline: the band decided again (narrower bands
  // cannot move the edge far enough on coarse copies).
  level = blur(level, 1.5f, in.threads);

  // 0 fixed background, 1 fixed object, 2 free.
  const size_t cn = static_cast<size_t>(c.width) * c.height;
  std::vector<uint8_t> state(cn);
  parallel_bands(in.threads, c.height, [&](int b, int e) {
    for (int32_t y = b; y < e; ++y)
      for (int32_t x = 0; x < c.width; ++x) {
        const size_t i = static_cast<size_t>(y) * c.width + x;
        const float v = level.sample((x + 0.5) * in.sx, (y + 0.5) * in.sy);
        const bool doubtful =
            in.doubt && in.doubt->sample((x + 0.5) * in.sx, (y + 0.5) * in.sy) > 0.f;
        uint8_t s = doubtful || (v > 0.01f && v < 0.99f) ? 2 : v >= 0.5f;
        if (in.hints) {
          const Hint h = (*in.hints)[static_cast<size_t>(c.y + y) * W + c.x + x];
          if (h == Hint::object) s = 1;
          if (h == Hint::background) s = 0;
        }
        state[i] = s;
      }
  });
  std::vector<int32_t> node(cn, -1);
  std::vector<size_t> free_px;
  for (size_t i = 0; i < cn; ++i)
    if (state[i] == 2) node[i] = static_cast<int32_t>(free_px.size()), free_px.push_back(i);

  const int d = in.object.dims;
  const int ch = im.channels;
  const int colour = std::min(3, ch - (im.has_alpha ? 1 : 0));
  auto feature = [&](size_t ci, float* out) {
    const int32_t x = static_cast<int32_t>(ci % c.width) + c.x;
    const int32_t y = static_cast<int32_t>(ci / c.width) + c.y;
    const float* px = &im.pixels[(static_cast<size_t>(y) * W + x) * ch];
    const auto lab = to_lab(px, ch, im.has_alpha);
    int k = 0;
    for (; k < colour && k < d; ++k) out[k] = lab[k] * in.gain[k];
    if (im.has_alpha && k < d) out[k] = 100.f * px[ch - 1] * in.gain[k];
  };
  const size_t count = free_px.size();
  ByteMask out{W, H, std::vector<uint8_t>(static_cast<size_t>(W) * H, 0)};
  if (count > 0) {
    std::vector<float> feat(count * d), unary(count);
    parallel_bands(in.threads, static_cast<int>((count + 255) / 256), [&](int b, int e) {
      for (size_t k = static_cast<size_t>(b) * 256;
           k < std::min(count, static_cast<size_t>(e) * 256); ++k) {
        float* f = &feat[k * d];
        feature(free_px[k], f);
        const size_t ci = free_px[k];
        const double px = (static_cast<double>(ci % c.width) + 0.5) * in.sx;
        const double py = (static_cast<double>(ci / c.width) + 0.5) * in.sy;
        const float u =
            std::clamp(log_density(in.object, f) - log_density(in.ground, f), -8.f, 8.f);
        unary[k] = u + 0.25f * std::clamp(in.prior.sample(px, py), -4.f, 4.f);
      }
    });
    auto colour_of = [&](size_t ci, float* f) {
      if (node[ci] >= 0)
        std::copy_n(&feat[static_cast<size_t>(node[ci]) * d], d, f);
      else
        feature(ci, f);
    };
    auto diff2 = [&](const float* a, const float* b) {
      float s = 0;
      for (int k = 0; k < d; ++k) s += (a[k] - b[k]) * (a[k] - b[k]);
      return s;
    };
    double sum = 0;
    int64_t pairs = 0;
    for (size_t k = 0; k < count; ++k) {
      const size_t ci = free_px[k];
      const int32_t x = static_cast<int32_t>(ci % c.width);
      float a[kMaxFeatures], b[kMaxFeatures];
      colour_of(ci, a);
      if (x + 1 < c.width && node[ci + 1] >= 0) colour_of(ci + 1, b), sum += diff2(a, b), ++pairs;
    }
    const float beta = static_cast<float>(
        (0.5 + 1.5 * in.params.edge_pull) /
        (2.0 * std::max(sum / static_cast<double>(std::max<int64_t>(pairs, 1)), 1e-6)));
    const float gamma = cut_smoothness(in.params);
    MaxFlow flow(static_cast<int>(count), 4 * static_cast<int64_t>(count));
    std::vector<float> src(count, 0.f), snk(count, 0.f);
    for (size_t k = 0; k < count; ++k) (unary[k] > 0 ? src : snk)[k] += std::fabs(unary[k]);
    constexpr int kDx[8] = {1, -1, 0, 1, -1, 0, 1, -1}, kDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    const float inv_sqrt2 = 1.f / std::sqrt(2.f);
    // Neighbour weights (0 where the neighbour is outside the crop or is a
    // free pixel met from its own side) for a block of free pixels at a time,
    // worked out on threads and joined into the graph in order.
    constexpr size_t kBlock = 8192;
    std::vector<float> weight(std::min(count, kBlock) * 8);
    for (size_t first = 0; first < count; first += kBlock) {
      const size_t last = std::min(count, first + kBlock);
      parallel_bands(in.threads, static_cast<int>((last - first + 63) / 64), [&](int b, int e) {
        for (size_t k = first + static_cast<size_t>(b) * 64;
             k < std::min(last, first + static_cast<size_t>(e) * 64); ++k) {
          const size_t ci = free_px[k];
          const int32_t x = static_cast<int32_t>(ci % c.width),
                        y = static_cast<int32_t>(ci / c.width);
          float a[kMaxFeatures], nb[kMaxFeatures];
          colour_of(ci, a);
          for (int q = 0; q < 8; ++q) {
            float& wt = weight[(k - first) * 8 + q];
            wt = 0.f;
            const int32_t nx = x + kDx[q], ny = y + kDy[q];
            if (nx < 0 || ny < 0 || nx >= c.width || ny >= c.height) continue;
            const size_t cj = static_cast<size_t>(ny) * c.width + nx;
            if (node[cj] >= 0 && q >= 4) continue;  // each free pair once, from its first half
            colour_of(cj, nb);
            wt = gamma * std::exp(-beta * diff2(a, nb)) * (kDx[q] && kDy[q] ? inv_sqrt2 : 1.f);
          }
        }
      });
      for (size_t k = first; k < last; ++k) {
        const size_t ci = free_px[k];
        const int32_t x = static_cast<int32_t>(ci % c.width),
                      y = static_cast<int32_t>(ci / c.width);
        for (int q = 0; q < 8; ++q) {
          const int32_t nx = x + kDx[q], ny = y + kDy[q];
          if (nx < 0 || ny < 0 || nx >= c.width || ny >= c.height) continue;
          const size_t cj = static_cast<size_t>(ny) * c.width + nx;
          const bool other_free = node[cj] >= 0;
          if (other_free && q >= 4) continue;
          const float wt = weight[(k - first) * 8 + q];
          if (other_free)
            flow.add_edge(static_cast<int>(k), node[cj], wt, wt);
          else
            (state[cj] == 1 ? src : snk)[k] += wt;
        }
      }
    }
    for (size_t k = 0; k < count; ++k) flow.add_terminal(static_cast<int>(k), src[k], snk[k]);
    flow.solve();
    for (size_t k = 0; k < count; ++k) state[free_px[k]] = flow.source_side(static_cast<int>(k));
  }
  for (int32_t y = 0; y < c.height; ++y)
    for (int32_t x = 0; x < c.width; ++x)
      out.values[static_cast<size_t>(c.y + y) * W + c.x + x] =
          state[static_cast<size_t>(y) * c.width + x] ? 255 : 0;
  return out;
}

}  // namespace vilo::object

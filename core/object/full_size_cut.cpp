#include "core/object/full_size_cut.h"

#include <algorithm>
#include <cmath>

#include "core/object/cancel_watch.h"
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
  // The pass works through every pixel of the crop, most of a large layer:
  // it looks for a cancel every kPixelsPerLook pixels of each of its loops,
  // and a cancel leaves it with nothing made.
  CancelWatch watch(in.watch);
  const int32_t rows = rows_per_look(c.width);
  auto look = [&](int32_t y, int32_t first) { return (y - first) % rows == 0 && watch.stopped(); };
  Plane level(ww, wh);
  for (size_t i = 0; i < level.v.size(); ++i) level.v[i] = in.labels[i] ? 1.f : 0.f;
  // Blurred, the level is strictly between 0.01 and 0.99 within about three
  // working pixels of the outline: the band decided again (narrower bands
  // cannot move the edge far enough on coarse copies).
  level = blur(level, 1.5f, in.threads);

  // Whether a drawn pixel's centre lies within exact_reach of drawable
  // pixel (px, py)'s; the nearest rows first, as most that ask have one near.
  const int32_t r = static_cast<int32_t>(std::floor(in.exact_reach));
  const double r2 = static_cast<double>(in.exact_reach) * in.exact_reach;
  auto drawn_within = [&](int32_t px, int32_t py) {
    for (int32_t dy = 0; dy <= r; ++dy)
      for (int32_t y = py - dy; y <= py + dy; y += std::max(1, 2 * dy)) {
        if (y < 0 || y >= H) continue;
        const int32_t dx = static_cast<int32_t>(std::floor(std::sqrt(r2 - double(dy) * dy)));
        const uint8_t* row = &in.drawn->values[static_cast<size_t>(y) * W];
        for (int32_t x = std::max(0, px - dx); x <= std::min(W - 1, px + dx); ++x)
          if (row[x] >= 128) return true;
      }
    return false;
  };

  // 0 fixed background, 1 fixed object, 2 free.
  const size_t cn = static_cast<size_t>(c.width) * c.height;
  std::vector<uint8_t> state(cn);
  // The working copy's side, which a free pixel keeps when it lies just
  // outside a tile's graph.
  std::vector<uint8_t> fixed_side(cn);
  parallel_bands(in.threads, c.height, [&](int b, int e) {
    for (int32_t y = b; y < e && !look(y, b); ++y)
      for (int32_t x = 0; x < c.width; ++x) {
        const size_t i = static_cast<size_t>(y) * c.width + x;
        const float v = level.sample((x + 0.5) * in.sx, (y + 0.5) * in.sy);
        const bool doubtful =
            in.doubt && in.doubt->sample((x + 0.5) * in.sx, (y + 0.5) * in.sy) > 0.f;
        const bool in_drawn =
            in.drawn && in.drawn->values[static_cast<size_t>(c.y + y) * W + c.x + x] >= 128;
        uint8_t side = v >= 0.5f;
        if (!in.decide_again && in.drawn) side = in_drawn;
        uint8_t s = in.decide_again && (doubtful || (v > 0.01f && v < 0.99f)) ? 2 : side;
        bool may_be_object =
            !in.start_distance || in_drawn ||
            (in.params.reach > 0.f &&
             in.start_distance->sample((x + 0.5) * in.sx, (y + 0.5) * in.sy) <= in.reach);
        if (may_be_object && !in_drawn && in.exact_reach > 0.f && in.start_distance && in.drawn)
          may_be_object = drawn_within(c.x + x, c.y + y);
        if (!may_be_object) s = side = 0;
        if (in.hints) {
          const Hint h = (*in.hints)[static_cast<size_t>(c.y + y) * W + c.x + x];
          if (h == Hint::object) s = side = 1;
          if (h == Hint::background) s = side = 0;
        }
        state[i] = s;
        fixed_side[i] = side;
      }
  });
  if (watch.stopped()) return {};
  // Free pixels are numbered in raster order: counted per row, the rows'
  // first numbers added up, then filled in on threads.
  std::vector<size_t> row_first(static_cast<size_t>(c.height) + 1, 0);
  parallel_bands(in.threads, c.height, [&](int b, int e) {
    for (int32_t y = b; y < e && !look(y, b); ++y)
      row_first[y + 1] = static_cast<size_t>(
          std::count(&state[static_cast<size_t>(y) * c.width],
                     &state[static_cast<size_t>(y) * c.width] + c.width, uint8_t{2}));
  });
  if (watch.stopped()) return {};
  for (int32_t y = 0; y < c.height; ++y) row_first[y + 1] += row_first[y];
  std::vector<int32_t> node(cn, -1);
  std::vector<size_t> free_px(row_first.back());
  parallel_bands(in.threads, c.height, [&](int b, int e) {
    for (int32_t y = b; y < e && !look(y, b); ++y) {
      size_t k = row_first[y];
      for (size_t i = static_cast<size_t>(y) * c.width; i < static_cast<size_t>(y + 1) * c.width;
           ++i)
        if (state[i] == 2) node[i] = static_cast<int32_t>(k), free_px[k++] = i;
    }
  });
  if (watch.stopped()) return {};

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
    if (im.has_alpha && k < d) out[k] = alpha_of(px, ch) * in.gain[k];
  };
  const size_t count = free_px.size();
  ByteMask out{W, H, std::vector<uint8_t>(static_cast<size_t>(W) * H, 0)};
  if (count > 0) {
    constexpr size_t kChunk = 4096;
    const int chunks = static_cast<int>((count + kChunk - 1) / kChunk);
    std::vector<float> feat(count * d), unary(count);
    constexpr int kChunksPerLook = static_cast<int>(kPixelsPerLook / kChunk);
    parallel_chunks(in.threads, chunks, [&](int chunk) {
      if (chunk % kChunksPerLook == 0 && watch.stopped()) return;
      const size_t first = static_cast<size_t>(chunk) * kChunk;
      for (size_t k = first; k < std::min(count, first + kChunk); ++k) {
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
    // Mean colour step between free horizontal neighbours, summed per fixed
    // chunk and the chunks added in order, so the total is the same for
    // every thread count.
    std::vector<double> chunk_sum(chunks, 0.0);
    std::vector<int64_t> chunk_pairs(chunks, 0);
    parallel_chunks(in.threads, chunks, [&](int chunk) {
      const size_t first = static_cast<size_t>(chunk) * kChunk;
      for (size_t k = first; k < std::min(count, first + kChunk); ++k) {
        const size_t ci = free_px[k];
        const int32_t x = static_cast<int32_t>(ci % c.width);
        if (x + 1 < c.width && node[ci + 1] >= 0) {
          chunk_sum[chunk] += diff2(&feat[k * d], &feat[static_cast<size_t>(node[ci + 1]) * d]);
          ++chunk_pairs[chunk];
        }
      }
    });
    if (watch.stopped()) return {};
    double sum = 0;
    int64_t pairs = 0;
    for (int k = 0; k < chunks; ++k) sum += chunk_sum[k], pairs += chunk_pairs[k];
    const float beta = static_cast<float>(
        (0.5 + 1.5 * in.params.edge_pull) /
        (2.0 * std::max(sum / static_cast<double>(std::max<int64_t>(pairs, 1)), 1e-6)));
    const float gamma = cut_smoothness(in.params);
    constexpr int kDx[8] = {1, -1, 0, 1, -1, 0, 1, -1}, kDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    const float inv_sqrt2 = 1.f / std::sqrt(2.f);
    auto weight = [&](const float* a, size_t cj, int q) {
      float nb[kMaxFeatures];
      colour_of(cj, nb);
      return gamma * std::exp(-beta * diff2(a, nb)) * (kDx[q] && kDy[q] ? inv_sqrt2 : 1.f);
    };

    // The band is cut tile by tile: each tile's free pixels, widened by a
    // margin, make one small graph whose outside neighbours keep the working
    // copy's side; only the tile's inner pixels take the answer. The grid is
    // fixed by the crop alone, so the result never depends on the thread
    // count. A wider margin lets an edge move further from where the working
    // copy put it before a tile's border holds it back; a larger tile costs
    // less overlap but gives fewer pieces to share out.
    constexpr int32_t kTile = 128, kMargin = 32;
    const int32_t tx = (c.width + kTile - 1) / kTile, ty = (c.height + kTile - 1) / kTile;
    std::vector<uint8_t> decided(state);
    // Free pixels inside each tile (its work: tiles without any are left as
    // they are, and the busiest go first so that no large one starts last)
    // and inside it widened by the margin (the nodes of its graph).
    std::vector<int64_t> busy(static_cast<size_t>(tx) * ty, 0), nodes(busy.size(), 0);
    parallel_chunks(in.threads, tx * ty, [&](int tile) {
      if (watch.stopped()) return;
      const int32_t ix0 = tile % tx * kTile, iy0 = tile / tx * kTile;
      const int32_t ix1 = std::min(c.width, ix0 + kTile), iy1 = std::min(c.height, iy0 + kTile);
      for (int32_t y = std::max(0, iy0 - kMargin); y < std::min(c.height, iy1 + kMargin); ++y)
        for (int32_t x = std::max(0, ix0 - kMargin); x < std::min(c.width, ix1 + kMargin); ++x) {
          if (state[static_cast<size_t>(y) * c.width + x] != 2) continue;
          ++nodes[tile];
          busy[tile] += x >= ix0 && x < ix1 && y >= iy0 && y < iy1;
        }
    });
    if (watch.stopped()) return {};
    std::vector<int> order;
    for (int t = 0; t < tx * ty; ++t)
      if (busy[t] > 0) order.push_back(t);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return busy[a] > busy[b]; });
    // Each tile in flight holds one graph. Every thread gets its graph and
    // lists sized for the largest tile once, here on the calling thread, so
    // that they take the memory the working copy has just given back, and
    // keeps them for all its tiles. As many threads run as such graphs fit in
    // kTileBytesPerPixel per crop pixel: on a small drawable a few, on a large
    // one all. The working copy's stages peak higher than that (their planes
    // are sized for the copy, not the drawable), so these graphs do not raise
    // the engine's peak; a host that holds buffers of its own beside the
    // engine's input sees its peak at a 1 MP drawable grow by up to 4 bytes a
    // pixel over a budget of 12, for a pass a sixth faster. The result does
    // not depend on how many share the tiles.
    constexpr double kTileBytesPerPixel = 16;
    constexpr int32_t kSpan = kTile + 2 * kMargin;
    const int64_t largest = *std::max_element(nodes.begin(), nodes.end());
    constexpr size_t kGraphBytesPerNode =
        MaxFlow::bytes_per_node(4) + sizeof(size_t) + 2 * sizeof(float);
    const double graph_bytes = static_cast<double>(largest) * kGraphBytesPerNode +
                               sizeof(int32_t) * static_cast<double>(kSpan) * kSpan;
    const int tile_threads = static_cast<int>(std::clamp<double>(
        kTileBytesPerPixel * static_cast<double>(cn) / graph_bytes, 1, std::max(1, in.threads)));
    // A cache line each: the flow's counters and queue ends change at every
    // step, and two threads writing one line slow each other down.
    struct alignas(64) TileScratch {
      std::vector<int32_t> local;  // tile pixel -> graph node, or -1
      std::vector<size_t> members;
      std::vector<float> src, snk;
      MaxFlow flow{0};
    };
    std::vector<TileScratch> scratch(std::min<size_t>(tile_threads, order.size()));
    for (TileScratch& sc : scratch) {
      sc.local.reserve(static_cast<size_t>(kSpan) * kSpan);
      sc.members.reserve(largest), sc.src.reserve(largest), sc.snk.reserve(largest);
      sc.flow = MaxFlow(static_cast<int>(largest), 4 * largest);
    }
    parallel_items(tile_threads, static_cast<int>(order.size()), [&](int item, int slot) {
      if (watch.stopped()) return;
      const int tile = order[item];
      TileScratch& sc = scratch[slot];
      const int32_t ix0 = tile % tx * kTile, iy0 = tile / tx * kTile;
      const int32_t ix1 = std::min(c.width, ix0 + kTile), iy1 = std::min(c.height, iy0 + kTile);
      const int32_t x0 = std::max(0, ix0 - kMargin), y0 = std::max(0, iy0 - kMargin);
      const int32_t x1 = std::min(c.width, ix1 + kMargin), y1 = std::min(c.height, iy1 + kMargin);
      const int32_t tw = x1 - x0;
      std::vector<int32_t>& local = sc.local;
      std::vector<size_t>& members = sc.members;
      local.assign(static_cast<size_t>(tw) * (y1 - y0), -1);
      members.clear();
      for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
          const size_t ci = static_cast<size_t>(y) * c.width + x;
          if (state[ci] != 2) continue;
          local[static_cast<size_t>(y - y0) * tw + (x - x0)] = static_cast<int32_t>(members.size());
          members.push_back(ci);
        }
      const int n = static_cast<int>(members.size());
      MaxFlow& flow = sc.flow;
      flow.reset(n);
      std::vector<float>& src = sc.src;
      std::vector<float>& snk = sc.snk;
      src.assign(n, 0.f), snk.assign(n, 0.f);
      for (int k = 0; k < n; ++k) {
        const float u = unary[static_cast<size_t>(node[members[k]])];
        (u > 0 ? src : snk)[k] += std::fabs(u);
      }
      for (int k = 0; k < n; ++k) {
        const size_t ci = members[k];
        const int32_t x = static_cast<int32_t>(ci % c.width),
                      y = static_cast<int32_t>(ci / c.width);
        const float* a = &feat[static_cast<size_t>(node[ci]) * d];
        for (int q = 0; q < 8; ++q) {
          const int32_t nx = x + kDx[q], ny = y + kDy[q];
          if (nx < 0 || ny < 0 || nx >= c.width || ny >= c.height) continue;
          const size_t cj = static_cast<size_t>(ny) * c.width + nx;
          const bool inside = nx >= x0 && nx < x1 && ny >= y0 && ny < y1;
          const int32_t other = inside ? local[static_cast<size_t>(ny - y0) * tw + (nx - x0)] : -1;
          if (other >= 0 && q >= 4) continue;  // each free pair once, from its first half
          const float wt = weight(a, cj, q);
          if (other >= 0)
            flow.add_edge(k, other, wt, wt);
          else
            (fixed_side[cj] ? src : snk)[k] += wt;
        }
      }
      for (int k = 0; k < n; ++k) flow.add_terminal(k, src[k], snk[k]);
      flow.solve();
      for (int k = 0; k < n; ++k) {
        const size_t ci = members[k];
        const int32_t x = static_cast<int32_t>(ci % c.width),
                      y = static_cast<int32_t>(ci / c.width);
        if (x >= ix0 && x < ix1 && y >= iy0 && y < iy1) decided[ci] = flow.source_side(k);
      }
    });
    if (watch.stopped()) return {};
    state.swap(decided);
  }
  parallel_bands(in.threads, c.height, [&](int b, int e) {
    for (int32_t y = b; y < e && !look(y, b); ++y)
      for (int32_t x = 0; x < c.width; ++x)
        out.values[static_cast<size_t>(c.y + y) * W + c.x + x] =
            state[static_cast<size_t>(y) * c.width + x] ? 255 : 0;
  });
  if (watch.stopped()) return {};
  return out;
}

}  // namespace vilo::object

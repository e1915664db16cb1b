#include "core/object/pairwise_cut.h"

#include <algorithm>
#include <cmath>

#include "core/object/parallel.h"

namespace vilo::object {
namespace {

// Nodes per band of whole rows that the flow first solves on its own, side by
// side (fixed, so the cut does not follow the thread count). The working
// copy's usual 100k pixels make about 25 bands of 10 to 15 rows, taken by
// the threads as they come free, so the bands an outline crosses, which
// carry most of the flow, do not hold the others up; most paths are short
// and stay inside a band.
constexpr int32_t kStripNodes = 4096;

// Forward half of the 8-neighbourhood: each pair once.
constexpr int kDx[4] = {1, -1, 0, 1}, kDy[4] = {0, 1, 1, 1};

// fn(i, j, k) for every pixel i of rows [y0, y1) and its neighbour j in
// direction k of the forward half, in pixel order.
template <class Fn>
void for_each_pair(int32_t w, int32_t h, int32_t y0, int32_t y1, Fn&& fn) {
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = 0; x < w; ++x)
      for (int k = 0; k < 4; ++k) {
        const int32_t nx = x + kDx[k], ny = y + kDy[k];
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        fn(static_cast<size_t>(y) * w + x, static_cast<size_t>(ny) * w + nx, k);
      }
}

}  // namespace

float cut_smoothness(const ObjectParams& p) { return 2.5f + 17.5f * p.smoothness; }

PairwiseCut::PairwiseCut(const CutInput& in, const Features& colour,
                         const std::vector<uint8_t>& held)
    : in_(in), colour_(colour), held_(held), flow_(0) {
  const int32_t w = in.width, h = in.height;
  const size_t n = static_cast<size_t>(w) * h;
  node_.assign(n, -1);
  int32_t count = 0;
  for (int32_t y = 0; y < h; ++y) {
    if (count >= (strips_.empty() ? 0 : strips_.back() + kStripNodes)) strips_.push_back(count);
    for (size_t i = static_cast<size_t>(y) * w; i < static_cast<size_t>(y + 1) * w; ++i)
      if (held[i] == 0) node_[i] = count++;
  }
  flow_ = MaxFlow(count, 4 * static_cast<int64_t>(count));
  int edges = 0;
  row_edge_.assign(h, 0);
  for (int32_t y = 0; y < h; ++y) {
    row_edge_[y] = edges;
    for_each_pair(w, h, y, y + 1, [&](size_t i, size_t j, int) {
      if (node_[i] >= 0 && node_[j] >= 0) flow_.add_edge(node_[i], node_[j], 0.f, 0.f), ++edges;
    });
  }
  term_.assign(count, 0.f);
  // Eight neighbours at most gamma each: a sink capacity above that and the
  // largest unary holds a node outside whatever its neighbours do.
  hold_ = 8.f * cut_smoothness(in.params) + 2.f * kMaxUnary;
}

std::vector<uint8_t> PairwiseCut::cut(const Plane& unary, const std::vector<uint8_t>& outside,
                                      ObjectObserver& watch) {
  const int32_t w = in_.width, h = in_.height;
  const size_t n = static_cast<size_t>(w) * h;
  std::vector<uint8_t> out(n, 0);
  for (size_t i = 0; i < n; ++i) out[i] = held_[i] == 1;
  const int32_t count = static_cast<int32_t>(term_.size());
  if (count == 0) return out;
  auto free_now = [&](size_t i) { return node_[i] >= 0 && !outside[i]; };

  const int cc = colour_.colour_count;
  auto diff2 = [&](size_t a, size_t b) {
    float s = 0;
    for (int k = 0; k < cc; ++k) {
      const float d = colour_.planes[k].v[a] - colour_.planes[k].v[b];
      s += d * d;
    }
    return s;
  };
  // This round's contrast scale, from the mean squared difference between
  // the pixels it decides and their next neighbours, summed per row and then
  // over rows in order (the same for any thread count).
  std::vector<double> row_sum(h, 0.0);
  std::vector<int64_t> row_pairs(h, 0);
  parallel_bands(in_.threads, h, [&](int b, int e) {
    for (int32_t y = b; y < e; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x;
        if (!free_now(i)) continue;
        if (x + 1 < w) row_sum[y] += diff2(i, i + 1), ++row_pairs[y];
        if (y + 1 < h) row_sum[y] += diff2(i, i + w), ++row_pairs[y];
      }
  });
  double sum = 0;
  int64_t pairs = 0;
  for (int32_t y = 0; y < h; ++y) sum += row_sum[y], pairs += row_pairs[y];
  const float beta = static_cast<float>(
      (0.5 + 1.5 * in_.params.edge_pull) /
      (2.0 * std::max(sum / static_cast<double>(std::max<int64_t>(pairs, 1)), 1e-6)));
  const float gamma = cut_smoothness(in_.params);

  // The pairs' weights, rows side by side. An edge of the graph takes its
  // weight at once, and the slot keeps the flow the edge can no longer carry
  // (it goes back to the ends' terminals below); a pair with a held end
  // keeps its weight, the pull on the other end.
  const float inv_sqrt2 = 1.f / std::sqrt(2.f);
  std::vector<float> weight(n * 4, 0.f);
  parallel_bands(in_.threads, h, [&](int b, int e) {
    int edge = row_edge_[b];
    for_each_pair(w, h, b, e, [&](size_t i, size_t j, int k) {
      const float wt = free_now(i) || free_now(j) ? gamma * std::exp(-beta * diff2(i, j)) *
                                                        (kDx[k] && kDy[k] ? inv_sqrt2 : 1.f)
                                                  : 0.f;
      weight[i * 4 + k] = node_[i] >= 0 && node_[j] >= 0 ? flow_.set_edge(edge++, wt) : wt;
    });
  });
  // Then each node on its own: the flow handed back by its edges and the
  // pull of its held neighbours (object minus background), both in the order
  // of the pairs (pixel by pixel, each pixel's four forward pairs in turn),
  // then its unary or its hold outside, so every sum is the same for any
  // thread count.
  std::vector<float> term(count, 0.f);
  parallel_bands(in_.threads, h, [&](int b, int e) {
    for (int32_t y = b; y < e; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x;
        const int32_t node = node_[i];
        if (node < 0) continue;
        float t = 0;
        // The pair of pixel (px, py) and its neighbour in direction k, one
        // end of which is this node.
        auto pair = [&](int32_t px, int32_t py, int k) {
          const int32_t qx = px + kDx[k], qy = py + kDy[k];
          if (px < 0 || py < 0 || px >= w || qx < 0 || qx >= w || qy >= h) return;
          const size_t p = static_cast<size_t>(py) * w + px;
          const size_t other = p == i ? static_cast<size_t>(qy) * w + qx : p;
          const float v = weight[p * 4 + k];
          if (node_[other] >= 0)
            flow_.change_terminal(node, p == i ? v : -v);
          else
            t += held_[other] == 1 ? v : -v;
        };
        // The pairs that end here, then the four that start here.
        pair(x - 1, y - 1, 3);
        pair(x, y - 1, 2);
        pair(x + 1, y - 1, 1);
        pair(x - 1, y, 0);
        for (int k = 0; k < 4; ++k) pair(x, y, k);
        t += outside[i] ? -hold_ : std::clamp(unary.v[i], -kMaxUnary, kMaxUnary);
        term[node] = t;
        flow_.change_terminal(node, t - term_[node]);
      }
  });
  term_.swap(term);
  // A round on a part's own crop is a working copy's size at full size, on
  // one thread: its flow alone can take half a second.
  CancelWatch cancel(&watch);
  flow_.solve_in_ranges(strips_, in_.threads, &cancel);
  if (cancel.stopped()) return {};
  for (size_t i = 0; i < n; ++i)
    if (node_[i] >= 0) out[i] = flow_.source_side(node_[i]);
  return out;
}

}  // namespace vilo::object

// The max-flow found band by band against the plain one: a grid graph of up
// to 24 x 24 nodes with 8-neighbour edges, integer capacities (so the
// arithmetic is exact and every maximum flow leaves the source reaching the
// same nodes), bands of any rows (one row each up to one band), 1 to 4
// threads of the engine's pool, and up to five rounds that change terms and edges, lowering edges
// below the flow they carry as well as raising them. Both graphs must cut
// alike after every round.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/object/max_flow.h"
#include "core/object/parallel.h"
#include "tests/fuzz/fuzz_input.h"

using vilo::object::MaxFlow;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const int w = in.ConsumeIntegralInRange<int>(1, 24);
  const int h = in.ConsumeIntegralInRange<int>(1, 24);
  const int band_rows = in.ConsumeIntegralInRange<int>(1, h);
  const int threads = in.ConsumeIntegralInRange<int>(1, 4);
  const int n = w * h;
  const vilo::object::PoolScope pool(threads);  // the engine's own workers
  std::vector<std::pair<int, int>> edges;
  constexpr int kDx[4] = {1, -1, 0, 1}, kDy[4] = {0, 1, 1, 1};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 4; ++k) {
        const int nx = x + kDx[k], ny = y + kDy[k];
        if (nx >= 0 && nx < w && ny < h) edges.push_back({y * w + x, ny * w + nx});
      }
  std::vector<int> bands;
  for (int y = 0; y < h; y += band_rows) bands.push_back(y * w);
  MaxFlow plain(n, static_cast<int64_t>(edges.size())),
      banded(n, static_cast<int64_t>(edges.size()));
  std::vector<float> term(n);
  for (int i = 0; i < n; ++i) {
    term[i] = static_cast<float>(in.ConsumeIntegralInRange<int>(-6, 6));
    for (MaxFlow* f : {&plain, &banded})
      f->add_terminal(i, std::max(term[i], 0.f), std::max(-term[i], 0.f));
  }
  for (const auto& e : edges) {
    const float cap = static_cast<float>(in.ConsumeIntegralInRange<int>(0, 4));
    for (MaxFlow* f : {&plain, &banded}) f->add_edge(e.first, e.second, cap, cap);
  }
  const int rounds = in.ConsumeIntegralInRange<int>(1, 5);
  for (int round = 0; round < rounds; ++round) {
    if (round > 0) {
      const int changes = in.ConsumeIntegralInRange<int>(0, n);
      for (int c = 0; c < changes && in.remaining_bytes() > 0; ++c) {
        if (in.ConsumeBool()) {
          const int i = in.ConsumeIntegralInRange<int>(0, n - 1);
          const float t = static_cast<float>(in.ConsumeIntegralInRange<int>(-6, 6));
          for (MaxFlow* f : {&plain, &banded}) f->change_terminal(i, t - term[i]);
          term[i] = t;
        } else if (!edges.empty()) {
          const int e = in.ConsumeIntegralInRange<int>(0, static_cast<int>(edges.size()) - 1);
          const float cap = static_cast<float>(in.ConsumeIntegralInRange<int>(0, 4));
          for (MaxFlow* f : {&plain, &banded}) f->change_edge(e, cap);
        }
      }
    }
    plain.solve();
    banded.solve_in_ranges(bands, threads);
    for (int i = 0; i < n; ++i) FUZZ_CHECK(plain.source_side(i) == banded.source_side(i));
  }
  return 0;
}

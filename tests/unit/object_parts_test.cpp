// The engine's parts: max-flow cuts, mixtures, distances, clean-up, scaling,
// contour smoothing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "core/object/contour_motion.h"
#include "core/object/gmm.h"
#include "core/object/lazy_field.h"
#include "core/object/max_flow.h"
#include "core/object/parallel.h"
#include "core/object/plane.h"
#include "core/object/regions.h"
#include "core/object/scale.h"

namespace {

using namespace vilo::object;

TEST(MaxFlow, FindsTheMinimumCutOfSmallGraphs) {
  // Classic 4-node graph: s->0 (3), s->1 (2), 0->1 (1), 0->2 (3), 1->3 (2),
  // 2->t (2), 3->t (3), 2->3 (1 both ways). Max flow 5.
  MaxFlow f(4);
  f.add_terminal(0, 3, 0);
  f.add_terminal(1, 2, 0);
  f.add_terminal(2, 0, 2);
  f.add_terminal(3, 0, 3);
  f.add_edge(0, 1, 1, 0);
  f.add_edge(0, 2, 3, 0);
  f.add_edge(1, 3, 2, 0);
  f.add_edge(2, 3, 1, 1);
  EXPECT_DOUBLE_EQ(f.solve(), 5.0);
}

TEST(MaxFlow, AgreesWithBruteForceOnRandomGrids) {
  uint32_t r = 7;
  auto rnd = [&] {
    r = r * 1664525u + 1013904223u;
    return static_cast<float>(r >> 20) / 4096.f;
  };
  for (int trial = 0; trial < 30; ++trial) {
    SCOPED_TRACE(trial);
    const int w = 4, h = 3, n = w * h;
    std::vector<float> s(n), t(n), right(n), down(n);
    for (int i = 0; i < n; ++i)
      s[i] = rnd() * 3, t[i] = rnd() * 3, right[i] = rnd(), down[i] = rnd();
    auto build = [&](MaxFlow& f) {
      for (int i = 0; i < n; ++i) f.add_terminal(i, s[i], t[i]);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          if (x + 1 < w) f.add_edge(y * w + x, y * w + x + 1, right[y * w + x], right[y * w + x]);
          if (y + 1 < h) f.add_edge(y * w + x, (y + 1) * w + x, down[y * w + x], down[y * w + x]);
        }
    };
    MaxFlow f(n), by_rows(n);
    build(f);
    build(by_rows);
    const double flow = f.solve();
    const double flow_by_rows = by_rows.solve_in_ranges({0, w, 2 * w}, 3);  // each row first
    auto cost = [&](uint32_t src) {  // bit set: on the source side
      double c = 0;
      for (int i = 0; i < n; ++i) c += (src >> i & 1) ? t[i] : s[i];
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const int i = y * w + x;
          if (x + 1 < w && ((src >> i) & 1) != ((src >> (i + 1)) & 1)) c += right[i];
          if (y + 1 < h && ((src >> i) & 1) != ((src >> (i + w)) & 1)) c += down[i];
        }
      return c;
    };
    double best = 1e30;
    for (uint32_t m = 0; m < (1u << n); ++m) best = std::min(best, cost(m));
    EXPECT_NEAR(flow, best, 1e-4);
    EXPECT_NEAR(flow_by_rows, best, 1e-4);
    for (const MaxFlow* g : {&f, &by_rows}) {
      uint32_t cut = 0;
      for (int i = 0; i < n; ++i) cut |= static_cast<uint32_t>(g->source_side(i)) << i;
      EXPECT_NEAR(cost(cut), best, 1e-4);
    }
  }
}

TEST(MaxFlow, CutsAfterChangesAndResetsAsAFreshGraphDoes) {
  // Integer capacities keep the arithmetic exact, and then the cut (the
  // pixels the source still reaches) is the same for every maximum flow: a
  // graph changed round after round, and one reset and rebuilt, must give
  // exactly the cut of a graph built afresh. Edges are lowered below the
  // flow they carry as well as raised; with few changes a round, most of the
  // search trees outlive it, with many most are rebuilt. A fourth graph,
  // changed alike, is solved band by band of rows first.
  struct Case {
    int line, width, height;
    uint32_t seed;
    int one_in;     // a node's term and an edge change with odds 1 in one_in
    int band_rows;  // rows per band for the banded solve
  };
  const Case cases[] = {
      {__LINE__, 6, 5, 11, 2, 1},
      {__LINE__, 6, 5, 5, 3, 2},
      {__LINE__, 16, 12, 7, 8, 4},
      {__LINE__, 16, 12, 9, 40, 5},
      {__LINE__, 1, 30, 3, 4, 7},
      {__LINE__, 64, 48, 13, 3, 8},  // bands long enough to run their clocks past the graph's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    uint32_t r = c.seed;
    auto pick = [&](int most) {
      r = r * 1664525u + 1013904223u;
      return static_cast<float>((r >> 16) % (most + 1));
    };
    const int w = c.width, h = c.height, n = w * h;
    std::vector<std::pair<int, int>> edges;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (x + 1 < w) edges.push_back({y * w + x, y * w + x + 1});
        if (y + 1 < h) edges.push_back({y * w + x, (y + 1) * w + x});
      }
    std::vector<float> term(n), cap(edges.size());
    std::vector<int> bands;
    for (int y = 0; y < h; y += c.band_rows) bands.push_back(y * w);
    auto build = [&](MaxFlow& f, bool by_bands) {
      for (int i = 0; i < n; ++i)
        f.add_terminal(i, std::max(term[i], 0.f), std::max(-term[i], 0.f));
      for (size_t e = 0; e < edges.size(); ++e)
        f.add_edge(edges[e].first, edges[e].second, cap[e], cap[e]);
      if (by_bands)
        f.solve_in_ranges(bands, 3);
      else
        f.solve();
    };
    for (int i = 0; i < n; ++i) term[i] = pick(12) - 6;
    for (float& e : cap) e = pick(4);
    MaxFlow changed(n), reused(n), banded(n);
    build(changed, false);
    build(banded, true);
    for (int round = 0; round < 12; ++round) {
      SCOPED_TRACE(round);
      for (int i = 0; i < n; ++i)
        if (pick(c.one_in - 1) == 0) {
          const float t = pick(12) - 6;
          changed.change_terminal(i, t - term[i]);
          banded.change_terminal(i, t - term[i]);
          term[i] = t;
        }
      for (size_t e = 0; e < cap.size(); ++e)
        if (pick(c.one_in - 1) == 0) {
          cap[e] = pick(4);
          changed.change_edge(static_cast<int>(e), cap[e]);
          banded.change_edge(static_cast<int>(e), cap[e]);
        }
      changed.solve();
      banded.solve_in_ranges(bands, 3);
      reused.reset(n);
      build(reused, false);
      MaxFlow fresh(n);
      build(fresh, false);
      for (int i = 0; i < n; ++i) {
        EXPECT_EQ(changed.source_side(i), fresh.source_side(i)) << "node " << i;
        EXPECT_EQ(reused.source_side(i), fresh.source_side(i)) << "node " << i;
        EXPECT_EQ(banded.source_side(i), fresh.source_side(i)) << "node " << i;
      }
    }
  }
}

TEST(Gmm, SeparatesTwoClustersAndRepeatsExactly) {
  std::vector<float> samples;
  uint32_t r = 3;
  auto noise = [&] {
    r = r * 1664525u + 1013904223u;
    return static_cast<float>(r >> 8) / 16777216.f - 0.5f;
  };
  for (int i = 0; i < 400; ++i) {
    const float c = i % 2 ? 4.f : -4.f;
    samples.push_back(c + noise());
    samples.push_back(-c + noise());
  }
  GmmSettings gs;
  gs.components = 2;
  const Gmm a = fit_gmm(samples, 2, gs, nullptr);
  const Gmm b = fit_gmm(samples, 2, gs, nullptr);
  ASSERT_EQ(a.parts.size(), 2u);
  const float on[2] = {4.f, -4.f}, off[2] = {4.f, 4.f};
  EXPECT_GT(log_density(a, on), log_density(a, off) + 20.f);
  EXPECT_EQ(log_density(a, on), log_density(b, on));
  EXPECT_TRUE(fit_gmm({}, 2, gs, nullptr).empty());
  // Fewer samples than parts, all equal: still a finite model.
  const Gmm one = fit_gmm({1.f, 1.f}, 2, gs, nullptr);
  EXPECT_TRUE(std::isfinite(log_density(one, on)));
}

TEST(DistanceTo, IsEuclidean) {
  std::vector<uint8_t> m(15 * 11, 0);
  m[5 * 15 + 7] = 1;
  const Plane d = distance_to(m, 15, 11, 1, 3);
  EXPECT_FLOAT_EQ(d.at(7, 5), 0.f);
  EXPECT_FLOAT_EQ(d.at(10, 9), 5.f);
  EXPECT_FLOAT_EQ(d.at(0, 5), 7.f);
}

TEST(DistanceTo, MatchesBruteForceOnRandomMasks) {
  // Wider than one thread's band of columns; from no wanted pixel at all
  // (every distance large) to dense.
  const int w = 150, h = 37;
  uint32_t r = 5;
  for (int percent : {0, 1, 5, 40}) {
    SCOPED_TRACE(percent);
    std::vector<uint8_t> m(w * h, 0);
    for (uint8_t& v : m) {
      r = r * 1664525u + 1013904223u;
      v = static_cast<int>((r >> 16) % 100) < percent;
    }
    const Plane d = distance_to(m, w, h, 1, 3);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int64_t best = -1;
        for (int q = 0; q < w * h; ++q)
          if (m[q]) {
            const int64_t dx = q % w - x, dy = q / w - y;
            if (best < 0 || dx * dx + dy * dy < best) best = dx * dx + dy * dy;
          }
        if (best < 0)
          ASSERT_GE(d.at(x, y), 1e5f) << x << "," << y;
        else
          ASSERT_EQ(d.at(x, y), static_cast<float>(std::sqrt(static_cast<double>(best))))
              << x << "," << y;
      }
  }
}

TEST(CleanMask, DropsSpecksAndFillsPinHolesOnly) {
  const int w = 30, h = 20;
  std::vector<uint8_t> m(w * h, 0);
  for (int y = 2; y < 18; ++y)
    for (int x = 2; x < 20; ++x) m[y * w + x] = 1;
  m[5 * w + 5] = 0;  // pin-hole
  for (int y = 8; y < 14; ++y)
    for (int x = 8; x < 14; ++x) m[y * w + x] = 0;  // a real hole of 36
  m[3 * w + 25] = 1;                                // speck
  const int64_t area = clean_mask(m, w, h, 4, 10);
  EXPECT_EQ(m[5 * w + 5], 1);
  EXPECT_EQ(m[10 * w + 10], 0);
  EXPECT_EQ(m[3 * w + 25], 0);
  EXPECT_EQ(area, 16 * 18 - 36);
}

// Pixel-by-pixel flood fill: what clean_mask must agree with.
std::vector<uint8_t> clean_by_flood(std::vector<uint8_t> m, int w, int h, int64_t min_part,
                                    int64_t max_hole) {
  auto parts = [&](uint8_t value, bool diagonal, auto&& on_part) {
    std::vector<uint8_t> seen(m.size(), 0);
    for (int s = 0; s < w * h; ++s) {
      if (m[s] != value || seen[s]) continue;
      std::vector<int> part{s}, stack{s};
      seen[s] = 1;
      bool border = false;
      while (!stack.empty()) {
        const int p = stack.back();
        stack.pop_back();
        const int x = p % w, y = p / w;
        border |= x == 0 || y == 0 || x == w - 1 || y == h - 1;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            if ((!dx && !dy) || (!diagonal && dx && dy)) continue;
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const int q = ny * w + nx;
            if (m[q] == value && !seen[q]) seen[q] = 1, part.push_back(q), stack.push_back(q);
          }
      }
      on_part(part, border);
    }
  };
  std::vector<int> drop, fill;
  parts(1, true, [&](const std::vector<int>& p, bool) {
    if (static_cast<int64_t>(p.size()) < min_part) drop.insert(drop.end(), p.begin(), p.end());
  });
  for (int i : drop) m[i] = 0;
  parts(0, false, [&](const std::vector<int>& p, bool border) {
    if (!border && static_cast<int64_t>(p.size()) < max_hole)
      fill.insert(fill.end(), p.begin(), p.end());
  });
  for (int i : fill) m[i] = 1;
  return m;
}

TEST(CleanMask, AgreesWithFloodFillOnRandomMasks) {
  uint32_t r = 11;
  for (int trial = 0; trial < 60; ++trial) {
    SCOPED_TRACE(trial);
    const int w = 5 + trial % 23, h = 4 + trial % 17;
    std::vector<uint8_t> m(static_cast<size_t>(w) * h);
    const uint32_t density = 30 + (trial * 7) % 40;  // percent inside
    for (uint8_t& v : m) {
      r = r * 1664525u + 1013904223u;
      v = (r >> 8) % 100 < density;
    }
    const int64_t min_part = 1 + trial % 6, max_hole = 1 + trial % 9;
    const std::vector<uint8_t> want = clean_by_flood(m, w, h, min_part, max_hole);
    int64_t want_area = 0;
    for (uint8_t v : want) want_area += v;
    EXPECT_EQ(clean_mask(m, w, h, min_part, max_hole), want_area);
    EXPECT_EQ(m, want);
  }
}

TEST(LazyField, EqualsTheWholePlaneBlurWhereItWasPrepared) {
  const int w = 45, h = 37;  // not a multiple of the tile size
  Plane raw(w, h);
  uint32_t r = 5;
  for (float& v : raw.v) {
    r = r * 1664525u + 1013904223u;
    v = static_cast<float>(r >> 8) / 16777216.f * 16.f - 8.f;
  }
  const Plane whole = blur(raw, 1.5f, 1);
  // Points inside, on the edges and outside the plane (samples clamp there).
  const Ring ring{{{0.2, 0.3}, {44.9, 36.8}, {20.5, 18.5}, {-3, 10}, {50, -2}, {7.5, 30.1}}};
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    std::atomic<int> evaluated{0};
    LazyField lazy(w, h, 1.5f, threads, [&](size_t i) {
      ++evaluated;
      return raw.v[i];
    });
    lazy.prepare({ring});
    for (const Point& p : ring.points)
      EXPECT_EQ(lazy.field().sample(p.x, p.y), whole.sample(p.x, p.y)) << p.x << "," << p.y;
    EXPECT_LT(evaluated.load(), w * h);  // only around the points
  }
}

TEST(Parallel, SplitsCoverEveryItemOnceWithOrWithoutAPool) {
  auto cover = [](int threads, int count) {
    std::vector<std::atomic<int>> hits(count);
    parallel_bands(threads, count, [&](int b, int e) {
      for (int i = b; i < e; ++i) ++hits[i];
    });
    for (int i = 0; i < count; ++i)
      if (hits[i] != 1) return false;
    return true;
  };
  for (int threads : {1, 3, 8}) {
    SCOPED_TRACE(threads);
    EXPECT_TRUE(cover(threads, 1000));  // fresh threads
    const PoolScope scope(threads);
    ASSERT_NE(current_pool(), nullptr);
    for (int round = 0; round < 200; ++round) {  // back-to-back tasks on the same workers
      ASSERT_TRUE(cover(threads, 7 + round * 13 % 500)) << round;
      // Now and then a pause long enough for the workers to fall asleep:
      // the next task has to wake them.
      if (round % 50 == 49) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(cover(threads + 4, 1000));  // more than the pool: fresh threads again
  }
  {
    // A split inside a split: the caller's own share must not hand the pool
    // a second task while the first is running.
    const PoolScope scope(4);
    std::vector<std::atomic<int>> hits(100 * 10);
    parallel_bands(4, 100, [&](int b, int e) {
      for (int i = b; i < e; ++i)
        parallel_ranges(4, 10, 1, [&](int b2, int e2) {
          for (int j = b2; j < e2; ++j) ++hits[i * 10 + j];
        });
    });
    for (size_t i = 0; i < hits.size(); ++i) ASSERT_EQ(hits[i], 1) << i;
  }
  {
    // More threads than cores: the workers sleep between tasks at once.
    const int threads = static_cast<int>(std::thread::hardware_concurrency()) + 2;
    const PoolScope scope(threads);
    for (int round = 0; round < 50; ++round) ASSERT_TRUE(cover(threads, 7 + round * 13 % 500));
  }
  EXPECT_EQ(current_pool(), nullptr);
}

TEST(Parallel, AThrowOnAnyThreadReachesTheCallerAfterEveryThreadIsDone) {
  // Memory running out in one range, on a worker or on the caller, must come
  // out of the split as the exception, once every range has stopped touching
  // the caller's data, and leave the pool usable: not end the process.
  for (bool pool : {false, true}) {
    std::optional<PoolScope> scope;
    if (pool) scope.emplace(4);
    for (int thrower : {0, 3, 7}) {
      SCOPED_TRACE(testing::Message() << "pool " << pool << ", range " << thrower);
      std::atomic<int> running{0};
      EXPECT_THROW(parallel_chunks(4, 8,
                                   [&](int chunk) {
                                     ++running;
                                     std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                     --running;
                                     if (chunk == thrower) throw std::bad_alloc();
                                   }),
                   std::bad_alloc);
      EXPECT_EQ(running, 0) << "a range still ran after the split returned";
      std::atomic<int> count{0};
      parallel_chunks(4, 100, [&](int) { ++count; });
      EXPECT_EQ(count, 100);
    }
  }
}

TEST(ScaleDown, AveragesAreasAndKeepsTheMean) {
  ObjectImage im{6, 4, 3, false, std::vector<float>(6 * 4 * 3)};
  for (int i = 0; i < 24; ++i)
    for (int c = 0; c < 3; ++c) im.pixels[i * 3 + c] = static_cast<float>((i % 6) + c) / 10.f;
  const ObjectImage s = scale_down(im, 6, 2);
  ASSERT_EQ(s.width, 3);
  ASSERT_EQ(s.height, 2);
  EXPECT_NEAR(s.pixels[0], 0.05f, 1e-6);  // columns 0 and 1
  EXPECT_NEAR(s.pixels[(1 * 3 + 2) * 3 + 1], 0.55f, 1e-6);
  // A non-integer ratio splits pixels between neighbours.
  const ObjectImage t = scale_area(im, {0, 0, 6, 4}, 4, 4, 1);
  EXPECT_NEAR(t.pixels[0], (0.0f * 1.0f + 0.1f * 0.5f) / 1.5f, 1e-6);
  EXPECT_EQ(scale_down(im, 1000, 1).pixels, im.pixels);
  EXPECT_TRUE(scale_area(im, {10, 10, 4, 4}, 2, 2, 1).pixels.empty());
}

TEST(SmoothingTaps, InvertTheInternalSystemOnARing) {
  const float a = 0.3f, b = 0.3f;
  const std::vector<double> taps = smoothing_taps(a, b);
  // Apply (I - a D2 + b D4) to the folded kernel: a unit impulse comes back.
  const int n = 40;
  std::vector<double> h(n, 0.0);
  for (int k = -(static_cast<int>(taps.size()) - 1); k < static_cast<int>(taps.size()); ++k)
    h[((k % n) + n) % n] += taps[std::abs(k)];
  for (int i = 0; i < n; ++i) {
    auto at = [&](int k) { return h[((i + k) % n + n) % n]; };
    const double d2 = at(-1) - 2 * at(0) + at(1);
    const double d4 = at(-2) - 4 * at(-1) + 6 * at(0) - 4 * at(1) + at(2);
    EXPECT_NEAR(at(0) - a * d2 + b * d4, i == 0 ? 1.0 : 0.0, 1e-7) << i;
  }
}

}  // namespace

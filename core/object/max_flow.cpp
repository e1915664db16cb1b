#include "core/object/max_flow.h"

#include <algorithm>
#include <limits>

#include "core/object/parallel.h"

namespace vilo::object {

MaxFlow::MaxFlow(int nodes, int64_t edges) : nodes_(std::max(nodes, 0)) {
  arcs_.reserve(static_cast<size_t>(std::max<int64_t>(edges, 0)) * 2);
}

void MaxFlow::reset(int nodes) {
  nodes_.assign(static_cast<size_t>(std::max(nodes, 0)), Node{});
  arcs_.clear();
  whole_.orphans.clear();
  whole_.head = whole_.tail = -1;
  whole_.time = 0;
  flow_ = 0;
}

void MaxFlow::add_terminal(int i, float s, float t) {
  Node& n = nodes_[i];
  const float m = std::min(s, t);
  flow_ += m;
  n.tr += (s - m) - (t - m);
}

void MaxFlow::change_terminal(int i, float delta) { nodes_[i].tr += delta; }

float MaxFlow::set_edge(int e, float cap) {
  Arc& ij = arcs_[2 * static_cast<size_t>(e)];
  Arc& ji = arcs_[2 * static_cast<size_t>(e) + 1];
  const float f = 0.5f * (ji.cap - ij.cap);  // flow from i to j
  const float kept = std::clamp(f, -cap, cap);
  ij.cap = cap - kept;
  ji.cap = cap + kept;
  return f - kept;
}

void MaxFlow::change_edge(int e, float cap) {
  const float r = set_edge(e, cap);
  const size_t a = 2 * static_cast<size_t>(e);
  nodes_[arcs_[a + 1].head].tr += r;  // i sends less on: it takes that much less from the source
  nodes_[arcs_[a].head].tr -= r;      // j receives less: it sends that much less to the sink
}

void MaxFlow::add_edge(int i, int j, float cap_ij, float cap_ji) {
  const int a = static_cast<int>(arcs_.size());
  arcs_.push_back({j, nodes_[i].first, cap_ij});
  arcs_.push_back({i, nodes_[j].first, cap_ji});
  nodes_[i].first = a;
  nodes_[j].first = a + 1;
}

void MaxFlow::activate(Search& s, int i) {
  Node& n = nodes_[i];
  if (n.queued) return;
  n.queued = true;
  n.next_active = -1;
  if (s.tail < 0)
    s.head = i;
  else
    nodes_[s.tail].next_active = i;
  s.tail = i;
}

int MaxFlow::next_active(Search& s) {
  while (s.head >= 0) {
    const int i = s.head;
    s.head = nodes_[i].next_active;
    if (s.head < 0) s.tail = -1;
    nodes_[i].queued = false;
    if (nodes_[i].parent != kFree) return i;
  }
  return -1;
}

// a: arc from a source-tree node to a sink-tree node. A path runs along
// parents, which a search only takes inside its range.
void MaxFlow::augment(Search& s, int a) {
  float b = arcs_[a].cap;
  for (int i = arcs_[a ^ 1].head;;) {
    const int p = nodes_[i].parent;
    if (p == kTerminal) {
      b = std::min(b, nodes_[i].tr);
      break;
    }
    b = std::min(b, arcs_[p ^ 1].cap);
    i = nodes_[i].up;
  }
  for (int i = arcs_[a].head;;) {
    const int p = nodes_[i].parent;
    if (p == kTerminal) {
      b = std::min(b, -nodes_[i].tr);
      break;
    }
    b = std::min(b, arcs_[p].cap);
    i = nodes_[i].up;
  }
  arcs_[a ^ 1].cap += b;
  arcs_[a].cap -= b;
  for (int i = arcs_[a ^ 1].head;;) {
    const int p = nodes_[i].parent;
    if (p == kTerminal) {
      nodes_[i].tr -= b;
      if (nodes_[i].tr <= 0) nodes_[i].parent = kOrphan, s.orphans.push_back(i);
      break;
    }
    arcs_[p].cap += b;
    arcs_[p ^ 1].cap -= b;
    if (arcs_[p ^ 1].cap <= 0) nodes_[i].parent = kOrphan, s.orphans.push_back(i);
    i = nodes_[i].up;
  }
  for (int i = arcs_[a].head;;) {
    const int p = nodes_[i].parent;
    if (p == kTerminal) {
      nodes_[i].tr += b;
      if (nodes_[i].tr >= 0) nodes_[i].parent = kOrphan, s.orphans.push_back(i);
      break;
    }
    arcs_[p ^ 1].cap += b;
    arcs_[p].cap -= b;
    if (arcs_[p].cap <= 0) nodes_[i].parent = kOrphan, s.orphans.push_back(i);
    i = nodes_[i].up;
  }
  s.flow += b;
}

// Finds a new parent for orphan i in its own tree, or frees it. A ranged
// search neither reads nor writes nodes outside its range.
template <bool kRanged>
void MaxFlow::adopt(Search& s, int i) {
  const bool sink = nodes_[i].sink;
  int best_arc = kFree;
  int best_dist = std::numeric_limits<int>::max();
  for (int a = nodes_[i].first; a >= 0; a = arcs_[a].next) {
    int j = arcs_[a].head;
    if (kRanged && !s.holds(j)) continue;
    const float residual = sink ? arcs_[a].cap : arcs_[a ^ 1].cap;
    if (residual <= 0) continue;
    if (nodes_[j].sink != sink || nodes_[j].parent == kFree) continue;
    // Walk to the root; an orphan on the way means j is cut off.
    int d = 0;
    while (true) {
      if (nodes_[j].ts == s.time) {
        d += nodes_[j].dist;
        break;
      }
      const int p = nodes_[j].parent;
      ++d;
      if (p == kTerminal) {
        nodes_[j].ts = s.time;
        nodes_[j].dist = 1;
        break;
      }
      if (p == kOrphan) {
        d = std::numeric_limits<int>::max();
        break;
      }
      j = nodes_[j].up;
    }
    if (d == std::numeric_limits<int>::max()) continue;
    if (d < best_dist) best_dist = d, best_arc = a;
    for (j = arcs_[a].head; nodes_[j].ts != s.time; j = nodes_[j].up) {
      nodes_[j].ts = s.time;
      nodes_[j].dist = d--;
    }
  }
  if (best_arc != kFree) {
    nodes_[i].parent = best_arc;
    nodes_[i].up = arcs_[best_arc].head;
    nodes_[i].ts = s.time;
    nodes_[i].dist = best_dist + 1;
    return;
  }
  for (int a = nodes_[i].first; a >= 0; a = arcs_[a].next) {
    const int j = arcs_[a].head;
    if (kRanged && !s.holds(j)) continue;
    Node& nj = nodes_[j];
    if (nj.sink != sink || nj.parent == kFree) continue;
    const float residual = sink ? arcs_[a].cap : arcs_[a ^ 1].cap;
    if (residual > 0) activate(s, j);
    if (nj.parent != kTerminal && nj.parent != kOrphan && nj.up == i) {
      nj.parent = kOrphan;
      s.orphans.push_back(j);
    }
  }
  nodes_[i].parent = kFree;
}

void MaxFlow::plant(Search& s) {
  s.head = s.tail = -1;
  for (int i = s.lo; i < s.hi; ++i) {
    Node& nd = nodes_[i];
    nd.parent = kFree;
    if (nd.tr > 0) {
      nd.sink = false, nd.parent = kTerminal, nd.ts = 0, nd.dist = 1;
      activate(s, i);
    } else if (nd.tr < 0) {
      nd.sink = true, nd.parent = kTerminal, nd.ts = 0, nd.dist = 1;
      activate(s, i);
    }
  }
}

template <bool kRanged>
void MaxFlow::grow(Search& s) {
  int current = -1;
  for (unsigned steps = 1;; ++steps) {
    if (s.watch && steps % kStepsPerLook == 0 && s.watch->stopped()) break;
    int i = current;
    if (i < 0 || nodes_[i].parent == kFree) {
      i = next_active(s);
      if (i < 0) break;
    }
    current = -1;
    int path = -1;
    const bool sink = nodes_[i].sink;
    for (int a = nodes_[i].first; a >= 0; a = arcs_[a].next) {
      const int j = arcs_[a].head;
      if (kRanged && !s.holds(j)) continue;
      const float residual = sink ? arcs_[a ^ 1].cap : arcs_[a].cap;
      if (residual <= 0) continue;
      Node& nj = nodes_[j];
      if (nj.parent == kFree) {
        nj.sink = sink;
        nj.parent = (a ^ 1);
        nj.up = i;
        nj.ts = nodes_[i].ts;
        nj.dist = nodes_[i].dist + 1;
        activate(s, j);
      } else if (nj.sink != sink) {
        path = sink ? (a ^ 1) : a;
        break;
      } else if (nj.ts <= nodes_[i].ts && nj.dist > nodes_[i].dist) {
        nj.parent = (a ^ 1);
        nj.up = i;
        nj.ts = nodes_[i].ts;
        nj.dist = nodes_[i].dist + 1;
      }
    }
    if (path < 0) continue;
    current = i;  // it may still grow after the repair
    ++s.time;
    augment(s, path);
    while (!s.orphans.empty()) {
      const int o = s.orphans.back();
      s.orphans.pop_back();
      adopt<kRanged>(s, o);
    }
  }
}

double MaxFlow::solve(CancelWatch* watch) {
  whole_.watch = watch;
  whole_.lo = 0;
  whole_.hi = static_cast<int>(nodes_.size());
  whole_.flow = 0;
  plant(whole_);
  grow<false>(whole_);
  flow_ += whole_.flow;
  return flow_;
}

double MaxFlow::solve_in_ranges(const std::vector<int>& starts, int threads, CancelWatch* watch) {
  const int n = static_cast<int>(nodes_.size());
  const bool usable = starts.size() > 1 && starts.front() == 0 &&
                      std::is_sorted(starts.begin(), starts.end()) && starts.back() <= n;
  if (!usable) return solve(watch);
  std::vector<Search> parts(starts.size());
  for (size_t k = 0; k < parts.size(); ++k) {
    parts[k].watch = watch;
    parts[k].lo = starts[k];
    parts[k].hi = k + 1 < starts.size() ? starts[k + 1] : n;
  }
  // Each range also lists its tree nodes with an arc to another range: the
  // ends the whole search starts from.
  std::vector<std::vector<int>> borders(parts.size());
  parallel_items(threads, static_cast<int>(parts.size()), [&](int k, int) {
    Search& part = parts[static_cast<size_t>(k)];
    if (watch && watch->stopped()) return;
    plant(part);
    grow<true>(part);
    for (int i = part.lo; i < part.hi; ++i) {
      if (nodes_[i].parent == kFree) continue;
      for (int a = nodes_[i].first; a >= 0; a = arcs_[a].next) {
        if (!part.holds(arcs_[a].head)) {
          borders[static_cast<size_t>(k)].push_back(i);
          break;
        }
      }
    }
  });
  if (watch && watch->stopped()) return flow_;
  // Each range's flow is a flow of the whole graph and each range's trees
  // are trees of it, fully grown but for the arcs between ranges: the whole
  // search goes on from them, from the tree nodes at the ranges' borders.
  // Its clock starts past every range's, so no mark a range left can pass
  // for one of its own.
  whole_.watch = watch;
  whole_.lo = 0, whole_.hi = n;
  whole_.flow = 0;
  whole_.head = whole_.tail = -1;
  for (size_t k = 0; k < parts.size(); ++k) {
    flow_ += parts[k].flow;  // in range order
    whole_.time = std::max(whole_.time, parts[k].time);
    for (int i : borders[k]) activate(whole_, i);
  }
  grow<false>(whole_);
  flow_ += whole_.flow;
  return flow_;
}

bool MaxFlow::source_side(int i) const { return nodes_[i].parent != kFree && !nodes_[i].sink; }

}  // namespace vilo::object

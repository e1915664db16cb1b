#pragma once
// Minimum s-t cut by augmenting paths on two search trees that are kept and
// repaired between augmentations (the classic method for the many short
// paths of image graphs). Capacities are floats; the order of work is fixed,
// so equal graphs give equal cuts.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/object/cancel_watch.h"

namespace vilo::object {

class MaxFlow {
 public:
  // edges: how many add_edge calls to make room for (a hint; more may follow).
  explicit MaxFlow(int nodes, int64_t edges = 0);
  // Back to a graph of `nodes` nodes and no edges, as if newly made, keeping
  // the memory already held (one graph reused for many small cuts).
  void reset(int nodes);
  // Capacity from the source to node i and from node i to the sink (both >= 0).
  void add_terminal(int i, float to_source_side, float to_sink_side);
  // An edge i -> j of capacity cap_ij and j -> i of cap_ji (both >= 0).
  void add_edge(int i, int j, float cap_ij, float cap_ji);
  // After solve(): node i's source capacity minus its sink capacity changes
  // by delta. The flow found so far stays valid, so the next solve() only
  // pushes what the change calls for; the cut it gives is the one a graph
  // built afresh with the new capacities gives.
  void change_terminal(int i, float delta);
  // After solve(): the e-th add_edge's edge, made with equal capacities both
  // ways, takes capacity cap both ways. Flow over it beyond cap goes back to
  // the terminals of its ends, so the flow found so far stays valid.
  void change_edge(int e, float cap);
  // change_edge without its terminal half: returns r, the flow taken off the
  // edge from its first node to its second, which the caller hands back as
  // change_terminal(first, r) and change_terminal(second, -r). Edges may be
  // set side by side on threads of their own.
  float set_edge(int e, float cap);
  // Runs the flow; returns the flow pushed so far (after change_terminal, not
  // the value of the new graph's cut). With a watch, the searches look at it
  // every kStepsPerLook steps and stop where they are when it says stop:
  // the graph then holds no cut (and no flow to go on from).
  double solve(CancelWatch* watch = nullptr);
  // The same cut as solve(), found in two steps: first the subgraph of each
  // node range [starts[k], starts[k + 1]) (the last up to the end) on its
  // own, side by side on up to `threads` threads, then the whole graph,
  // going on from the ranges' flows and search trees, for the paths that
  // cross between ranges. Ranges of rows of an image graph carry most of its
  // flow inside them, so the serial second step is short. What it finds
  // depends on the ranges, never on the threads.
  double solve_in_ranges(const std::vector<int>& starts, int threads, CancelWatch* watch = nullptr);
  // Steps of a search (a node's arcs scanned) between two looks at the
  // watch: a millisecond or so of a large graph's flow.
  static constexpr int kStepsPerLook = 4096;
  // After solve(): true when node i is on the source side of the cut. Nodes
  // reachable from neither terminal count as sink side.
  bool source_side(int i) const;
  // Bytes a graph holds per node when each node has `edges` edges.
  static constexpr size_t bytes_per_node(int edges) {
    return sizeof(Node) + 2 * static_cast<size_t>(edges) * sizeof(Arc);
  }

 private:
  // Arcs come in pairs (2k, 2k + 1), so an arc's reverse is a ^ 1.
  struct Arc {
    int head, next;
    float cap;
  };
  struct Node {
    int first = -1;
    int parent = -1;  // arc to the parent, or kTerminal / kOrphan / kFree
    int up = -1;      // the parent itself, while parent is an arc
    int next_active = -1;
    int ts = 0, dist = 0;
    float tr = 0;  // source minus sink residual
    bool sink = false, queued = false;
  };
  static constexpr int kFree = -1, kTerminal = -2, kOrphan = -3;
  // One search over the nodes [lo, hi) and the arcs between them: its queue
  // of active nodes, its orphans and its clock. Searches over disjoint
  // ranges touch disjoint nodes and arcs, so they may run side by side.
  struct Search {
    int lo = 0, hi = 0;
    bool holds(int i) const { return i >= lo && i < hi; }
    int head = -1, tail = -1;
    std::vector<int> orphans;
    int time = 0;
    double flow = 0;
    CancelWatch* watch = nullptr;
  };
  // Makes every node of the search with a terminal residual a root of its
  // tree, and the rest free.
  void plant(Search& s);
  // Grows the trees from the active nodes and augments until no path is left.
  template <bool kRanged>
  void grow(Search& s);
  void activate(Search& s, int i);
  int next_active(Search& s);
  void augment(Search& s, int a);
  template <bool kRanged>
  void adopt(Search& s, int i);
  std::vector<Node> nodes_;
  std::vector<Arc> arcs_;
  Search whole_;  // the search over every node, with the graph's clock
  double flow_ = 0;
};

}  // namespace vilo::object

/*
 * Turns a coverage mask into closed rings, and rings back into masks. Tracing visits the cells
 * between four neighbouring pixel centres, records one or two directed segments in each crossed
 * cell, then chains them by the cell edge they share until a ring closes. Both fills go the other
 * way: an EdgeTable lists the edges each pixel row may meet, crossings_at() sorts where a scan
 * line hits them, and a running winding number picks the inside spans. Tracing and filling rely on
 * one orientation: a traced outer ring winds to +1 and a hole inside it brings that back to 0.
 */
#include "core/object/outline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

namespace vilo::object {
namespace {

constexpr double kLevel = 127.5;  // between the last value out (127) and the first in (128)

// Removes points that lie on the straight run between their neighbours.
void drop_straight_runs(std::vector<Point>& pts) {
  // One pass may not be enough: the first point is tested against the ring's last point, which can
  // itself be dropped later in that pass.
  bool changed = true;
  while (changed && pts.size() > 3) {
    changed = false;
    std::vector<Point> kept;
    kept.reserve(pts.size());
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
      // Measuring from the last point kept lets a long run collapse in one pass: along (0,0),
      // (1,0), (2,0), (3,0) both middle points go.
      const Point& a = kept.empty() ? pts[(i + n - 1) % n] : kept.back();
      const Point& b = pts[i];
      const Point& c = pts[(i + 1) % n];
      const double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
      const double dot = (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y);
      // Exact zero, with no tolerance, so nearly straight points of an antialiased outline stay. A
      // spike that doubles back (negative dot) and a repeated point (zero dot) are kept too.
      if (cross == 0.0 && dot > 0.0) {
        changed = true;
        continue;
      }
      kept.push_back(b);
    }
    // Leaves the ring as it stood before this pass rather than taking it below a triangle.
    if (kept.size() < 3) return;
    pts.swap(kept);
  }
}

struct Crossing {
  double x;
  int dir;
};

// Edge crossings of the horizontal line y, sorted by x; dir +1 where the
// edge runs down the screen.
void crossings_at(const std::vector<std::pair<Point, Point>>& edges, const std::vector<int>& active,
                  double y, std::vector<Crossing>& out) {
  out.clear();
  for (int e : active) {
    const Point& p = edges[e].first;
    const Point& q = edges[e].second;
    const double lo = std::min(p.y, q.y), hi = std::max(p.y, q.y);
    // Half-open in y: where a ring passes through a vertex lying exactly on the line, one of the
    // two edges counts, not both, so the winding stays right.
    if (!(y >= lo && y < hi)) continue;
    const double x = p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y);
    out.push_back({x, q.y > p.y ? 1 : -1});
  }
  std::sort(out.begin(), out.end(), [](const Crossing& a, const Crossing& b) {
    return a.x < b.x || (a.x == b.x && a.dir < b.dir);
  });
}

// Non-horizontal edges bucketed by the rows they span.
struct EdgeTable {
  std::vector<std::pair<Point, Point>> edges;
  std::vector<std::vector<int>> rows;
  EdgeTable(const std::vector<Ring>& rings, int32_t height) : rows(std::max(height, 0)) {
    for (const Ring& ring : rings) {
      const size_t n = ring.points.size();
      if (n < 3) continue;
      for (size_t i = 0; i < n; ++i) {
        const Point p = ring.points[i], q = ring.points[(i + 1) % n];
        // Horizontal edges would divide by zero in crossings_at(). The sum is non-finite as soon
        // as one coordinate is NaN or infinite, so one test covers all four.
        if (p.y == q.y || !std::isfinite(p.x + p.y + q.x + q.y)) continue;
        const double lo = std::min(p.y, q.y), hi = std::max(p.y, q.y);
        // Clamped before they become row numbers: a script's path may run
        // further past the layer than an int counts.
        const int r0 = static_cast<int>(std::floor(std::clamp(lo, 0.0, 1.0 * height)));
        // The two clamps differ so that an edge wholly off the image gives r0 > r1: at height 10,
        // y from -5 to -3 gives 0 and -1, y from 12 to 15 gives 10 and 9.
        const int r1 = static_cast<int>(std::floor(std::clamp(hi, -1.0, height - 1.0)));
        if (r0 > r1) continue;
        const int id = static_cast<int>(edges.size());
        edges.emplace_back(p, q);
        for (int r = r0; r <= r1; ++r) rows[r].push_back(id);
      }
    }
  }
};

}  // namespace

double ring_area(const Ring& ring) {
  double s = 0;
  const size_t n = ring.points.size();
  for (size_t i = 0; i < n; ++i) {
    const Point& a = ring.points[i];
    const Point& b = ring.points[(i + 1) % n];
    // The unit square (0,0), (0,1), (1,1), (1,0), counter-clockwise on screen, sums to -2 and so
    // returns -1.
    s += a.x * b.y - b.x * a.y;
  }
  return 0.5 * s;
}

ObjectOutline trace_mask(const ByteMask& mask, Diagonals diagonals) {
  ObjectOutline out;
  const int32_t w = mask.width, h = mask.height;
  if (w <= 0 || h <= 0 || mask.values.size() != static_cast<size_t>(w) * h) return out;
  // Box of the inside pixels. Cells more than one pixel beyond it cannot hold a crossing, so the
  // scan below is limited to it.
  int bx0 = w, by0 = h, bx1 = -1, by1 = -1;
  auto covered = [](uint8_t v) { return v >= 128; };
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = &mask.values[static_cast<size_t>(y) * w];
    const uint8_t* first = std::find_if(row, row + w, covered);
    if (first == row + w) continue;
    const auto last = std::find_if(std::make_reverse_iterator(row + w),
                                   std::make_reverse_iterator(first), covered);
    bx0 = std::min(bx0, static_cast<int>(first - row));
    bx1 = std::max(bx1, static_cast<int>(last.base() - 1 - row));
    by0 = std::min(by0, y), by1 = y;
  }
  if (bx1 < 0) return out;
  auto value = [&](int x, int y) -> double {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0.0;
    return mask.values[static_cast<size_t>(y) * w + x];
  };
  // Edge coordinates run from -1 to w, hence w + 2 columns. With w = 4, the horizontal edge at (2,
  // 0) is (1 * 6 + 3) * 2 = 18, and edge_point() decodes it back. Both cells beside an edge
  // compute the same id, which is what links their segments.
  const int64_t stride = static_cast<int64_t>(w) + 2;
  auto edge_id = [&](int x, int y, bool vertical) -> int64_t {
    return ((static_cast<int64_t>(y) + 1) * stride + (x + 1)) * 2 + (vertical ? 1 : 0);
  };
  auto edge_point = [&](int64_t id) -> Point {
    const bool vertical = id & 1;
    const int64_t cell = id >> 1;
    const int x = static_cast<int>(cell % stride) - 1, y = static_cast<int>(cell / stride) - 1;
    const double v0 = value(x, y), v1 = vertical ? value(x, y + 1) : value(x + 1, y);
    // Only called for edges with one end at 128 or more and the other at 127 or less, so the
    // divisor is not zero and t lies strictly between 0 and 1; 255 next to 0 gives 0.5.
    const double t = (kLevel - v0) / (v1 - v0);
    return vertical ? Point{x + 0.5, y + 0.5 + t} : Point{x + 0.5 + t, y + 0.5};
  };

  // Segments in scan order; each crossing edge starts exactly one segment
  // (the inside stays on the left), so rings follow from -> to.
  struct Segment {
    int64_t from, to;
  };
  std::vector<Segment> segments;
  // Inside flags of two pixel rows, padded by one outside pixel each end.
  const int span = bx1 - bx0 + 3;
  std::vector<uint8_t> upper(span, 0), lower(span, 0);
  auto inside_row = [&](int y, std::vector<uint8_t>& row) {
    std::fill(row.begin(), row.end(), 0);
    if (y < 0 || y >= h) return;
    const uint8_t* src = &mask.values[static_cast<size_t>(y) * w];
    for (int x = bx0; x <= bx1; ++x) row[x - bx0 + 1] = src[x] >= 128;
  };
  // Row by0 - 1 has no inside pixels; the first swap below makes it the upper row.
  inside_row(by0 - 1, lower);
  for (int y = by0 - 1; y <= by1; ++y) {
    upper.swap(lower);
    inside_row(y + 1, lower);
    for (int x = bx0 - 1; x <= bx1; ++x) {
      const int c = x - bx0 + 1;
      // Eight cells at once where the two rows agree over all nine of their
      // corners, all inside or all outside (most of a mask).
      if (c + 9 <= span) {
        uint64_t u0, u1, l0, l1;
        std::memcpy(&u0, &upper[c], 8), std::memcpy(&u1, &upper[c + 1], 8);
        std::memcpy(&l0, &lower[c], 8), std::memcpy(&l1, &lower[c + 1], 8);
        if (u0 == u1 && u0 == l0 && u0 == l1) {  // shifted by one and equal: one value
          // Seven here and one from the loop's own increment make eight cells.
          x += 7;
          continue;
        }
      }
      const int corners = upper[c] + lower[c] + upper[c + 1] + lower[c + 1];
      if (corners == 0 || corners == 4) continue;  // no crossing in this cell
      // Corners in counter-clockwise order on screen: TL, BL, BR, TR; edge k
      // joins corner k and k+1.
      const double v[4] = {value(x, y), value(x, y + 1), value(x + 1, y + 1), value(x + 1, y)};
      bool in[4];
      int count = 0;
      for (int k = 0; k < 4; ++k) count += (in[k] = v[k] >= 128.0);
      if (count == 0 || count == 4) continue;
      const int64_t e[4] = {edge_id(x, y, true), edge_id(x, y + 1, false), edge_id(x + 1, y, true),
                            edge_id(x, y, false)};
      auto add = [&](int from, int to) { segments.push_back({e[from], e[to]}); };
      if (count == 2 && in[0] == in[2]) {  // saddle
        const double mean = (v[0] + v[1] + v[2] + v[3]) * 0.25;
        // A hard checkerboard cell averages 127.5: join_ties takes its centre as inside,
        // split_ties as outside.
        const bool centre_in = diagonals == Diagonals::join_ties ? mean >= kLevel : mean >= 128.0;
        for (int k = 0; k < 4; ++k) {
          if (centre_in && !in[k]) add((k + 3) % 4, k);  // cut off the outside corner
          if (!centre_in && in[k]) add(k, (k + 3) % 4);  // cut off the inside corner
        }
        continue;
      }
      // One run of inside corners i..j: walk from the edge after it to the
      // edge before it, which keeps the inside on the left.
      int i = 0;
      while (!(in[i] && !in[(i + 3) % 4])) ++i;
      int j = i;
      while (in[(j + 1) % 4]) j = (j + 1) % 4;
      // With only the top-left corner inside, i = j = 0 and the segment runs from the left edge
      // (0) to the top edge (3), heading up and right with that corner on its left.
      add(j, (i + 3) % 4);
    }
  }
  // Segment indices sorted by starting edge, so the next segment of a ring is found by binary
  // search.
  std::vector<int32_t> by_from(segments.size());
  for (size_t k = 0; k < by_from.size(); ++k) by_from[k] = static_cast<int32_t>(k);
  std::sort(by_from.begin(), by_from.end(),
            [&](int32_t a, int32_t b) { return segments[a].from < segments[b].from; });
  auto starting_at = [&](int64_t edge) -> int32_t {
    auto it = std::lower_bound(by_from.begin(), by_from.end(), edge,
                               [&](int32_t k, int64_t id) { return segments[k].from < id; });
    return it != by_from.end() && segments[*it].from == edge ? *it : -1;
  };
  std::vector<uint8_t> used(segments.size(), 0);
  for (size_t s0 = 0; s0 < segments.size(); ++s0) {
    if (used[s0]) continue;
    Ring ring;
    // Follows the chain until it returns to a used segment, the one it began with.
    for (int32_t k = static_cast<int32_t>(s0); k >= 0 && !used[k];
         k = starting_at(segments[k].to)) {
      used[k] = 1;
      ring.points.push_back(edge_point(segments[k].from));
    }
    drop_straight_runs(ring.points);
    if (ring.points.size() >= 3) out.rings.push_back(std::move(ring));
  }
  return out;
}

ByteMask rasterise_outline(const ObjectOutline& outline, int32_t width, int32_t height) {
  ByteMask m;
  if (width <= 0 || height <= 0) return m;
  m.width = width, m.height = height;
  m.values.assign(static_cast<size_t>(width) * height, 0);
  EdgeTable table(outline.rings, height);
  constexpr int kLines = 16;
  // Per pixel, direct holds partial cover and step holds where full cover starts and ends. The
  // spare entries take a span that ends exactly at the right border, where j1 equals width.
  std::vector<double> direct(width + 1), step(width + 2);
  std::vector<Crossing> xs;
  for (int r = 0; r < height; ++r) {
    if (table.rows[r].empty()) continue;
    std::fill(direct.begin(), direct.end(), 0.0);
    std::fill(step.begin(), step.end(), 0.0);
    for (int k = 0; k < kLines; ++k) {
      // Samples the middle of each sixteenth of the row, from r + 0.03125 to r + 0.96875.
      const double y = r + (k + 0.5) / kLines;
      crossings_at(table.edges, table.rows[r], y, xs);
      int wind = 0;
      for (size_t i = 0; i + 1 < xs.size(); ++i) {
        wind += xs[i].dir;
        if (wind == 0) continue;
        const double x0 = std::clamp(xs[i].x, 0.0, static_cast<double>(width));
        const double x1 = std::clamp(xs[i + 1].x, 0.0, static_cast<double>(width));
        if (x1 <= x0) continue;
        const double wgt = 1.0 / kLines;
        const int j0 = static_cast<int>(x0), j1 = static_cast<int>(x1);
        if (j0 == j1) {
          direct[j0] += (x1 - x0) * wgt;
        } else {
          // A span from 1.25 to 4.5 adds 0.75 of a line to pixel 1 and 0.5 to pixel 4; step goes
          // up at 2 and down at 4, so pixels 2 and 3 get a full line.
          direct[j0] += (j0 + 1 - x0) * wgt;
          step[j0 + 1] += wgt;
          step[j1] -= wgt;
          direct[j1] += (x1 - j1) * wgt;
        }
      }
    }
    double run = 0;
    uint8_t* row = &m.values[static_cast<size_t>(r) * width];
    for (int x = 0; x < width; ++x) {
      run += step[x];
      const double c = std::clamp(run + direct[x], 0.0, 1.0);
      // Half cover is 127.5 and rounds up to 128, which trace_mask() counts as inside.
      row[x] = static_cast<uint8_t>(std::lround(c * 255.0));
    }
  }
  return m;
}

std::vector<uint8_t> fill_positive(const std::vector<Ring>& rings, int32_t width, int32_t height) {
  std::vector<uint8_t> m(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0), 0);
  if (width <= 0 || height <= 0) return m;
  EdgeTable table(rings, height);
  std::vector<Crossing> xs;
  for (int r = 0; r < height; ++r) {
    if (table.rows[r].empty()) continue;
    crossings_at(table.edges, table.rows[r], r + 0.5, xs);
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      wind += xs[i].dir;
      // Stricter than the non-zero test in rasterise_outline(): a clockwise loop on its own winds
      // to -1 and is left out here.
      if (wind <= 0) continue;
      // Clamped before they become column numbers, as the rows above.
      const int j0 = static_cast<int>(std::ceil(std::clamp(xs[i].x - 0.5, 0.0, 1.0 * width)));
      // A pixel counts when its centre is at or past the left crossing and before the right one:
      // 1.2 to 3.5 gives j0 = 1 and j1 = 3, so pixels 1 and 2. Spans that meet at a centre
      // therefore do not both claim it.
      const int j1 = static_cast<int>(std::ceil(std::clamp(xs[i + 1].x - 0.5, 0.0, 1.0 * width)));
      for (int j = j0; j < j1; ++j) m[static_cast<size_t>(r) * width + j] = 1;
    }
  }
  return m;
}

}  // namespace vilo::object

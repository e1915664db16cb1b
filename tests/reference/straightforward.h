/*
 * Turns an intensity grid into an edge map, takes that map's gradient, and spreads the gradient
 * into a smooth vector field by repeated averaging. The grids chain by type: copy_in fills a
 * ColumnGrid from a Grid, edge_map (through laplace_edge_map) yields doubles, gradient_field turns
 * those into vectors, gvf_field diffuses them, and copy_out returns a Grid. Callers allocate each
 * output grid beforehand at the input's size, since the functions write through at(), which checks
 * no bounds.
 */
#pragma once
// Line-by-line transcriptions of the edge map and the gradient vector field
// over grids made of separately allocated columns, with separate L, B and C
// work grids. The tests hold the fast versions to these bit for bit, and the
// benchmark measures against them.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/image/grid.h"
#include "core/image/progress.h"

namespace reference {

// An array of `width` column pointers, each column its own block.
template <typename Cell>
struct ColumnGrid {
  int32_t width = 0;
  int32_t height = 0;
  Cell** columns = nullptr;

  ColumnGrid(int32_t w, int32_t h) : width(std::max(w, 0)), height(std::max(h, 0)) {
    // Negative sizes have become 0 by now, so an empty grid still owns a valid zero-length pointer
    // array. The trailing () below starts numeric cells at zero.
    columns = new Cell*[static_cast<std::size_t>(width)];
    for (int32_t x = 0; x < width; ++x) columns[x] = new Cell[static_cast<std::size_t>(height)]();
  }
  // The grid owns its columns through raw pointers, so a member-wise copy would free each column
  // twice.
  ColumnGrid(const ColumnGrid&) = delete;
  ColumnGrid& operator=(const ColumnGrid&) = delete;
  ~ColumnGrid() {
    for (int32_t x = 0; x < width; ++x) delete[] columns[x];
    delete[] columns;
  }
  Cell& at(int32_t x, int32_t y) { return columns[x][y]; }
  // Coordinates outside the grid read the nearest border cell. Needs at least one column and one
  // row, or the clamp range is inverted.
  Cell clamped(int32_t x, int32_t y) const {
    return columns[std::clamp(x, 0, width - 1)][std::clamp(y, 0, height - 1)];
  }
};

template <typename Cell>
void copy_in(const Grid<Cell>& from, ColumnGrid<Cell>& to) {
  // The loops run over the source's size, so the target must be at least as large.
  for (int32_t x = 0; x < from.width(); ++x)
    for (int32_t y = 0; y < from.height(); ++y) to.at(x, y) = from.cell(x, y);
}

template <typename Cell>
Grid<Cell> copy_out(const ColumnGrid<Cell>& from) {
  Grid<Cell> to(from.width, from.height);
  for (int32_t x = 0; x < from.width; ++x)
    for (int32_t y = 0; y < from.height; ++y) to.cell(x, y) = from.columns[x][y];
  return to;
}

inline void laplace_edge_map(ColumnGrid<uint32_t>& in, ColumnGrid<uint32_t>& edges,
                             Progress& progress) {
  progress.init(N_("Laplace Operator"));
  const int32_t w = in.width, h = in.height;
  ColumnGrid<uint32_t> s(w, h);
  uint32_t m = 0;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = in.at(x, y);
      const uint32_t n[4] = {in.clamped(x, y - 1), in.clamped(x, y + 1), in.clamped(x - 1, y),
                             in.clamped(x + 1, y)};
      uint32_t mn = c, mx = c;
      for (uint32_t v : n) {
        if (v < mn) mn = v;
        if (v > mx) mx = v;
      }
      // The larger of the climb to the brightest and the drop to the darkest of the cell and its
      // four neighbours. Halving truncates, so a difference of 1 counts as 0.
      const uint32_t d = (mx - c) > (c - mn) ? (mx - c) : (c - mn);
      const auto a = static_cast<uint32_t>(0.5 * d);
      if (a > m) m = a;
      int32_t l = 0;
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
          if (dx != 0 || dy != 0) l += static_cast<int32_t>(in.clamped(x + dx, y + dy));
      // Eight-neighbour sum minus eight times the centre: positive where the cell is darker than
      // its surroundings on average.
      l -= 8 * static_cast<int32_t>(c);
      // Strength and sign share one number: 128 is added where the Laplacian is zero or negative.
      // A cell of 40 surrounded by 200 stores 80; a 200 cell beside a 40 one, with 200 elsewhere,
      // stores 80 + 128 = 208.
      s.at(x, y) = l > 0 ? a : a + 128;
    }
    if (y % 10 == 0) progress.update(0.5 * y / h);
  }
  // If m is 0 this is infinite but goes unused: s then holds only 0 and 128, so no neighbour
  // exceeds 128 and no cell is marked.
  const double k = 255.0 / m;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t v = s.at(x, y);
      uint32_t e = 0;
      if (v <= 128) {
        bool marked = false;
        for (int32_t dy = -1; dy <= 1; ++dy)
          for (int32_t dx = -1; dx <= 1; ++dx)
            if ((dx != 0 || dy != 0) && s.clamped(x + dx, y + dy) > 128) marked = true;
        // Only the positive side of a sign change is drawn, which keeps edges thin. With m = 80, k
        // is 3.1875 and a marked 80 becomes 255; a stored 128 gives 0.
        if (marked) e = static_cast<uint32_t>(k * (v < 128 ? v : v - 128));
      }
      edges.at(x, y) = e;
    }
    if (y % 10 == 0) progress.update(0.5 + 0.5 * y / h);
  }
}

inline void edge_map(ColumnGrid<uint32_t>& in, ColumnGrid<double>& map, Progress& progress) {
  ColumnGrid<uint32_t> e(in.width, in.height);
  laplace_edge_map(in, e, progress);
  // Strengths are at most 255, so the map stays within 0 to 1.
  for (int32_t x = 0; x < in.width; ++x)
    for (int32_t y = 0; y < in.height; ++y) map.at(x, y) = static_cast<double>(e.at(x, y)) / 255.0;
}

inline void gradient_field(ColumnGrid<double>& f, ColumnGrid<Vector2>& g) {
  const int32_t w = f.width, h = f.height;
  for (int32_t x = 0; x < w; ++x) {
    for (int32_t y = 0; y < h; ++y) {
      // Central differences need a neighbour on both sides, so a component is 0 on the borders it
      // would cross, and everywhere along an axis shorter than 3.
      const bool inner_x = x > 0 && x<w - 1, inner_y = y> 0 && y < h - 1;
      g.at(x, y).x = inner_x ? 0.5 * (f.at(x + 1, y) - f.at(x - 1, y)) : 0;
      g.at(x, y).y = inner_y ? 0.5 * (f.at(x, y + 1) - f.at(x, y - 1)) : 0;
    }
  }
}

// Assumes W >= 2 and H >= 2 and n >= 1; the callers handle the rest.
inline void gvf_field(ColumnGrid<Vector2>& g, ColumnGrid<Vector2>& u, int32_t n, double mu,
                      Progress& progress) {
  progress.init(N_("Gradient Vector Field"));
  const int32_t w = g.width, h = g.height;
  ColumnGrid<Vector2> l(w, h);
  ColumnGrid<double> b(w, h);
  ColumnGrid<Vector2> c(w, h);
  for (int32_t x = 0; x < w; ++x) {
    for (int32_t y = 0; y < h; ++y) {
      u.at(x, y) = g.at(x, y);
      // b is the squared gradient length and c is b times the gradient. Both stay fixed through
      // the iterations; only u and l change.
      b.at(x, y) = g.at(x, y).x * g.at(x, y).x + g.at(x, y).y * g.at(x, y).y;
      c.at(x, y) = {b.at(x, y) * g.at(x, y).x, b.at(x, y) * g.at(x, y).y};
    }
  }
  for (int32_t k = 0; k < n; ++k) {
    for (int32_t x = 0; x < w; ++x) {
      for (int32_t y = 0; y < h; ++y) {
        Vector2 r;
        const Vector2 o = u.at(x, y);
        // Each branch computes the neighbours' average minus the cell. On a border the missing
        // neighbour is replaced by the opposite inner one, hence the factor 2; at a corner both
        // are, which reduces to half the sum of two.
        if (x == 0 && y == 0) {
          r.x = 0.5 * (u.at(1, 0).x + u.at(0, 1).x) - o.x;
          r.y = 0.5 * (u.at(1, 0).y + u.at(0, 1).y) - o.y;
        } else if (x == w - 1 && y == 0) {
          r.x = 0.5 * (u.at(w - 2, 0).x + u.at(w - 1, 1).x) - o.x;
          r.y = 0.5 * (u.at(w - 2, 0).y + u.at(w - 1, 1).y) - o.y;
        } else if (x == 0 && y == h - 1) {
          r.x = 0.5 * (u.at(1, h - 1).x + u.at(0, h - 2).x) - o.x;
          r.y = 0.5 * (u.at(1, h - 1).y + u.at(0, h - 2).y) - o.y;
        } else if (x == w - 1 && y == h - 1) {
          r.x = 0.5 * (u.at(w - 2, h - 1).x + u.at(w - 1, h - 2).x) - o.x;
          r.y = 0.5 * (u.at(w - 2, h - 1).y + u.at(w - 1, h - 2).y) - o.y;
        } else if (y == 0) {
          r.x = 0.25 * (2 * u.at(x, 1).x + u.at(x - 1, 0).x + u.at(x + 1, 0).x) - o.x;
          r.y = 0.25 * (2 * u.at(x, 1).y + u.at(x - 1, 0).y + u.at(x + 1, 0).y) - o.y;
        } else if (y == h - 1) {
          r.x = 0.25 * (2 * u.at(x, h - 2).x + u.at(x - 1, h - 1).x + u.at(x + 1, h - 1).x) - o.x;
          r.y = 0.25 * (2 * u.at(x, h - 2).y + u.at(x - 1, h - 1).y + u.at(x + 1, h - 1).y) - o.y;
        } else if (x == 0) {
          r.x = 0.25 * (2 * u.at(1, y).x + u.at(0, y - 1).x + u.at(0, y + 1).x) - o.x;
          r.y = 0.25 * (2 * u.at(1, y).y + u.at(0, y - 1).y + u.at(0, y + 1).y) - o.y;
        } else if (x == w - 1) {
          r.x = 0.25 * (2 * u.at(w - 2, y).x + u.at(w - 1, y - 1).x + u.at(w - 1, y + 1).x) - o.x;
          r.y = 0.25 * (2 * u.at(w - 2, y).y + u.at(w - 1, y - 1).y + u.at(w - 1, y + 1).y) - o.y;
        } else {
          r.x = 0.25 * (u.at(x - 1, y).x + u.at(x + 1, y).x + u.at(x, y - 1).x + u.at(x, y + 1).x) -
                o.x;
          r.y = 0.25 * (u.at(x - 1, y).y + u.at(x + 1, y).y + u.at(x, y - 1).y + u.at(x, y + 1).y) -
                o.y;
        }
        l.at(x, y) = r;
      }
    }
    // Starts only once l is complete, so each average above uses values from the previous
    // iteration alone.
    for (int32_t x = 0; x < w; ++x) {
      for (int32_t y = 0; y < h; ++y) {
        // Large b pulls u back to the original gradient, small b lets the averaging dominate. With
        // g.x = 0.5, g.y = 0 and l = 0, b is 0.25 and u.x stays 0.75 * 0.5 + 0.125 = 0.5. Keep the
        // grouping: floating-point sums depend on order, and results are compared bit for bit.
        u.at(x, y).x = ((1 - b.at(x, y)) * u.at(x, y).x + 4 * mu * l.at(x, y).x) + c.at(x, y).x;
        u.at(x, y).y = ((1 - b.at(x, y)) * u.at(x, y).y + 4 * mu * l.at(x, y).y) + c.at(x, y).y;
      }
    }
    if (n % 10 == 0) progress.update(static_cast<double>(k) / n);
  }
}

}  // namespace reference

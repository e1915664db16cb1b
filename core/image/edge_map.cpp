#include "core/image/edge_map.h"

#include <algorithm>

// Both passes run column by column, where the grid is contiguous, with the
// clamped border rows taken apart from the inner ones. Neither the largest
// strength nor any cell depends on the order of visits, and the progress
// values for the rows that are multiples of 10 are reported in their order
// as the sweep moves on.

namespace {

// S holds the strength A, plus this flag when the Laplacian is not positive.
constexpr uint32_t NON_POSITIVE = 128;

// The bar moves through [base, base + 0.5) as the columns are done.
class RowReports {
 public:
  RowReports(Progress& progress, int32_t height, double base)
      : progress_(progress), height_(height), base_(base) {}
  // All rows up to `share` of the height are reported.
  void through(double share) {
    for (; next_ < height_ && next_ <= share * height_; next_ += 10)
      progress_.update(base_ + 0.5 * next_ / height_);
  }
  void finish() { through(1.0); }

 private:
  Progress& progress_;
  int32_t height_;
  double base_;
  int32_t next_ = 0;
};

// The signed strength of one cell from its clamped neighbours: the column
// to the left (l), its own (c) and to the right (r), at rows up, y, down.
inline uint32_t signed_strength(const uint32_t* l, const uint32_t* c, const uint32_t* r, int32_t up,
                                int32_t y, int32_t down) {
  const uint32_t v = c[y];
  const uint32_t mn = std::min({v, c[up], c[down], l[y], r[y]});
  const uint32_t mx = std::max({v, c[up], c[down], l[y], r[y]});
  // Truncating 0.5 * d is halving it, d being a whole number.
  const uint32_t strength = std::max(mx - v, v - mn) >> 1;
  // Laplacian > 0 compared without the subtraction; intensities are bytes,
  // so nothing overflows.
  const uint32_t ring = l[up] + l[y] + l[down] + c[up] + c[down] + r[up] + r[y] + r[down];
  return ring > 8 * v ? strength : strength + NON_POSITIVE;
}

// First pass over column x; returns the column's largest strength.
uint32_t strength_column(const IntGrid& in, int32_t x, uint32_t* out) {
  const int32_t w = in.width(), h = in.height();
  const uint32_t* l = in.column(std::max(x - 1, 0));
  const uint32_t* c = in.column(x);
  const uint32_t* r = in.column(std::min(x + 1, w - 1));
  out[0] = signed_strength(l, c, r, 0, 0, std::min(1, h - 1));
  for (int32_t y = 1; y < h - 1; ++y) out[y] = signed_strength(l, c, r, y - 1, y, y + 1);
  if (h > 1) out[h - 1] = signed_strength(l, c, r, h - 2, h - 1, h - 1);
  uint32_t largest = 0;
  for (int32_t y = 0; y < h; ++y) largest = std::max(largest, out[y] & (NON_POSITIVE - 1));
  return largest;
}

// Whether any cell of the clamped 3x3 block is above 128. For a cell that
// is not above 128 itself this is the test on its eight neighbours.
inline bool near_non_positive(const uint32_t* l, const uint32_t* c, const uint32_t* r, int32_t up,
                              int32_t y, int32_t down) {
  return (l[up] > NON_POSITIVE) | (l[y] > NON_POSITIVE) | (l[down] > NON_POSITIVE) |
         (c[up] > NON_POSITIVE) | (c[y] > NON_POSITIVE) | (c[down] > NON_POSITIVE) |
         (r[up] > NON_POSITIVE) | (r[y] > NON_POSITIVE) | (r[down] > NON_POSITIVE);
}

// Second pass over column x, with the scale 255.0 / M.
template <typename Cell, typename Convert>
void edge_column(const IntGrid& s, int32_t x, double scale, Cell* out, Convert convert) {
  const int32_t w = s.width(), h = s.height();
  const uint32_t* l = s.column(std::max(x - 1, 0));
  const uint32_t* c = s.column(x);
  const uint32_t* r = s.column(std::min(x + 1, w - 1));
  auto one = [&](int32_t up, int32_t y, int32_t down) {
    const uint32_t v = c[y];
    const bool marked = v <= NON_POSITIVE && near_non_positive(l, c, r, up, y, down);
    // v & 127 is v below 128 and 0 for 128 itself.
    out[y] = convert(marked ? static_cast<uint32_t>(scale * (v & (NON_POSITIVE - 1))) : 0u);
  };
  one(0, 0, std::min(1, h - 1));
  for (int32_t y = 1; y < h - 1; ++y) one(y - 1, y, y + 1);
  if (h > 1) one(h - 2, h - 1, h - 1);
}

template <typename Cell, typename Convert>
Grid<Cell> edges(const IntGrid& intensity, Progress& progress, Convert convert) {
  progress.init(EDGE_MAP_TITLE);
  const int32_t w = intensity.width(), h = intensity.height();
  IntGrid s = IntGrid::uninitialized(w, h);
  uint32_t largest = 0;
  RowReports first(progress, h, 0.0);
  for (int32_t x = 0; x < w; ++x) {
    largest = std::max(largest, strength_column(intensity, x, s.column(x)));
    first.through(static_cast<double>(x + 1) / w);
  }
  first.finish();

  Grid<Cell> out = Grid<Cell>::uninitialized(w, h);
  RowReports second(progress, h, 0.5);
  if (largest == 0) {
    // No cell is above 128, so none is marked; 255.0 / 0 is never applied.
    std::fill_n(out.data(), out.size(), convert(0u));
  } else {
    // Divided first, multiplied afterwards: a strength equal to the largest
    // gives 254 for some largest values (25, 50, ...).
    const double scale = 255.0 / largest;
    for (int32_t x = 0; x < w; ++x) {
      edge_column(s, x, scale, out.column(x), convert);
      second.through(static_cast<double>(x + 1) / w);
    }
  }
  second.finish();
  return out;
}

}  // namespace

IntGrid laplace_edge_map(const IntGrid& intensity, Progress& progress) {
  return edges<uint32_t>(intensity, progress, [](uint32_t e) { return e; });
}

RealGrid edge_map(const IntGrid& intensity, Progress& progress) {
  return edges<double>(intensity, progress,
                       [](uint32_t e) { return static_cast<double>(e) / 255.0; });
}

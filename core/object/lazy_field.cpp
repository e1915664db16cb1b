/*
 * Turns contour points into the tiles their samples touch, then fills in whatever those tiles
 * still lack. Raw values are computed for a wider neighbourhood than the blur, because each
 * blurred pixel reads raw pixels on all sides. The done flags last as long as the object, so a
 * later call pays only for tiles not yet reached. The calling thread alone changes the flags,
 * while workers write only to the pixels of their own tiles.
 */
#include "core/object/lazy_field.h"

#include <algorithm>
#include <cmath>

#include "core/object/parallel.h"

namespace vilo::object {

// The members are initialized in the order the class declares them, and later ones build on
// earlier ones: the radius on the taps, the flags on the tile counts. Tile counts round up, so a
// width of 17 gives 3 tiles, the last one pixel wide.
LazyField::LazyField(int32_t width, int32_t height, float sigma, int threads,
                     std::function<float(size_t)> value)
    : w_(width),
      h_(height),
      threads_(threads),
      taps_(gaussian_taps(sigma)),
      radius_(static_cast<int>(taps_.size() / 2)),
      tiles_x_((width + kTile - 1) / kTile),
      tiles_y_((height + kTile - 1) / kTile),
      value_(std::move(value)),
      raw_(width, height),
      blurred_(width, height),
      raw_done_(static_cast<size_t>(tiles_x_) * tiles_y_, 0),
      blur_done_(raw_done_.size(), 0) {}

void LazyField::compute_values(int tile) {
  const int x0 = (tile % tiles_x_) * kTile, y0 = (tile / tiles_x_) * kTile;
  const int x1 = std::min(w_, x0 + kTile), y1 = std::min(h_, y0 + kTile);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const size_t i = static_cast<size_t>(y) * w_ + x;
      raw_.v[i] = value_(i);
    }
}

void LazyField::compute_blur(int tile) {
  const int x0 = (tile % tiles_x_) * kTile, y0 = (tile / tiles_x_) * kTile;
  const int x1 = std::min(w_, x0 + kTile), y1 = std::min(h_, y0 + kTile);
  const int r = radius_, tw = x1 - x0;
  // The row pass over the tile's columns for every row the column pass reads;
  // rows past the plane's edges hold the edge row's pass, as in blur().
  std::vector<float> rows(static_cast<size_t>(y1 - y0 + 2 * r) * tw);
  for (int yy = y0 - r; yy < y1 + r; ++yy) {
    const float* src = &raw_.v[static_cast<size_t>(std::clamp(yy, 0, h_ - 1)) * w_];
    float* dst = &rows[static_cast<size_t>(yy - (y0 - r)) * tw];
    for (int x = x0; x < x1; ++x) {
      float s = 0;
      // Clamping the column repeats the edge pixel, so the taps keep their full weight at the
      // border.
      for (int i = -r; i <= r; ++i) s += taps_[i + r] * src[std::clamp(x + i, 0, w_ - 1)];
      dst[x - x0] = s;
    }
  }
  for (int y = y0; y < y1; ++y) {
    float* out = &blurred_.v[static_cast<size_t>(y) * w_ + x0];
    std::fill(out, out + tw, 0.f);
    for (int i = -r; i <= r; ++i) {
      // Row yy is stored at yy - (y0 - r): with y0 = 8 and r = 3, row 5 is entry 0.
      const float* src = &rows[static_cast<size_t>(y + i - (y0 - r)) * tw];
      const float k = taps_[i + r];
      for (int x = 0; x < tw; ++x) out[x] += k * src[x];
    }
  }
}

void LazyField::prepare(const std::vector<Ring>& rings) {
  std::vector<int> blur_todo;
  auto need = [&](int x, int y) {
    const int t = tile_of(x, y);
    // Any non-zero state counts as taken, so corners and points that share a tile queue it once.
    if (!blur_done_[t]) blur_done_[t] = 2, blur_todo.push_back(t);  // 2: queued
  };
  for (const Ring& ring : rings)
    for (const Point& p : ring.points) {
      // The four pixels Plane::sample reads, edges clamped the same way.
      const double fx = std::clamp(p.x - 0.5, 0.0, static_cast<double>(w_ - 1));
      const double fy = std::clamp(p.y - 0.5, 0.0, static_cast<double>(h_ - 1));
      // Up to four tiles can be involved: x = 8.2 gives fx = 7.7, so columns 7 and 8 lie in
      // different tiles.
      const int xa = static_cast<int>(fx), ya = static_cast<int>(fy);
      const int xb = std::min(xa + 1, w_ - 1), yb = std::min(ya + 1, h_ - 1);
      need(xa, ya), need(xb, ya), need(xa, yb), need(xb, yb);
    }
  if (blur_todo.empty()) return;
  // A blurred tile reads values up to radius_ pixels around it.
  const int reach = (radius_ + kTile - 1) / kTile;
  std::vector<int> raw_todo;
  // The reach rounds up to whole tiles: a radius of 3 gives 1, a radius of 9 gives 2.
  for (int t : blur_todo) {
    const int tx = t % tiles_x_, ty = t / tiles_x_;
    for (int y = std::max(0, ty - reach); y <= std::min(tiles_y_ - 1, ty + reach); ++y)
      for (int x = std::max(0, tx - reach); x <= std::min(tiles_x_ - 1, tx + reach); ++x) {
        const int u = y * tiles_x_ + x;
        // Marked before it is computed, since neighbourhoods overlap and two workers must not fill
        // the same tile.
        if (!raw_done_[u]) raw_done_[u] = 1, raw_todo.push_back(u);
      }
  }
  // A step usually needs a few tiles: waking a thread costs more than
  // scoring a handful of them.
  constexpr int kTilesPerThread = 8;
  auto each = [&](const std::vector<int>& todo, auto compute) {
    parallel_ranges(threads_, static_cast<int>(todo.size()), kTilesPerThread, [&](int b, int e) {
      for (int k = b; k < e; ++k) compute(todo[k]);
    });
  };
  // All raw tiles must be finished before any blur starts, as a blur also reads tiles that other
  // workers fill.
  each(raw_todo, [&](int t) { compute_values(t); });
  each(blur_todo, [&](int t) { compute_blur(t); });
  for (int t : blur_todo) blur_done_[t] = 1;
}

}  // namespace vilo::object

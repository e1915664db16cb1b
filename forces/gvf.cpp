#include "forces/gvf.h"

namespace {

// L for every cell from the current U: the 5-point Laplacian divided by 4,
// a neighbour outside the grid replaced by its mirror image inside.
void laplacian(const VectorGrid& u, VectorGrid& l) {
  const int32_t w = u.width();
  const int32_t h = u.height();
  auto at = [&](int32_t x, int32_t y) { return u.cell(x, y); };
  for (int32_t x = 0; x < w; ++x) {
    for (int32_t y = 0; y < h; ++y) {
      const bool left = x == 0, right = x == w - 1, top = y == 0, bottom = y == h - 1;
      const Vector2 c = at(x, y);
      Vector2 sum_half{};  // corners: the two inner neighbours
      Vector2 r{};
      if ((left || right) && (top || bottom)) {
        const Vector2 a = at(left ? 1 : w - 2, y);
        const Vector2 b = at(x, top ? 1 : h - 2);
        sum_half = {a.x + b.x, a.y + b.y};
        r = {0.5 * sum_half.x - c.x, 0.5 * sum_half.y - c.y};
      } else if (top || bottom) {
        const Vector2 m = at(x, top ? 1 : h - 2);
        const Vector2 a = at(x - 1, y);
        const Vector2 b = at(x + 1, y);
        r = {0.25 * (2 * m.x + a.x + b.x) - c.x, 0.25 * (2 * m.y + a.y + b.y) - c.y};
      } else if (left || right) {
        const Vector2 m = at(left ? 1 : w - 2, y);
        const Vector2 a = at(x, y - 1);
        const Vector2 b = at(x, y + 1);
        r = {0.25 * (2 * m.x + a.x + b.x) - c.x, 0.25 * (2 * m.y + a.y + b.y) - c.y};
      } else {
        const Vector2 a = at(x - 1, y), b = at(x + 1, y), d = at(x, y - 1), e = at(x, y + 1);
        r = {0.25 * (a.x + b.x + d.x + e.x) - c.x, 0.25 * (a.y + b.y + d.y + e.y) - c.y};
      }
      l.cell(x, y) = r;
    }
  }
}

}  // namespace

VectorGrid gvf_field(const VectorGrid& gradient, int32_t iterations, double mu,
                     Progress& progress, int /*threads*/) {
  progress.init(GVF_TITLE);
  const int32_t w = gradient.width();
  const int32_t h = gradient.height();
  VectorGrid u = gradient;
  // The mirrored borders read index 1 and W - 2 or H - 2, which a grid
  // narrower or lower than 2 does not have: it keeps its gradient.
  if (iterations <= 0 || w < 2 || h < 2) return u;

  VectorGrid l(w, h);
  RealGrid b(w, h);
  VectorGrid c(w, h);
  for (int32_t x = 0; x < w; ++x) {
    for (int32_t y = 0; y < h; ++y) {
      const Vector2 g = gradient.cell(x, y);
      b.cell(x, y) = g.x * g.x + g.y * g.y;
      c.cell(x, y) = {b.cell(x, y) * g.x, b.cell(x, y) * g.y};
    }
  }
  for (int32_t k = 0; k < iterations; ++k) {
    laplacian(u, l);
    for (int32_t x = 0; x < w; ++x) {
      for (int32_t y = 0; y < h; ++y) {
        Vector2& v = u.cell(x, y);
        const double bb = b.cell(x, y);
        const Vector2 ll = l.cell(x, y);
        const Vector2 cc = c.cell(x, y);
        v.x = ((1 - bb) * v.x + 4 * mu * ll.x) + cc.x;
        v.y = ((1 - bb) * v.y + 4 * mu * ll.y) + cc.y;
      }
    }
    if (iterations % 10 == 0) progress.update(static_cast<double>(k) / iterations);
  }
  return u;
}

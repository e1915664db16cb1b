#include "core/procedures/object_hints_brush.h"

#include <algorithm>
#include <cmath>

using vilo::object::Hint;

HintsBrush::HintsBrush(int width, int height, std::shared_ptr<const std::vector<Hint>> initial)
    : width_(width), height_(height) {
  if (initial && initial->size() == static_cast<size_t>(width) * height &&
      std::any_of(initial->begin(), initial->end(), [](Hint h) { return h != Hint::none; })) {
    hints_ = std::make_shared<std::vector<Hint>>(*initial);
  }
}

HintsBrush::Box HintsBrush::paint(double x0, double y0, double x1, double y1, double radius,
                                  Hint hint) {
  Box box;
  // What is not a number paints nothing (and makes no hints); the box is
  // clamped to the drawable while still a double, so that a stroke or a
  // radius past any pixel range still covers what it reaches.
  const bool finite =
      std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
  if (!finite || !(radius >= 0)) return box;
  auto pixel = [](double v, int size) {
    return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(size)));
  };
  box.x0 = pixel(std::floor(std::min(x0, x1) - radius), width_);
  box.y0 = pixel(std::floor(std::min(y0, y1) - radius), height_);
  box.x1 = pixel(std::ceil(std::max(x0, x1) + radius) + 1, width_);
  box.y1 = pixel(std::ceil(std::max(y0, y1) + radius) + 1, height_);
  if (box.x0 >= box.x1 || box.y0 >= box.y1) return box;
  // A run may still hold the vector: it keeps its own, painting goes on in
  // a copy.
  if (!hints_) {
    hints_ = std::make_shared<std::vector<Hint>>(static_cast<size_t>(width_) * height_, Hint::none);
  } else if (hints_.use_count() > 1) {
    hints_ = std::make_shared<std::vector<Hint>>(*hints_);
  }
  const double dx = x1 - x0, dy = y1 - y0;
  const double length2 = dx * dx + dy * dy;
  for (int y = box.y0; y < box.y1; ++y) {
    for (int x = box.x0; x < box.x1; ++x) {
      // Distance from the pixel's centre to the segment.
      const double px = x + 0.5 - x0, py = y + 0.5 - y0;
      const double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
      const double ex = px - t * dx, ey = py - t * dy;
      if (ex * ex + ey * ey <= radius * radius)
        (*hints_)[static_cast<size_t>(y) * width_ + x] = hint;
    }
  }
  return box;
}

void HintsBrush::clear() { hints_.reset(); }

std::shared_ptr<const std::vector<Hint>> HintsBrush::hints() const { return hints_; }

Hint HintsBrush::at(int x, int y) const {
  return hints_ ? (*hints_)[static_cast<size_t>(y) * width_ + x] : Hint::none;
}

#pragma once
// The contour stage's force field, computed only where the contour goes: a
// per-pixel value (the clipped log ratio of the two models) and its Gaussian
// blur are filled in tile by tile the first time a contour point reads them.
// Most of the working copy is never visited between two re-learns, so most
// of the costly per-pixel ratios are never evaluated. Tiles are computed on
// threads, each on its own and in blur()'s order of sums, so the values are
// those of a whole-plane pass for every thread count.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/object/object_select.h"
#include "core/object/plane.h"

namespace vilo::object {

class LazyField {
 public:
  // value(i): the unblurred value of pixel i (called from several threads).
  LazyField(int32_t width, int32_t height, float sigma, int threads,
            std::function<float(size_t)> value);
  // Makes field() valid wherever a bilinear sample (Plane::sample) at one of
  // the rings' points reads.
  void prepare(const std::vector<Ring>& rings);
  // The blurred values; valid only where prepare() has been.
  const Plane& field() const { return blurred_; }

 private:
  static constexpr int kTile = 8;
  int tile_of(int x, int y) const { return (y / kTile) * tiles_x_ + x / kTile; }
  void compute_values(int tile);
  void compute_blur(int tile);
  int32_t w_, h_;
  int threads_;
  std::vector<float> taps_;
  int radius_;
  int tiles_x_, tiles_y_;
  std::function<float(size_t)> value_;
  Plane raw_, blurred_;
  std::vector<uint8_t> raw_done_, blur_done_;
};

}  // namespace vilo::object

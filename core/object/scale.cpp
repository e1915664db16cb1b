/*
 * Shrinks images and masks by averaging, for each output pixel, the input area under it. Both
 * scale_area forms clip the wanted part to the source, limit the output size to that part, and
 * pass a reader and a row writer to one shared resample. That builds a table of weighted input
 * cells per axis, then works through bands of output rows on threads, each band with its own row
 * of sums. A stop seen by the watch leaves rows unwritten, so the callers then return an empty
 * result.
 */
#include "core/object/scale.h"

#include <algorithm>
#include <cmath>

#include "core/object/parallel.h"

namespace vilo::object {
namespace {

struct Tap {
  int32_t index;
  float weight;
};
// For each output cell, the input cells it covers with their share.
struct Taps {
  std::vector<int32_t> begin;  // out + 1 entries into taps
  std::vector<Tap> taps;
};

// Cuts `count` input cells into `out` equal spans and lists the cells under each span, weighted by
// the share of the span they cover, so a span's weights add up to 1 but for rounding. With count 5
// and out 2 a span is 2.5 cells: the first takes cells 0 and 1 at 0.4 and cell 2 at 0.2, the
// second takes the other half of cell 2 at 0.2 and cells 3 and 4 at 0.4.
Taps area_taps(int32_t first, int32_t count, int32_t out) {
  Taps t;
  t.begin.reserve(out + 1);
  const double step = static_cast<double>(count) / out;
  for (int32_t o = 0; o < out; ++o) {
    t.begin.push_back(static_cast<int32_t>(t.taps.size()));
    const double a = o * step, b = (o + 1) * step;
    const int32_t i0 = static_cast<int32_t>(std::floor(a));
    // Rounding can put the last b just above count; the limit keeps the index inside the source.
    const int32_t i1 = std::min(count, static_cast<int32_t>(std::ceil(b)));
    for (int32_t i = i0; i < i1; ++i) {
      const double cover = std::min<double>(b, i + 1) - std::max<double>(a, i);
      // Indices are stored with `first` added, so the readers get whole-image coordinates, not
      // ones within the part.
      if (cover > 0) t.taps.push_back({first + i, static_cast<float>(cover / step)});
    }
  }
  // The closing entry lets the last cell find its end at begin[o + 1] like the others.
  t.begin.push_back(static_cast<int32_t>(t.taps.size()));
  return t;
}

// A rectangle wholly outside gives width or height 0 rather than a negative size, which is what
// the callers test for.
Rect clip(Rect r, int32_t w, int32_t h) {
  const int32_t x0 = std::max(0, r.x), y0 = std::max(0, r.y);
  const int32_t x1 = std::min(w, r.x + r.width), y1 = std::min(h, r.y + r.height);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Separable area resampling of interleaved values read through `get`.
template <class Get, class Put>
void resample(Rect src, int32_t ow, int32_t oh, int32_t c, int threads, CancelWatch* watch, Get get,
              Put put) {
  const Taps tx = area_taps(src.x, src.width, ow);
  const Taps ty = area_taps(src.y, src.height, oh);
  // A look after every kPixelsPerLook pixels read (none on a small image).
  const int64_t read_per_row = static_cast<int64_t>(src.width) * src.height / std::max(1, oh);
  const int rows = rows_per_look(read_per_row);
  parallel_bands(threads, oh, [&](int b, int e) {
    // One row of sums per band, so threads share only the tap tables and the source.
    std::vector<float> acc(static_cast<size_t>(ow) * c);
    for (int y = b; y < e; ++y) {
      // Returning here leaves the rest of the band unwritten; the caller must ask said_stop()
      // before it uses the output.
      if (watch && (y - b + 1) % rows == 0 && watch->stopped()) return;
      std::fill(acc.begin(), acc.end(), 0.f);
      for (int32_t k = ty.begin[y]; k < ty.begin[y + 1]; ++k) {
        const Tap vy = ty.taps[k];
        for (int32_t x = 0; x < ow; ++x)
          for (int32_t t = tx.begin[x]; t < tx.begin[x + 1]; ++t) {
            const Tap vx = tx.taps[t];
            const float wgt = vx.weight * vy.weight;
            for (int32_t ch = 0; ch < c; ++ch)
              acc[static_cast<size_t>(x) * c + ch] += wgt * get(vx.index, vy.index, ch);
          }
      }
      put(y, acc);
    }
  });
}

}  // namespace

ObjectImage scale_area(const ObjectImage& image, Rect from, int32_t out_width, int32_t out_height,
                       int threads, CancelWatch* watch) {
  ObjectImage out;
  const Rect src = clip(from, image.width, image.height);
  if (src.width == 0 || src.height == 0) return out;
  // No side is ever enlarged: each output cell spans at least one input cell.
  out.width = std::clamp(out_width, 1, src.width);
  out.height = std::clamp(out_height, 1, src.height);
  out.channels = image.channels;
  out.has_alpha = image.has_alpha;
  const int32_t c = image.channels;
  // Sized in full before the threads start, so that each can copy its rows to their own place
  // without locking.
  out.pixels.assign(static_cast<size_t>(out.width) * out.height * c, 0.f);
  const int32_t iw = image.width;
  resample(
      src, out.width, out.height, c, threads, watch,
      [&](int32_t x, int32_t y, int32_t ch) {
        return stored_value(image.pixels[(static_cast<size_t>(y) * iw + x) * c + ch]);
      },
      [&](int y, const std::vector<float>& row) {
        std::copy(row.begin(), row.end(),
                  out.pixels.begin() + static_cast<ptrdiff_t>(y) * out.width * c);
      });
  if (watch && watch->said_stop()) return ObjectImage();
  return out;
}

ObjectImage scale_down(const ObjectImage& image, int64_t max_pixels, int threads) {
  const int64_t n = static_cast<int64_t>(image.width) * image.height;
  // A limit of 0 or less means no limit.
  if (n <= max_pixels || max_pixels <= 0) return image;
  // Area goes with the square of the scale, hence the root: 4000 x 3000 with a limit of 3,000,000
  // gives 0.5, so 2000 x 1500.
  const double s = std::sqrt(static_cast<double>(max_pixels) / static_cast<double>(n));
  const auto ow = static_cast<int32_t>(std::max(1.0, std::floor(image.width * s)));
  const auto oh = static_cast<int32_t>(std::max(1.0, std::floor(image.height * s)));
  return scale_area(image, {0, 0, image.width, image.height}, ow, oh, threads);
}

ByteMask scale_area(const ByteMask& mask, Rect from, int32_t out_width, int32_t out_height,
                    int threads, CancelWatch* watch) {
  ByteMask out;
  const Rect src = clip(from, mask.width, mask.height);
  if (src.width == 0 || src.height == 0) return out;
  out.width = std::clamp(out_width, 1, src.width);
  out.height = std::clamp(out_height, 1, src.height);
  out.values.assign(static_cast<size_t>(out.width) * out.height, 0);
  const int32_t iw = mask.width;
  resample(
      src, out.width, out.height, 1, threads, watch,
      [&](int32_t x, int32_t y, int32_t) {
        return static_cast<float>(mask.values[static_cast<size_t>(y) * iw + x]);
      },
      [&](int y, const std::vector<float>& row) {
        // Rounded before clamping, as the float weights may add up to slightly more than 1. A cell
        // half over 255 and half over 0 averages 127.5 and becomes 128.
        for (int32_t x = 0; x < out.width; ++x)
          out.values[static_cast<size_t>(y) * out.width + x] =
              static_cast<uint8_t>(std::clamp(std::lround(row[x]), 0L, 255L));
      });
  if (watch && watch->said_stop()) return ByteMask();
  return out;
}

}  // namespace vilo::object

/*
 * Computes the scales, outlines and pixel buffers that a host needs to draw the preview. The fit
 * scale is the lower bound of the zoom steps and also sets the size at which the start outline is
 * traced. The picture and the hints tint go into separate 32-bit buffers supplied by the caller,
 * so a stroke can be redrawn by rewriting part of the tint alone. These functions keep no state;
 * PreviewTiming does, fed by drew() at each redraw and summed up by report().
 */
#include "core/procedures/object_preview_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "core/object/outline.h"
#include "core/object/scale.h"

using vilo::object::ByteMask;
using vilo::object::Hint;
using vilo::object::ObjectImage;
using vilo::object::ObjectOutline;

namespace {

constexpr uint32_t TINT_ALPHA = 110;  // of 255

double elapsed_ms(std::chrono::steady_clock::time_point from,
                  std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Clamped before scaling, because a value outside 0..1 would wrap around in the cast to a byte.
uint8_t byte_of(float value) {
  return static_cast<uint8_t>(std::lround(std::clamp(value, 0.f, 1.f) * 255.f));
}

}  // namespace

// The margins leave 504 x 384 pixels: a 2000 x 1000 drawable gives min(1, 0.252, 0.384) = 0.252. A
// size of zero counts as 1, to avoid dividing by it.
double preview_fit(int width, int height) {
  return std::min(
      {1.0, static_cast<double>(PREVIEW_VIEW_WIDTH - 2 * PREVIEW_VIEW_MARGIN) / std::max(1, width),
       static_cast<double>(PREVIEW_VIEW_HEIGHT - 2 * PREVIEW_VIEW_MARGIN) / std::max(1, height)});
}

// With a fit of 0.3, zooming in from 0.3 gives 0.5, and zooming out again gives 0.25, raised to
// 0.3. The 1e-6 absorbs rounding in the logarithm: a scale a hair below 2 would otherwise step in
// to 2 and seem stuck. `scale` must be above zero.
double preview_zoom_step(double scale, double fit, int direction) {
  const double level = std::log2(scale);
  double next = fit;
  if (direction > 0) {
    next = std::exp2(std::floor(level + 1e-6) + 1);
  } else if (direction < 0) {
    next = std::exp2(std::ceil(level - 1e-6) - 1);
  }
  return std::clamp(next, fit, PREVIEW_MAX_ZOOM);
}

ObjectOutline preview_start_outline(const vilo::object::ObjectStart& start, int width, int height,
                                    double fit, int threads) {
  ObjectOutline outline;
  // A mask whose width does not match the drawable is not traced; the whole drawable's frame
  // stands in for it.
  if (start.frame || start.inside.width != width) {
    outline.rings.push_back(
        {{{0, 0}, {0, 1.0 * height}, {1.0 * width, 1.0 * height}, {1.0 * width, 0}}});
    return outline;
  }
  const double scale = std::min(1.0, fit);
  const int w = std::max(1, static_cast<int>(std::lround(width * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(height * scale)));
  const ByteMask reduced =
      vilo::object::scale_area(start.inside, {0, 0, width, height}, w, h, threads);
  outline = vilo::object::trace_mask(reduced);
  // Maps back by the rounded sizes, not by 1 / scale. A 5000 x 3 drawable at 0.1008 becomes 504 x
  // 1, so heights must grow by 3; 1 / scale would stretch them by 9.9.
  const double sx = static_cast<double>(width) / w, sy = static_cast<double>(height) / h;
  for (vilo::object::Ring& ring : outline.rings) {
    for (auto& p : ring.points) p.x *= sx, p.y *= sy;
  }
  return outline;
}

ObjectImage preview_picture_copy(const ObjectImage& image, double scale, int threads) {
  const int w = std::max(1, static_cast<int>(std::lround(image.width * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(image.height * scale)));
  return vilo::object::scale_area(image, {0, 0, image.width, image.height}, w, h, threads);
}

void preview_picture_rgb24(const ObjectImage& image, uint8_t* data, int stride) {
  // Channels without alpha; unless there are three, the first serves as grey for red, green and
  // blue.
  const int colour = image.channels - (image.has_alpha ? 1 : 0);
  for (int y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < image.width; ++x) {
      const float* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * image.channels];
      float r = p[0], g = colour == 3 ? p[1] : p[0], b = colour == 3 ? p[2] : p[0];
      if (image.has_alpha) {
        const float a = std::clamp(p[image.channels - 1], 0.f, 1.f);
        // The checks are 8 pixels of this image wide, whatever its scale. At alpha 0.25 on a light
        // check, a channel becomes a quarter of its value plus 0.45.
        const float check = ((x / 8 + y / 8) % 2) ? 0.6f : 0.4f;
        r = r * a + check * (1 - a), g = g * a + check * (1 - a), b = b * a + check * (1 - a);
      }
      row[x] = (uint32_t{byte_of(r)} << 16) | (uint32_t{byte_of(g)} << 8) | byte_of(b);
    }
  }
}

uint32_t preview_tint_of(Hint hint) {
  // Colour is multiplied by alpha and rounded down, so no channel exceeds alpha: green (40, 220,
  // 60) becomes (17, 94, 25) at alpha 110.
  auto premultiplied = [](uint32_t r, uint32_t g, uint32_t b) {
    return (TINT_ALPHA << 24) | ((r * TINT_ALPHA / 255) << 16) | ((g * TINT_ALPHA / 255) << 8) |
           (b * TINT_ALPHA / 255);
  };
  switch (hint) {
    case Hint::object:
      return premultiplied(40, 220, 60);
    case Hint::background:
      return premultiplied(230, 40, 40);
    case Hint::none:
      break;
  }
  return 0;
}

void preview_tint_area(const HintsBrush& brush, int width, int height, double copy_scale,
                       int copy_width, int copy_height, uint8_t* data, int stride, int x0, int y0,
                       int x1, int y1) {
  const double c = copy_scale;
  // Rounded outwards, so that copy pixels only partly covered are redrawn too: at scale 0.25,
  // drawable column 10 alone gives copy column 2.
  const int cx0 = std::max(0, static_cast<int>(std::floor(x0 * c)));
  const int cy0 = std::max(0, static_cast<int>(std::floor(y0 * c)));
  const int cx1 = std::min(copy_width, static_cast<int>(std::ceil(x1 * c)));
  const int cy1 = std::min(copy_height, static_cast<int>(std::ceil(y1 * c)));
  const double sx = static_cast<double>(width) / copy_width;
  const double sy = static_cast<double>(height) / copy_height;
  for (int y = cy0; y < cy1; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    const int dy = std::min(height - 1, static_cast<int>((y + 0.5) * sy));
    for (int x = cx0; x < cx1; ++x) {
      // Takes the hint under the copy pixel's centre: with four drawable pixels to one, column 2
      // reads drawable column 10.
      const int dx = std::min(width - 1, static_cast<int>((x + 0.5) * sx));
      // Zero is written as well, which wipes the old tint after the hints are cleared.
      row[x] = brush.empty() ? 0 : preview_tint_of(brush.at(dx, dy));
    }
  }
}

void PreviewTiming::drew(bool moving) {
  if (!enabled) return;
  const auto now = std::chrono::steady_clock::now();
  if (!drawn) {
    std::fprintf(stderr, "vilo preview: first drawing %.0f ms after the dialog opened\n",
                 elapsed_ms(opened, now));
  } else if (moving) {
    // Counts only gaps between two moving redraws in a row, so the rest between two runs does not
    // distort the figures.
    if (last_moving) moving_gaps.push_back(elapsed_ms(last_draw, now));
  }
  drawn = true;
  last_moving = moving;
  last_draw = now;
}

void PreviewTiming::report(int width, int height) const {
  if (!enabled) return;
  if (moving_gaps.empty()) {
    std::fprintf(stderr, "vilo preview: %dx%d: no redraws while the contour moved\n", width,
                 height);
    return;
  }
  // Sorted in a copy, as the gaps stay in draw order. For an even count the median is the upper
  // middle one: of 80, 90, 100 and 120 it is 100.
  std::vector<double> gaps = moving_gaps;
  std::sort(gaps.begin(), gaps.end());
  const double mean =
      std::accumulate(gaps.begin(), gaps.end(), 0.0) / static_cast<double>(gaps.size());
  std::fprintf(stderr,
               "vilo preview: %dx%d: %zu redraws while the contour moved, interval mean %.0f ms, "
               "median %.0f ms, max %.0f ms\n",
               width, height, gaps.size(), mean, gaps[gaps.size() / 2], gaps.back());
}

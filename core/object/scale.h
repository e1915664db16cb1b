#pragma once
// Area-averaging scale-down of drawables and masks: each output pixel is the
// mean of the input area it covers, so a reduced copy keeps the look (mean
// colour, how much texture shows) that the engine learns from.

#include <cstddef>
#include <cstdint>

#include "core/object/cancel_watch.h"
#include "core/object/object_select.h"

namespace vilo::object {

struct Rect {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

// The part `from` of the image (clipped to it) scaled to out_width x
// out_height (each at least 1, at most the part's size). Empty when the part
// is empty, or when `watch` (looked at every output row) said stop.
ObjectImage scale_area(const ObjectImage& image, Rect from, int32_t out_width, int32_t out_height,
                       int threads, CancelWatch* watch = nullptr);

// The whole image scaled so that it has at most max_pixels pixels, keeping
// its aspect (a copy when it already fits).
ObjectImage scale_down(const ObjectImage& image, int64_t max_pixels, int threads);

// As scale_area, for a mask (values rounded).
ByteMask scale_area(const ByteMask& mask, Rect from, int32_t out_width, int32_t out_height,
                    int threads, CancelWatch* watch = nullptr);

}  // namespace vilo::object

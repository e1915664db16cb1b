#pragma once
// The working copy every stage before the full-size pass runs on: a crop of
// the drawable around the start (with room for the bands the models learn
// from), area-averaged to about the pixels the effort asks for, and the
// start, its bound, the frame's border strip and the hints on the same grid.

#include <cstdint>
#include <vector>

#include "core/object/features.h"
#include "core/object/object_select.h"
#include "core/object/plane.h"
#include "core/object/scale.h"

namespace vilo::object {

constexpr int32_t kMinSide = 8;  // smaller drawables have no room for a band around an object
constexpr int kRing = 2;         // pixels each side of the outline left out of training
constexpr int kBand = 20;        // width of the outside training bands
constexpr int kFrameStrip = 6;   // the border strip that is background for a frame start

struct Work {
  Rect crop;
  int32_t w = 0, h = 0;
  double sx = 1, sy = 1;  // working pixels per drawable pixel
  ObjectImage image;
  std::vector<uint8_t> start;        // 1 inside the start
  std::vector<uint8_t> bound;        // 1 where the object may be: the start plus reach
  std::vector<uint8_t> strip;        // a frame start's border strip
  std::vector<int8_t> hint;          // +1 object, -1 background
  Plane start_distance;              // to the nearest start pixel
  const Features* colour = nullptr;  // colour alone, for the strokes' zones
  // Per pixel, the start part nearest to it, for a start of many parts
  // (null for one part or a frame): the ground is learned from each part's
  // surroundings as much as the object is from its inside.
  const std::vector<int32_t>* part_of = nullptr;
  int32_t parts = 1;
  bool frame = false;
  int threads = 1;
  size_t size() const { return static_cast<size_t>(w) * h; }
};

// The extent of the start and of any object strokes in drawable pixels
// (inclusive), or the whole drawable for a frame.
struct StartBox {
  int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
};

// About how many pixels the working copy has at the params' effort.
double working_pixels(const ObjectParams& params);

// Drawable pixels kept around the start's box when the copy is at full size.
int32_t working_pad(const ObjectParams& params);

// The copy of `image` around `box`; the start read from `start` unless
// `frame`. Leaves features (`colour`) unset. The layer is read row by row
// (most of it, on a large layer a quarter of a second on one thread),
// looking at `watch` (a run's observer, asked on the calling thread only)
// as it goes: its image empty when the watch said stop.
Work make_working_copy(const ObjectImage& image, const ObjectStart& start,
                       const std::vector<Hint>* hints, const ObjectParams& params,
                       const StartBox& box, bool frame, int threads,
                       ObjectObserver* watch = nullptr);

// Distance of each pixel to the nearest pixel outside (in) and inside (out)
// a mask.
struct Distances {
  Plane in, out;
};
Distances distances(const Work& wk, const std::vector<uint8_t>& mask);

// Intersection over union of two 0/1 masks of one size (1 when both are empty).
double mask_iou(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// A 0/1 mask as 0/255 coverage.
ByteMask as_byte_mask(const std::vector<uint8_t>& mask, int32_t width, int32_t height);

// The outer rings of an outline (holes dropped).
std::vector<Ring> outer_rings(ObjectOutline outline);

// Rings on the working grid in drawable pixels.
ObjectOutline to_drawable(const std::vector<Ring>& rings, const Work& wk);

}  // namespace vilo::object

#pragma once
// A drawable's look at thumbnail size, as luminance over black: enough to
// tell the layer a run read from the same layer flipped, rotated or painted
// over since (its offsets and size unchanged), and the same across a change
// of mode or precision. A result computed from the old look does not fit
// the new one.

#include <cstdint>
#include <vector>

struct DrawableLook {
  int width = 0, height = 0;
  std::vector<uint8_t> values;  // one per thumbnail pixel
};

// From the host's thumbnail: `bpp` 1 (grey), 2 (grey, alpha), 3 (RGB) or 4
// (RGBA) bytes a pixel, rows without padding. Empty for anything else.
DrawableLook look_of_thumbnail(const uint8_t* bytes, int width, int height, int bpp);

// Whether two looks show the same picture: the same size, and values that
// rise and fall together (a correlation near 1), whatever the brightness
// scale of each. Two empty looks (no thumbnail to be had) count as alike.
bool looks_alike(const DrawableLook& a, const DrawableLook& b);

// A drawable as a run read it: its offsets and size, and its look.
struct DrawableAsRead {
  int x = 0, y = 0, width = 0, height = 0;
  DrawableLook look;
};

// Why a result computed from the drawable as `read` does not fit it as it is
// `now` (a text the host translates), or nullptr when it still fits.
const char* drawable_change(const DrawableAsRead& read, const DrawableAsRead& now);

// What a run says when its image was closed or its drawable removed while it
// went on (a text the host translates).
extern const char* const DRAWABLE_GONE;

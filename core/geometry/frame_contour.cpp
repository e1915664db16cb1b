#include "core/geometry/frame_contour.h"

StrokePoints frame_contour(uint32_t width, uint32_t height) {
  // Unsigned on purpose: a 0-wide drawable wraps around instead of giving -1,
  // as the host's own unsigned sizes would.
  const double right = static_cast<double>(width - 1u);
  const double bottom = static_cast<double>(height - 1u);
  const double corners[4][2] = {{0, 0}, {right, 0}, {right, bottom}, {0, bottom}};

  StrokePoints frame;
  frame.length = 24;
  frame.coords.reset(new double[24]);
  double* out = frame.coords.get();
  for (const auto& corner : corners) {
    for (int copy = 0; copy < 3; ++copy) {  // in-handle, anchor, out-handle
      *out++ = corner[0];
      *out++ = corner[1];
    }
  }
  return frame;
}

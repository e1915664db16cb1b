/*
 * Checks the corner points frame_contour returns for an image size, stored as x, y pairs in one
 * flat array.
 */
#include <gtest/gtest.h>

#include "core/geometry/frame_contour.h"

TEST(Frame, HasEachCornerThreeTimesClockwiseFromTopLeft) {
  const StrokePoints frame = frame_contour(130, 40);
  // The length counts coordinates, not points: 4 corners, 3 times each, 2 numbers per point.
  ASSERT_EQ(frame.length, 24);
  const double expected[12][2] = {{0, 0},    {0, 0},    {0, 0},    {129, 0}, {129, 0}, {129, 0},
                                  {129, 39}, {129, 39}, {129, 39}, {0, 39},  {0, 39},  {0, 39}};
  for (int k = 0; k < 12; ++k) {
    EXPECT_EQ(frame.coords[2 * k], expected[k][0]) << "point " << k;
    EXPECT_EQ(frame.coords[2 * k + 1], expected[k][1]) << "point " << k;
  }
}

TEST(Frame, OfASinglePixelIsTwelveOrigins) {
  // The far corner is at size - 1, here 0, so all corners coincide.
  const StrokePoints frame = frame_contour(1, 1);
  ASSERT_EQ(frame.length, 24);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(frame.coords[i], 0.0) << i;
}

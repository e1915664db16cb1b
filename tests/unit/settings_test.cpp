/*
 * Pins the default settings record, its field values as well as its raw bytes, and the rule for
 * when an integer flag counts as on.
 */
#include "core/procedures/settings.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Settings, DefaultsHoldTheDocumentedValuesAndZeroGaps) {
  const SnakeSettings& d = SETTINGS_DEFAULTS;
  EXPECT_EQ(d.iterations, 500);
  EXPECT_EQ(d.image_force, 1);
  EXPECT_EQ(d.gvf_iterations, 40);
  EXPECT_EQ(d.gvf_noise, 0.2);
  EXPECT_EQ(d.tension, 1.0);
  EXPECT_EQ(d.flexure, 0.7);
  EXPECT_EQ(d.image_weight, 2.0);
  EXPECT_EQ(d.stopping, 1);
  EXPECT_EQ(d.iterations_force, 1);
  EXPECT_EQ(d.auto_iterations, 1);
  EXPECT_EQ(d.gaussian_blur, 0);
  EXPECT_EQ(d.blur_radius, 5.0);
  EXPECT_EQ(d.export_path, 0);

  // The gap bytes belong to no field compared above, so they can only be checked in a raw copy of
  // the record.
  unsigned char bytes[SETTINGS_SIZE];
  std::memcpy(bytes, &d, sizeof bytes);
  for (std::size_t gap : {12u, 13u, 14u, 15u, 76u, 77u, 78u, 79u}) {
    EXPECT_EQ(bytes[gap], 0) << "byte " << gap;
  }
}

TEST(Settings, FlagsCountAsOnOnlyWhenExactlyOne) {
  EXPECT_TRUE(flag_exactly_one(1));
  // These are all non-zero except 0, so a plain truth test would wrongly accept 2, -1 and 1 << 30.
  for (int32_t other : {0, 2, -1, 1 << 30}) EXPECT_FALSE(flag_exactly_one(other)) << other;
}

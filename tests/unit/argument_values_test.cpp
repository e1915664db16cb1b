#include "core/procedures/argument_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A record whose every field differs from the defaults and from each other,
// so a value landing in the wrong field shows.
SnakeSettings distinct_record() {
  SnakeSettings s = SETTINGS_DEFAULTS;
  s.iterations = 11;
  s.image_force = 0;
  s.gvf_iterations = 13;
  s.gvf_noise = 0.14;
  s.tension = 1.5;
  s.flexure = 0.25;
  s.image_weight = 2.75;
  s.stopping = 2;
  s.iterations_force = 0;
  s.auto_iterations = -1;
  s.gaussian_blur = 1;
  s.blur_radius = 7.5;
  s.export_path = 1;
  return s;
}

}  // namespace

TEST(ArgumentValues, RecordSurvivesTheWayToArgumentsAndBack) {
  const SnakeSettings original = distinct_record();
  SnakeSettings back = SETTINGS_DEFAULTS;
  settings_from_values(values_from_settings(original), back);
  EXPECT_EQ(std::memcmp(&original, &back, sizeof back), 0);
}

TEST(ArgumentValues, TensionAndFlexureArgumentsCarryTheCrossedFields) {
  const auto v = values_from_settings(distinct_record());
  EXPECT_EQ(SNAKE_ARGUMENTS[7].name, std::string("tension"));
  EXPECT_EQ(v[7].real, 0.25);  // the record's flexure
  EXPECT_EQ(SNAKE_ARGUMENTS[8].name, std::string("flexure"));
  EXPECT_EQ(v[8].real, 1.5);  // the record's tension
}

TEST(ArgumentValues, DefaultsOfTheArgumentsRunAsTheDefaultsRecord) {
  const auto d = argument_defaults();
  EXPECT_EQ(d[3].int32, 500);
  EXPECT_EQ(d[7].real, 0.7);
  EXPECT_EQ(d[8].real, 1.0);
  EXPECT_EQ(d[14].real, 5.0);
  SnakeSettings s{};
  settings_from_values(d, s);
  EXPECT_EQ(std::memcmp(&s, &SETTINGS_DEFAULTS, sizeof s), 0);
}

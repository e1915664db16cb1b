#pragma once
// The way back from a settings record to the sixteen argument values, for
// hosts that show the arguments themselves (named arguments with defaults,
// last values kept per argument). The inverse of settings_from_values,
// crossing included: the value at `tension` (7) is the record's flexure.

#include <array>

#include "core/procedures/arguments.h"

inline std::array<ArgumentValue, ARGUMENT_COUNT> values_from_settings(
    const SnakeSettings& settings) {
  std::array<ArgumentValue, ARGUMENT_COUNT> v{};
  v[3].int32 = settings.iterations;
  v[4].int32 = settings.image_force;
  v[5].int32 = settings.gvf_iterations;
  v[6].real = settings.gvf_noise;
  v[7].real = settings.flexure;  // crossed on purpose, see settings_from_values
  v[8].real = settings.tension;
  v[9].real = settings.image_weight;
  v[10].int32 = settings.stopping;
  v[11].int32 = settings.iterations_force;
  v[12].int32 = settings.auto_iterations;
  v[13].int32 = settings.gaussian_blur;
  v[14].real = settings.blur_radius;
  v[15].int32 = settings.export_path;
  return v;
}

// The values a call gets for arguments it leaves out: those of the defaults
// record, so a call naming no setting runs as a default interactive run.
inline std::array<ArgumentValue, ARGUMENT_COUNT> argument_defaults() {
  return values_from_settings(SETTINGS_DEFAULTS);
}

#pragma once
// The sixteen arguments of the two snake procedures, in their order: one
// table that every host registers from. Names are the script-facing ones
// with '_' (hosts that want '-' replace it). The settings'
// descriptions are marked for translation: GIMP 3 shows them translated,
// GIMP 2.10 registers them as they are.

#include <array>

#include "core/procedures/procedures.h"
#include "core/procedures/settings.h"
#include "core/translatable.h"

enum class ArgumentKind { int32, real, image, drawable };

struct ArgumentSpec {
  ArgumentKind kind;
  const char* name;
  const char* description;
};

constexpr std::array<ArgumentSpec, ARGUMENT_COUNT> SNAKE_ARGUMENTS = {{
    {ArgumentKind::int32, "run_mode", "Interactive, non-interactive"},
    {ArgumentKind::image, "image", "Input image"},
    {ArgumentKind::drawable, "drawable", "Input drawable"},
    {ArgumentKind::int32, "iterations", N_("Iterations")},
    {ArgumentKind::int32, "image_force", N_("Image force")},
    {ArgumentKind::int32, "gvf_iterations", N_("GVF iterations")},
    {ArgumentKind::real, "gvf_noise", N_("GVF noise parameter")},
    {ArgumentKind::real, "tension", N_("Tension weight")},
    {ArgumentKind::real, "flexure", N_("Flexure weight")},
    {ArgumentKind::real, "image_weight", N_("Image force weight")},
    {ArgumentKind::int32, "stopping", N_("Edge-stopping force")},
    {ArgumentKind::int32, "iterations_force", N_("Iterations force")},
    {ArgumentKind::int32, "auto_iterations", N_("Auto iterations")},
    {ArgumentKind::int32, "gaussian_blur", N_("Gaussian blur")},
    {ArgumentKind::real, "blur_radius", N_("Gaussian blur radius")},
    {ArgumentKind::int32, "export_path", N_("Export final path")},
}};

// One argument's value as a host hands it over.
union ArgumentValue {
  int32_t int32;
  double real;
};

// Copies arguments 3 to 15 of a non-interactive call into the settings,
// without range checks. `tension` (7) and `flexure` (8) cross over: scripts
// written for this plug-in rely on the crossing, so it stays.
inline void settings_from_values(const std::array<ArgumentValue, ARGUMENT_COUNT>& v,
                                 SnakeSettings& settings) {
  settings.iterations = v[3].int32;
  settings.image_force = v[4].int32;
  settings.gvf_iterations = v[5].int32;
  settings.gvf_noise = v[6].real;
  settings.flexure = v[7].real;  // crossed on purpose, see above
  settings.tension = v[8].real;
  settings.image_weight = v[9].real;
  settings.stopping = v[10].int32;
  settings.iterations_force = v[11].int32;
  settings.auto_iterations = v[12].int32;
  settings.gaussian_blur = v[13].int32;
  settings.blur_radius = v[14].real;
  settings.export_path = v[15].int32;
}

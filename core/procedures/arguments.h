#pragma once
// The sixteen arguments of the two snake procedures, in their order: one
// table that every host registers from. Names are the script-facing ones
// with '_' (hosts that want '-' replace it).

#include <array>

#include "core/procedures/procedures.h"
#include "core/procedures/settings.h"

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
    {ArgumentKind::int32, "iterations", "Iterations"},
    {ArgumentKind::int32, "image_force", "Image force"},
    {ArgumentKind::int32, "gvf_iterations", "GVF iterations"},
    {ArgumentKind::real, "gvf_noise", "GVF noise parameter"},
    {ArgumentKind::real, "tension", "Tension weight"},
    {ArgumentKind::real, "flexure", "Flexure weight"},
    {ArgumentKind::real, "image_weight", "Image force weight"},
    {ArgumentKind::int32, "stopping", "Edge-stopping force"},
    {ArgumentKind::int32, "iterations_force", "Iterations force"},
    {ArgumentKind::int32, "auto_iterations", "Auto iterations"},
    {ArgumentKind::int32, "gaussian_blur", "Gaussian blur"},
    {ArgumentKind::real, "blur_radius", "Gaussian blur radius"},
    {ArgumentKind::int32, "export_path", "Export final path"},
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

/*
 * Carries the snake settings between the shared argument table and a GIMP 3 procedure. Registering
 * and reading both walk the table from row 3 and build each property name with argument_property,
 * so a row's name and kind must serve both directions.
 */
#include "gimp3/config_settings.h"

#include <algorithm>
#include <limits>

#include "core/procedures/argument_values.h"
#include "gimp3/i18n.h"

std::string argument_property(const ArgumentSpec& spec) {
  std::string name = spec.name;
  std::replace(name.begin(), name.end(), '_', '-');
  return name;
}

void add_setting_arguments(GimpProcedure* procedure) {
  const auto defaults = argument_defaults();
  for (int k = 3; k < ARGUMENT_COUNT; ++k) {
    const ArgumentSpec& spec = SNAKE_ARGUMENTS[k];
    const std::string name = argument_property(spec);
    const char* text = _(spec.description);
    if (spec.kind == ArgumentKind::real) {
      // The lower bound is -max() because min() of a double is its smallest positive normal value,
      // not the most negative one.
      gimp_procedure_add_double_argument(
          procedure, name.c_str(), text, text, -std::numeric_limits<double>::max(),
          std::numeric_limits<double>::max(), defaults[k].real, G_PARAM_READWRITE);
    } else {
      gimp_procedure_add_int_argument(procedure, name.c_str(), text, text, G_MININT32, G_MAXINT32,
                                      defaults[k].int32, G_PARAM_READWRITE);
    }
  }
}

SnakeSettings settings_from_config(GimpProcedureConfig* config) {
  // Rows 0 to 2 are not read below and keep their defaults.
  std::array<ArgumentValue, ARGUMENT_COUNT> values = argument_defaults();
  for (int k = 3; k < ARGUMENT_COUNT; ++k) {
    const std::string name = argument_property(SNAKE_ARGUMENTS[k]);
    if (SNAKE_ARGUMENTS[k].kind == ArgumentKind::real) {
      // g_object_get writes through the pointer in the property's own type, so the local must be a
      // gdouble here and a gint in the other branch.
      gdouble value = 0;
      g_object_get(config, name.c_str(), &value, nullptr);
      values[k].real = value;
    } else {
      gint value = 0;
      g_object_get(config, name.c_str(), &value, nullptr);
      values[k].int32 = value;
    }
  }
  SnakeSettings settings = SETTINGS_DEFAULTS;
  settings_from_values(values, settings);
  return settings;
}

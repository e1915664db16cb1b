/*
 * Registers the object procedure's arguments from the shared table and reads them back by the same
 * names. The row's kind picks the GIMP type at registration, and each reader must use the matching
 * C type, since g_object_get cannot check the pointer it gets. The hints are read apart from the
 * settings.
 */
#include "gimp3/object_config.h"

#include "gimp3/i18n.h"

namespace {

const ObjectArgumentSpec& spec(ObjectArgument argument) { return OBJECT_ARGUMENTS[argument]; }

// GIMP 3 passes no hints as none, not -1, and keep-path as a boolean: their
// descriptions say so, where the shared table speaks of the 2.10 values.
const char* description(int argument) {
  // Returns the text untranslated: N_ only marks it for extraction, and add_object_arguments
  // passes the result through _().
  switch (argument) {
    case OBJECT_ARG_HINTS:
      return N_(
          "A channel of the image with brush hints, or none: white (192..255) marks sure "
          "object, mid grey (64..191) sure background, black (0..63) no hint");
    case OBJECT_ARG_KEEP_PATH:
      return N_("Also keep the result as a path named \"Vilo object\"");
    default:
      return OBJECT_ARGUMENTS[argument].description;
  }
}

// Only for arguments registered as doubles.
double real_of(GimpProcedureConfig* config, ObjectArgument argument) {
  gdouble value = 0;
  g_object_get(config, spec(argument).name, &value, nullptr);
  return value;
}

}  // namespace

void add_object_arguments(GimpProcedure* procedure) {
  // Relies on the table's order: rows before smoothness are skipped.
  for (int k = OBJECT_ARG_SMOOTHNESS; k < OBJECT_ARGUMENT_COUNT; ++k) {
    const ObjectArgumentSpec& s = OBJECT_ARGUMENTS[k];
    const char* text = _(description(k));
    switch (s.kind) {
      case ObjectArgumentKind::real:
        gimp_procedure_add_double_argument(procedure, s.name, text, text, s.minimum, s.maximum,
                                           s.fallback, G_PARAM_READWRITE);
        break;
      case ObjectArgumentKind::channel:
        // TRUE lets the argument be none, which object_hints_from_config returns as null.
        gimp_procedure_add_channel_argument(procedure, s.name, text, text, TRUE, G_PARAM_READWRITE);
        break;
      case ObjectArgumentKind::int32:  // keep-path, a flag of 0 or 1
        gimp_procedure_add_boolean_argument(procedure, s.name, text, text, s.fallback != 0,
                                            G_PARAM_READWRITE);
        break;
      case ObjectArgumentKind::image:
      case ObjectArgumentKind::drawable:
        break;
    }
  }
}

ObjectSettings object_settings_from_config(GimpProcedureConfig* config) {
  ObjectSettings settings = OBJECT_DEFAULTS;
  settings.smoothness = real_of(config, OBJECT_ARG_SMOOTHNESS);
  settings.reach = real_of(config, OBJECT_ARG_REACH);
  settings.effort = real_of(config, OBJECT_ARG_EFFORT);
  settings.edge_pull = real_of(config, OBJECT_ARG_EDGE_PULL);
  // Must be a gboolean, which is as wide as an int: a one-byte bool would be written past its end.
  gboolean keep = FALSE;
  g_object_get(config, spec(OBJECT_ARG_KEEP_PATH).name, &keep, nullptr);
  settings.keep_path = keep ? 1 : 0;
  return settings;
}

GimpChannel* object_hints_from_config(GimpProcedureConfig* config) {
  GimpChannel* channel = nullptr;
  // For an object property g_object_get adds a reference, so a channel that is not null needs a
  // g_object_unref from the caller.
  g_object_get(config, spec(OBJECT_ARG_HINTS).name, &channel, nullptr);
  return channel;
}

/*
 * Takes settings from raw stored bytes, checks them and maps them onto the engine's parameters.
 * Reading a record tests only size and version, so its values still have to go through the problem
 * check before they are mapped.
 */
#include "core/procedures/object_settings.h"

#include <cmath>
#include <cstring>

#include "core/translatable.h"

std::optional<ObjectSettings> object_record_of(const void* bytes, std::size_t size) {
  if (bytes == nullptr || size != sizeof(ObjectSettings)) return std::nullopt;
  ObjectSettings record;
  // Copied rather than read through a cast pointer, as the host's block need not be aligned for
  // doubles.
  std::memcpy(&record, bytes, sizeof record);
  if (record.version != OBJECT_RECORD_VERSION) return std::nullopt;
  return record;
}

namespace {

bool within(double value, ObjectArgument argument) {
  const ObjectArgumentSpec& spec = OBJECT_ARGUMENTS[argument];
  // Both ends belong to the range: a reach of 0 or 256 passes, 256.5 does not.
  return std::isfinite(value) && value >= spec.minimum && value <= spec.maximum;
}

}  // namespace

const char* object_settings_problem(const ObjectSettings& s) {
  if (!within(s.smoothness, OBJECT_ARG_SMOOTHNESS)) return N_("Smoothness must be from 0 to 1.");
  if (!within(s.reach, OBJECT_ARG_REACH)) return N_("Reach must be from 0 to 256 pixels.");
  if (!within(s.effort, OBJECT_ARG_EFFORT)) return N_("Effort must be from 0 to 1.");
  if (!within(s.edge_pull, OBJECT_ARG_EDGE_PULL)) return N_("Edge pull must be from 0 to 1.");
  if (s.keep_path != 0 && s.keep_path != 1) return N_("Keep path must be 0 or 1.");
  // The engine's own check has the last word on what it accepts.
  return vilo::object::validate(object_params_of(s));
}

// The range check comes first because converting a double too large for float is undefined.
vilo::object::ObjectParams object_params_of(const ObjectSettings& s) {
  vilo::object::ObjectParams params;
  params.smoothness = static_cast<float>(s.smoothness);
  params.reach = static_cast<float>(s.reach);
  params.effort = static_cast<float>(s.effort);
  params.edge_pull = static_cast<float>(s.edge_pull);
  return params;
}

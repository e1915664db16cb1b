#include "gimp2/object_record.h"

#include <libgimp/gimp.h>

#include <optional>
#include <vector>

bool load_object_record(ObjectSettings& settings, const char** problem) {
  const gint size = gimp_procedural_db_get_data_size(OBJECT_DATA_KEY);
  if (size <= 0) return true;
  // Read whatever size is stored into a block of that size: only then is it
  // judged, so a foreign block never overruns the record.
  std::vector<guint8> bytes(static_cast<size_t>(size));
  gimp_procedural_db_get_data(OBJECT_DATA_KEY, bytes.data());
  const std::optional<ObjectSettings> stored = object_record_of(bytes.data(), bytes.size());
  if (!stored) return true;
  if (const char* why = object_settings_problem(*stored)) {
    *problem = why;
    return false;
  }
  settings = *stored;
  return true;
}

void store_object_record(const ObjectSettings& settings) {
  gimp_procedural_db_set_data(OBJECT_DATA_KEY, &settings, sizeof settings);
}

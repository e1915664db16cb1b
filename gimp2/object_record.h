#pragma once
// The object procedure's settings as the host stores them between calls.

#include "core/procedures/object_settings.h"

// Loads the stored record into `settings`. A block of another size or
// version is ignored (settings unchanged, true). A record whose values are
// absurd is refused: false, with the untranslated problem in `*problem`
// and `settings` unchanged.
bool load_object_record(ObjectSettings& settings, const char** problem);
void store_object_record(const ObjectSettings& settings);

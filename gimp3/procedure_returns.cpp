/*
 * Builds the return values for a call that did not succeed, and counts drawables handed over as a
 * NULL-terminated array.
 */
#include "gimp3/procedure_returns.h"

// procedure_failure casts the status straight to GIMP's enum, so a differing number must stop the
// build here.
static_assert(static_cast<int>(CallStatus::success) == GIMP_PDB_SUCCESS);
static_assert(static_cast<int>(CallStatus::calling_error) == GIMP_PDB_CALLING_ERROR);
static_assert(static_cast<int>(CallStatus::cancel) == GIMP_PDB_CANCEL);
static_assert(static_cast<int>(CallStatus::execution_error) == GIMP_PDB_EXECUTION_ERROR);

GimpValueArray* procedure_failure(GimpProcedure* procedure, CallStatus status,
                                  const char* message) {
  // A null message yields a null error, and the status goes back alone.
  GError* error = message != nullptr
                      ? g_error_new_literal(g_quark_from_static_string("vilo"), 0, message)
                      : nullptr;
  // The return values take the error over.
  return gimp_procedure_new_return_values(procedure, static_cast<GimpPDBStatusType>(status), error);
}

int drawable_count(GimpDrawable** drawables) {
  int count = 0;
  for (GimpDrawable** d = drawables; d != nullptr && *d != nullptr; ++d) ++count;
  return count;
}

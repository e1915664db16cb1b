/*
 * Throws only on an exact match of the whole name; unset, callers carry on.
 */
#include "gimp2/fault_point.h"

#ifdef VILO_FAULT_INJECTION
#include <cstdlib>
#include <cstring>
#include <new>

void fault_point(const char* where) {
  const char* wanted = std::getenv("VILO_FAULT");
  if (wanted != nullptr && std::strcmp(wanted, where) == 0) throw std::bad_alloc();
}
#endif

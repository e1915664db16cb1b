#pragma once
// The user's "Number of threads to use" preference, as every run reads it.

#include <libgimp/gimp.h>

#include "core/procedures/thread_count.h"

inline int host_thread_count() {
  gchar* value = gimp_gimprc_query("num-processors");
  const int threads = thread_count_of(value);
  g_free(value);
  return threads;
}

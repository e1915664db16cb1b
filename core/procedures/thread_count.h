#pragma once
// The user's "Number of threads to use" preference as both hosts read it
// (the gimprc value "num-processors"): a missing, unreadable or non-positive
// value means one thread.

#include <cstdlib>

inline int thread_count_of(const char* num_processors) {
  const long threads = num_processors != nullptr ? std::strtol(num_processors, nullptr, 10) : 1;
  return threads < 1 ? 1 : threads > 1024 ? 1024 : static_cast<int>(threads);
}

#pragma once
// For measuring the host's share of a run: with VILO_STEP_TIMES set in the
// plug-in's environment, each timed step prints its wall time to stderr, and
// with VILO_REPORT_PEAK set the run ends by printing the process's peak
// resident memory. Both are silent otherwise and change nothing else.

#include <libgimp/gimp.h>

#include <cstdint>

class StepTime {
 public:
  explicit StepTime(const char* step);
  ~StepTime();
  StepTime(const StepTime&) = delete;
  StepTime& operator=(const StepTime&) = delete;

 private:
  const char* step_;
  int64_t start_;  // microseconds, monotonic; negative when not timing
};

// Prints the peak resident size (VmHWM) and its bytes per pixel of the
// drawable the run was given.
void report_peak_memory(gint32 drawable);

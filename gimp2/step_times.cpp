/*
 * Measures a run's cost for stderr: a StepTime takes the clock when built and prints when
 * destroyed, so its scope is what gets timed. Both switches test only that the variable exists, so
 * an empty value also turns them on.
 */
#include "gimp2/step_times.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Looked up once, at the first StepTime, and kept for the process.
bool timing() {
  static const bool on = std::getenv("VILO_STEP_TIMES") != nullptr;
  return on;
}

}  // namespace

StepTime::StepTime(const char* step)
    : step_(step), start_(timing() ? g_get_monotonic_time() : -1) {}

StepTime::~StepTime() {
  if (start_ < 0) return;
  std::fprintf(stderr, "vilo step %-16s %7.3f s\n", step_, (g_get_monotonic_time() - start_) / 1e6);
}

void report_peak_memory(gint32 drawable) {
  if (std::getenv("VILO_REPORT_PEAK") == nullptr) return;
  const double pixels =
      static_cast<double>(gimp_drawable_width(drawable)) * gimp_drawable_height(drawable);
  if (pixels <= 0) return;
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return;
  char line[256];
  long kilobytes = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    // The label is six characters; atol skips the blanks after it and stops before the unit.
    if (std::strncmp(line, "VmHWM:", 6) == 0) kilobytes = std::atol(line + 6);
  }
  std::fclose(status);
  if (kilobytes < 0) return;
  std::fprintf(stderr, "vilo peak %ld kB, %.1f bytes per drawable pixel\n", kilobytes,
               kilobytes * 1024.0 / pixels);
}

/*
 * Holds the scenario list and prints failed checks, flushing each line so that a later crash
 * cannot lose it.
 */
#include "scenario.h"

#include <cstdarg>

bool Checks::expect(bool condition, const std::string& what) {
  if (!condition) {
    ++failures;
    std::printf("  check failed: %s\n", what.c_str());
    std::fflush(stdout);
  }
  return condition;
}

// Built on first call, so registrars in other files can run in any order during static
// initialisation.
std::vector<ScenarioEntry>& scenario_registry() {
  static std::vector<ScenarioEntry> registry;
  return registry;
}

std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  char buffer[1024];
  // Cuts longer text to 1023 characters.
  std::vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  return buffer;
}

void expect_calling_errors() {
  std::printf("expecting calling errors\n");
  std::fflush(stdout);
}

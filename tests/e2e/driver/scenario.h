#pragma once
// A scenario is a script a user or script author could have written: build an
// image, call a procedure, look at what changed. Scenarios register
// themselves by name; the driver procedure runs one by name and prints
// "PASS name" or "FAIL name" after the failed checks.

#include <cstdio>
#include <string>
#include <vector>

struct Checks {
  int failures = 0;
  // Records a failed check with its context; returns the condition so a
  // scenario can stop early when later checks would be meaningless.
  bool expect(bool condition, const std::string& what);
};

using ScenarioFunction = void (*)(Checks&);

struct ScenarioEntry {
  const char* name;
  ScenarioFunction function;
};

std::vector<ScenarioEntry>& scenario_registry();

struct ScenarioRegistrar {
  ScenarioRegistrar(const char* name, ScenarioFunction function) {
    scenario_registry().push_back({name, function});
  }
};

// The build reads the names from this macro to register one test each.
#define SCENARIO(name)                                                     \
  static void scenario_##name(Checks& checks);                             \
  static const ScenarioRegistrar registrar_##name{#name, scenario_##name}; \
  static void scenario_##name(Checks& checks)

// Tells the runner that this scenario makes calls the host refuses, so its
// calling-error lines are expected.
void expect_calling_errors();

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

/*
 * Checks two decisions about a call: plan_run turns a procedure name, run mode and argument count
 * into a plan, and refused_arguments turns settings down for their GVF iteration count. Both tests
 * walk a table whose rows carry __LINE__, which SCOPED_TRACE prints so that a failure points at
 * its row.
 */
#include "core/procedures/run_plan.h"

#include <gtest/gtest.h>

namespace {

// The name, mode and count go into plan_run; the fields after them are the plan expected. Rows
// fill the struct by position, so a reordered field must be moved in every row.
struct Case {
  int line;
  const char* name;
  int32_t run_mode;
  int32_t argument_count;
  CallStatus status;
  SettingsSource source;
  // Swapping two of these in a row still compiles, so keep to this order.
  bool dialog, run, flush, store;
};

const Case kCases[] = {
    // The basic procedure never shows a dialog; interactive runs store.
    {__LINE__, "vilo-plug-in", 0, 3, CallStatus::success, SettingsSource::stored, false, true, true,
     true},
    {__LINE__, "vilo-plug-in-advanced", 0, 16, CallStatus::success, SettingsSource::stored, true,
     true, true, true},
    // Non-interactive: exactly sixteen arguments, no flush, no store.
    {__LINE__, "vilo-plug-in", 1, 16, CallStatus::success, SettingsSource::arguments, false, true,
     false, false},
    {__LINE__, "vilo-plug-in-advanced", 1, 16, CallStatus::success, SettingsSource::arguments,
     false, true, false, false},
    {__LINE__, "vilo-plug-in", 1, 15, CallStatus::calling_error, SettingsSource::defaults, false,
     false, false, false},
    {__LINE__, "vilo-plug-in", 1, 17, CallStatus::calling_error, SettingsSource::defaults, false,
     false, false, false},
    // Last values: stored record, flush, no dialog even for the advanced one.
    {__LINE__, "vilo-plug-in-advanced", 2, 3, CallStatus::success, SettingsSource::stored, false,
     true, true, false},
    // Unknown modes run with the defaults and flush, storing nothing.
    {__LINE__, "vilo-plug-in", 3, 16, CallStatus::success, SettingsSource::defaults, false, true,
     true, false},
    {__LINE__, "vilo-plug-in", -1, 16, CallStatus::success, SettingsSource::defaults, false, true,
     true, false},
    // The name is compared byte for byte.
    {__LINE__, "vilo-plug-in-other", 0, 16, CallStatus::calling_error, SettingsSource::defaults,
     false, false, false, false},
    {__LINE__, "VILO-PLUG-IN", 1, 16, CallStatus::calling_error, SettingsSource::defaults, false,
     false, false, false},
    {__LINE__, "", 2, 16, CallStatus::calling_error, SettingsSource::defaults, false, false, false,
     false},
};

TEST(RunPlan, FollowsNameRunModeAndArgumentCount) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const RunPlan plan = plan_run(c.name, c.run_mode, c.argument_count);
    // All six fields are compared even for a rejected call: with 15 arguments in mode 1,
    // calling_error must come with the defaults as source and all four flags false.
    EXPECT_EQ(plan.status, c.status);
    EXPECT_EQ(plan.source, c.source);
    EXPECT_EQ(plan.show_dialog, c.dialog);
    EXPECT_EQ(plan.run, c.run);
    EXPECT_EQ(plan.flush_displays, c.flush);
    EXPECT_EQ(plan.store_settings, c.store);
  }
}

}  // namespace

TEST(RefusedArguments, GvfIterationsAboveTheLimit) {
  struct Row {
    int line;
    int32_t gvf_iterations;
    bool refused;
  };
  // The limit itself is accepted and one more is refused; -7 passes, so a negative count is no
  // ground for refusal.
  const Row kRows[] = {{__LINE__, 40, false},
                       {__LINE__, -7, false},
                       {__LINE__, GVF_ITERATIONS_LIMIT, false},
                       {__LINE__, GVF_ITERATIONS_LIMIT + 1, true},
                       {__LINE__, 2147483617, true},
                       {__LINE__, INT32_MAX, true}};
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.line);
    // Starting from the defaults leaves the iteration count as the only difference between rows.
    SnakeSettings settings = SETTINGS_DEFAULTS;
    settings.gvf_iterations = r.gvf_iterations;
    // A null result means the settings are accepted.
    EXPECT_EQ(refused_arguments(settings) != nullptr, r.refused);
  }
}

#include "core/procedures/object_run_plan.h"

#include <gtest/gtest.h>

#include "core/procedures/object_settings.h"

namespace {

struct Case {
  int line;
  int32_t run_mode;
  int32_t argument_count;
  CallStatus status;
  SettingsSource source;
  bool dialog, hints, flush, store;
};

const Case kCases[] = {
    // Interactive: the stored record and the dialog, whose hints are painted
    // there; stored once the dialog said OK.
    {__LINE__, RUN_INTERACTIVE, 3, CallStatus::success, SettingsSource::stored, true, false, true,
     true},
    {__LINE__, RUN_INTERACTIVE, 9, CallStatus::success, SettingsSource::stored, true, false, true,
     true},
    // Non-interactive: all nine arguments, the hints channel among them.
    {__LINE__, RUN_NONINTERACTIVE, 9, CallStatus::success, SettingsSource::arguments, false, true,
     false, false},
    {__LINE__, RUN_NONINTERACTIVE, 8, CallStatus::calling_error, SettingsSource::defaults, false,
     false, false, false},
    {__LINE__, RUN_NONINTERACTIVE, 3, CallStatus::calling_error, SettingsSource::defaults, false,
     false, false, false},
    // Last values: the stored record; a Script-Fu call passes all nine and
    // its hints channel counts, a libgimp call may pass three and has none.
    {__LINE__, RUN_WITH_LAST_VALS, 9, CallStatus::success, SettingsSource::stored, false, true,
     true, false},
    {__LINE__, RUN_WITH_LAST_VALS, 3, CallStatus::success, SettingsSource::stored, false, false,
     true, false},
    // Fewer than run mode, image and drawable, or a mode that names none.
    {__LINE__, RUN_WITH_LAST_VALS, 2, CallStatus::calling_error, SettingsSource::defaults, false,
     false, false, false},
    {__LINE__, 3, 9, CallStatus::calling_error, SettingsSource::defaults, false, false, false,
     false},
    {__LINE__, -1, 9, CallStatus::calling_error, SettingsSource::defaults, false, false, false,
     false},
};

}  // namespace

TEST(ObjectRunPlan, FollowsRunModeAndArgumentCount) {
  static_assert(OBJECT_ARGUMENT_COUNT == 9);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const ObjectRunPlan plan = plan_object_run(c.run_mode, c.argument_count);
    EXPECT_EQ(plan.status, c.status);
    if (c.status != CallStatus::success) continue;
    EXPECT_EQ(plan.source, c.source);
    EXPECT_EQ(plan.show_dialog, c.dialog);
    EXPECT_EQ(plan.hints_argument, c.hints);
    EXPECT_EQ(plan.flush_displays, c.flush);
    EXPECT_EQ(plan.store_settings, c.store);
  }
}

/*
 * Decides from run mode and argument count alone where an object call's settings come from and
 * which side steps go with it. A refused call returns early, its other fields still at their
 * defaults.
 */
#include "core/procedures/object_run_plan.h"

#include "core/procedures/object_settings.h"

ObjectRunPlan plan_object_run(int32_t run_mode, int32_t argument_count) {
  ObjectRunPlan plan;
  if (argument_count < 3) {
    plan.status = CallStatus::calling_error;
    return plan;
  }
  switch (run_mode) {
    case RUN_INTERACTIVE:
      plan.source = SettingsSource::stored;
      plan.show_dialog = true;
      plan.store_settings = true;
      break;
    case RUN_NONINTERACTIVE:
      if (argument_count != OBJECT_ARGUMENT_COUNT) {
        plan.status = CallStatus::calling_error;
        return plan;
      }
      plan.source = SettingsSource::arguments;
      plan.hints_argument = true;
      break;
    case RUN_WITH_LAST_VALS:
      plan.source = SettingsSource::stored;
      // Three arguments are enough here, so the hints position can be read only when all nine
      // came.
      plan.hints_argument = argument_count == OBJECT_ARGUMENT_COUNT;
      break;
    default:
      plan.status = CallStatus::calling_error;
      return plan;
  }
  plan.flush_displays = run_mode != RUN_NONINTERACTIVE;
  return plan;
}

/*
 * Plans a call of either snake procedure from its name, run mode and argument count, and
 * separately screens settings for an excessive iteration count. An unknown name or a wrong
 * non-interactive argument count ends the plan before its run flag is set.
 */
#include "core/procedures/run_plan.h"

#include <cstring>

#include "core/procedures/procedures.h"

RunPlan plan_run(const char* procedure_name, int32_t run_mode, int32_t argument_count) {
  RunPlan plan;
  const bool basic = std::strcmp(procedure_name, PROCEDURE_BASIC) == 0;
  const bool advanced = std::strcmp(procedure_name, PROCEDURE_ADVANCED) == 0;
  if (!basic && !advanced) {
    plan.status = CallStatus::calling_error;
    return plan;
  }
  switch (run_mode) {
    case RUN_INTERACTIVE:
      plan.source = SettingsSource::stored;
      // The basic procedure shows no dialog even here, yet its settings are stored as well.
      plan.show_dialog = advanced;
      plan.store_settings = true;
      break;
    case RUN_NONINTERACTIVE:
      if (argument_count != ARGUMENT_COUNT) {
        plan.status = CallStatus::calling_error;
        return plan;
      }
      plan.source = SettingsSource::arguments;
      break;
    case RUN_WITH_LAST_VALS:
      plan.source = SettingsSource::stored;
      break;
    default:  // unknown modes run with the defaults
      break;
  }
  // Unknown run modes get here too: mode 7 runs with the defaults and flushes the displays.
  plan.run = true;
  plan.flush_displays = run_mode != RUN_NONINTERACTIVE;
  return plan;
}

const char* refused_arguments(const SnakeSettings& settings) {
  // The limit itself passes: 100000 is accepted, 100001 refused.
  if (settings.gvf_iterations > GVF_ITERATIONS_LIMIT) {
    return N_("GVF iterations above 100000 are refused: the field would take hours to diffuse.");
  }
  return nullptr;
}

#pragma once
// What one call of the object procedure does, decided from its run mode and
// argument count before anything touches the image.

#include <cstdint>

#include "core/procedures/run_plan.h"

struct ObjectRunPlan {
  CallStatus status = CallStatus::success;
  SettingsSource source = SettingsSource::defaults;
  bool show_dialog = false;     // interactive runs
  bool hints_argument = false;  // the call carries a hints channel argument
  bool flush_displays = false;  // every run but a non-interactive one
  bool store_settings = false;  // interactive runs, once the dialog said OK
};

// Non-interactive calls pass every argument; interactive and last-values
// calls need only run mode, image and drawable (a last-values call that
// passes them all uses its hints channel too). Unknown run modes are the
// caller's error.
ObjectRunPlan plan_object_run(int32_t run_mode, int32_t argument_count);

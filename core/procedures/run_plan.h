#pragma once
// What one call of a procedure does, decided from its name, run mode and
// argument count before anything touches the image. Kept free of the host so
// every combination can be checked on its own; the values are the host's.

#include <cstdint>

#include "core/procedures/settings.h"
#include "core/translatable.h"

enum class CallStatus : int32_t { execution_error = 0, calling_error = 1, success = 3, cancel = 4 };

enum RunModeValue : int32_t { RUN_INTERACTIVE = 0, RUN_NONINTERACTIVE = 1, RUN_WITH_LAST_VALS = 2 };

enum class SettingsSource { defaults, stored, arguments };

struct RunPlan {
  CallStatus status = CallStatus::success;  // the status when no dialog is cancelled
  SettingsSource source = SettingsSource::defaults;
  bool show_dialog = false;     // the advanced procedure, interactively
  bool run = false;             // select_object is called
  bool flush_displays = false;  // every run but a non-interactive one
  bool store_settings = false;  // interactive runs only
};

RunPlan plan_run(const char* procedure_name, int32_t run_mode, int32_t argument_count);

// Why a call that would show a dialog ends where there is no display to show
// it on (either procedure's dialog).
constexpr const char* NO_DIALOG_DISPLAY =
    N_("There is no display to show the dialog on: call the procedure "
       "non-interactively or with the last values. The image is unchanged.");

// The most diffusion steps a script may ask for: the dialog offers 10 to
// 100, and a field diffused far longer would keep the image busy for hours
// (and past about two thousand million steps it cannot be planned at all).
constexpr int32_t GVF_ITERATIONS_LIMIT = 100000;

// Why a non-interactive call's settings are refused, as a message id to
// translate; null when they are accepted.
const char* refused_arguments(const SnakeSettings& settings);

#include "gimp3/run.h"

#include <gegl.h>

#include <exception>
#include <new>

#include "core/procedures/procedures.h"
#include "core/procedures/run_plan.h"
#include "gimp3/config_settings.h"
#include "gimp3/i18n.h"
#include "gimp3/options_dialog.h"
#include "gimp3/procedure_returns.h"
#include "gimp3/run_target.h"
#include "gimp3/select_object.h"
#include "gtk/dialog_display.h"

static_assert(static_cast<int>(RUN_INTERACTIVE) == static_cast<int>(GIMP_RUN_INTERACTIVE));
static_assert(static_cast<int>(RUN_NONINTERACTIVE) == static_cast<int>(GIMP_RUN_NONINTERACTIVE));
static_assert(static_cast<int>(RUN_WITH_LAST_VALS) == static_cast<int>(GIMP_RUN_WITH_LAST_VALS));

GimpValueArray* run_snake_procedure(GimpProcedure* procedure, GimpRunMode run_mode,
                                    GimpImage* image, GimpDrawable** drawables,
                                    GimpProcedureConfig* config, gpointer) {
  // The snake follows one drawable's pixels; picking one of several for the
  // caller would hide a mistake.
  if (image == nullptr || drawable_count(drawables) != 1) {
    return procedure_failure(procedure, CallStatus::calling_error,
                             _("Vilo works on exactly one drawable: select one layer or channel."));
  }
  // A drawable of another image would be read in place of this image's own.
  if (gimp_item_get_image(GIMP_ITEM(drawables[0])) != image) {
    return procedure_failure(procedure, CallStatus::calling_error,
                             _("The drawable does not belong to the image."));
  }
  // GIMP has already filled the config from the arguments or the last
  // values, and keeps it as the next last values: only the dialog, the
  // display flush and the status are decided here. The argument count is
  // always complete, GIMP filling in defaults for arguments left out.
  const RunPlan plan =
      plan_run(gimp_procedure_get_name(procedure), static_cast<int32_t>(run_mode), ARGUMENT_COUNT);
  if (plan.status != CallStatus::success) return procedure_failure(procedure, plan.status, nullptr);
  // The error boundary: nothing thrown below may unwind into libgimp, which
  // is C; the dialog and the config reads are code of ours too. The run
  // guard has put the image back by the time it arrives here.
  const char* message = nullptr;
  bool cancelled = false;
  try {
    const SnakeSettings settings = settings_from_config(config);
    if (run_mode == GIMP_RUN_NONINTERACTIVE) {
      if (const char* refused = refused_arguments(settings)) {
        return procedure_failure(procedure, CallStatus::calling_error, _(refused));
      }
    }
    if (plan.show_dialog && !dialog_display_opens("vilo", gimp_display_name(), gimp_user_time())) {
      return procedure_failure(procedure, CallStatus::execution_error, _(NO_DIALOG_DISPLAY));
    }
    if (plan.show_dialog && !options_dialog(procedure, config)) {
      return procedure_failure(procedure, CallStatus::cancel, nullptr);
    }
    // GIMP's windows stay live under the dialog: the image may be closed or
    // the layer removed before OK.
    if (plan.show_dialog) {
      if (const char* gone = run_target_gone(image, drawables[0])) {
        return procedure_failure(procedure, CallStatus::execution_error, gone);
      }
    }
    // The config may hold last values (or, in an interactive call with none
    // stored, the call's own arguments) that no dialog had the chance to
    // bound: the same limit holds, and failing keeps GIMP from storing them.
    if (const char* refused = refused_arguments(settings_from_config(config))) {
      return procedure_failure(procedure, CallStatus::execution_error, _(refused));
    }

    // libgimp sets GEGL up for buffers only; the blur needs its operations.
    gegl_init(nullptr, nullptr);
    // The dialog may have changed the config: the run reads it afterwards.
    RunOutcome outcome;
    if (plan.run) outcome = select_object(image, drawables[0], settings_from_config(config));
    if (outcome.failed) message = outcome.message;
    cancelled = outcome.cancelled;
  } catch (const std::bad_alloc&) {
    message = _("Not enough memory for this image: the image is unchanged.");
  } catch (...) {
    message = _("The selection could not be computed: the image is unchanged.");
  }
  if (plan.flush_displays) gimp_displays_flush();
  if (cancelled) return procedure_failure(procedure, CallStatus::cancel, nullptr);
  if (message != nullptr) return procedure_failure(procedure, CallStatus::execution_error, message);
  return gimp_procedure_new_return_values(procedure, GIMP_PDB_SUCCESS, nullptr);
}

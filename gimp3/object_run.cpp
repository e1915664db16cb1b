#include "gimp3/object_run.h"

#include <gegl.h>

#include <new>

#include "core/procedures/object_run_plan.h"
#include "core/procedures/object_settings.h"
#include "gimp3/i18n.h"
#include "gimp3/object_config.h"
#include "gimp3/object_dialog.h"
#include "gimp3/object_image.h"
#include "gimp3/procedure_returns.h"
#include "gtk/dialog_display.h"

namespace {

// The config's reference to the hints channel, dropped on every way out.
struct ChannelRef {
  GimpChannel* channel;
  ~ChannelRef() {
    if (channel != nullptr) g_object_unref(channel);
  }
};

}  // namespace

GimpValueArray* run_object_procedure(GimpProcedure* procedure, GimpRunMode run_mode,
                                     GimpImage* image, GimpDrawable** drawables,
                                     GimpProcedureConfig* config, gpointer) {
  // The engine looks at one drawable's pixels; picking one of several for
  // the caller would hide a mistake.
  if (image == nullptr || drawable_count(drawables) != 1) {
    return procedure_failure(procedure, CallStatus::calling_error,
                             _("Vilo works on exactly one drawable: select one layer or channel."));
  }
  GimpDrawable* drawable = drawables[0];
  if (gimp_item_get_image(GIMP_ITEM(drawable)) != image) {
    return procedure_failure(procedure, CallStatus::calling_error,
                             _("The drawable does not belong to the image."));
  }
  // GIMP has filled the config from the arguments or the last values and
  // keeps it as the next last values; every argument is there, GIMP filling
  // in defaults for those left out.
  const ObjectRunPlan plan = plan_object_run(static_cast<int32_t>(run_mode), OBJECT_ARGUMENT_COUNT);
  if (plan.status != CallStatus::success) return procedure_failure(procedure, plan.status, nullptr);

  ObjectSettings settings = object_settings_from_config(config);
  if (const char* problem = object_settings_problem(settings)) {
    // Passed by the caller, or stored by GIMP from an earlier run.
    return procedure_failure(procedure,
                             plan.source == SettingsSource::arguments ? CallStatus::calling_error
                                                                      : CallStatus::execution_error,
                             _(problem));
  }
  ChannelRef hints_channel{plan.hints_argument ? object_hints_from_config(config) : nullptr};
  if (hints_channel.channel != nullptr &&
      gimp_item_get_image(GIMP_ITEM(hints_channel.channel)) != image) {
    return procedure_failure(procedure, CallStatus::calling_error,
                             _("The hints must be a channel of the image, or none."));
  }

  // Before the image is read: without a display there is nothing to show.
  if (plan.show_dialog && !dialog_display_opens("vilo", gimp_display_name(), gimp_user_time())) {
    return procedure_failure(procedure, CallStatus::execution_error, _(NO_DIALOG_DISPLAY));
  }

  // libgimp sets GEGL up for buffers only; the engine's pixels need babl's
  // conversions.
  gegl_init(nullptr, nullptr);
  const char* message = nullptr;
  CallStatus status = CallStatus::success;
  // The error boundary: nothing thrown below may unwind into libgimp, which
  // is C. Nothing in the image changes before a result is there.
  try {
    const ObjectInputs inputs = read_object_inputs(image, drawable);
    const ObjectHints hints = read_object_hints(hints_channel.channel, inputs.area);
    if (plan.show_dialog) {
      // The dialog runs the engine itself and applies what its preview
      // showed; OK leaves its settings in the config, GIMP's last values.
      status = object_dialog(procedure, config, inputs, hints, &message);
    } else {
      status = run_object_selection(inputs, hints, settings, &message);
    }
  } catch (const std::bad_alloc&) {
    status = CallStatus::execution_error;
    message = _("Not enough memory for this image: the image is unchanged.");
  } catch (...) {
    status = CallStatus::execution_error;
    message = _("The selection could not be computed: the image is unchanged.");
  }
  if (status == CallStatus::success && plan.flush_displays) gimp_displays_flush();
  if (status != CallStatus::success) return procedure_failure(procedure, status, message);
  return gimp_procedure_new_return_values(procedure, GIMP_PDB_SUCCESS, nullptr);
}

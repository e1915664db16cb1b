/*
 * Carries out one call of the object procedure: a plan made from run mode and argument count
 * decides where the settings come from and whether the dialog opens. The arguments, settings and
 * display are checked before any pixels are read, so a bad call ends early. Only a successful run
 * stores its settings or flushes the displays.
 */
#include "gimp2/object_run.h"

#include <utility>

#include "core/procedures/object_run_plan.h"
#include "core/procedures/object_settings.h"
#include "gimp2/i18n.h"
#include "gimp2/object_dialog.h"
#include "gimp2/object_driver.h"
#include "gimp2/object_record.h"
#include "gtk/dialog_display.h"

namespace {

// Starts from the defaults, so fields without an argument keep theirs. Reads far into `param`, so
// the plan must have accepted the argument count first.
ObjectSettings settings_from_arguments(const GimpParam* param) {
  ObjectSettings settings = OBJECT_DEFAULTS;
  settings.smoothness = param[OBJECT_ARG_SMOOTHNESS].data.d_float;
  settings.reach = param[OBJECT_ARG_REACH].data.d_float;
  settings.effort = param[OBJECT_ARG_EFFORT].data.d_float;
  settings.edge_pull = param[OBJECT_ARG_EDGE_PULL].data.d_float;
  settings.keep_path = param[OBJECT_ARG_KEEP_PATH].data.d_int32;
  return settings;
}

bool is_channel_of(gint32 channel, gint32 image) {
  // The order matters: kind and image are asked only of an id that names an existing item.
  return gimp_item_is_valid(channel) && gimp_item_is_channel(channel) &&
         gimp_item_get_image(channel) == image;
}

}  // namespace

CallStatus run_object_procedure(gint nparams, const GimpParam* param, const char** message) {
  const ObjectRunPlan plan = plan_object_run(param[OBJECT_ARG_RUN_MODE].data.d_int32, nparams);
  // The other arguments are read only after this check, as a short call does not have them all.
  if (plan.status != CallStatus::success) {
    *message =
        _("Call vilo-plug-in-object with run mode, image and drawable, and non-"
          "interactively with every argument.");
    return plan.status;
  }
  const gint32 image = param[OBJECT_ARG_IMAGE].data.d_image;
  const gint32 drawable = param[OBJECT_ARG_DRAWABLE].data.d_drawable;
  if (gimp_item_get_image(drawable) != image) {
    *message = _("The drawable does not belong to the image.");
    return CallStatus::calling_error;
  }

  // These stay in force when the plan names neither source, and also when no usable record is
  // stored.
  ObjectSettings settings = OBJECT_DEFAULTS;
  if (plan.source == SettingsSource::stored) {
    const char* problem = nullptr;
    if (!load_object_record(settings, &problem)) {
      *message =
          _("The stored settings of Vilo's object select are damaged; nothing was "
            "changed.");
      // The user gets the general message; the exact problem goes to the log.
      g_log(nullptr, G_LOG_LEVEL_MESSAGE, "%s", _(problem));
      return CallStatus::execution_error;
    }
  } else if (plan.source == SettingsSource::arguments) {
    settings = settings_from_arguments(param);
    if (const char* problem = object_settings_problem(settings)) {
      *message = _(problem);
      return CallStatus::calling_error;
    }
  }

  // -1 stands for no hints, whether the caller passed it or the plan takes no hints argument.
  gint32 hints_channel = -1;
  if (plan.hints_argument) {
    hints_channel = param[OBJECT_ARG_HINTS].data.d_channel;
    if (hints_channel != -1 && !is_channel_of(hints_channel, image)) {
      *message = _("The hints must be a channel of the image, or -1 for none.");
      return CallStatus::calling_error;
    }
  }

  // Runs without a dialog skip the display test and so need no display.
  if (plan.show_dialog &&
      !dialog_display_opens("vilo-object", gimp_display_name(), gimp_user_time())) {
    *message = _(NO_DIALOG_DISPLAY);
    return CallStatus::execution_error;
  }

  ObjectInputs inputs = read_object_inputs(image, drawable);
  // The hints are read over the drawable's area, so the inputs come first; they are moved away
  // below.
  const ObjectHints hints = read_hints(hints_channel, inputs.area);

  CallStatus status = CallStatus::success;
  if (plan.show_dialog) {
    // The dialog runs the engine itself and applies what its preview showed.
    status = object_dialog(inputs, hints, settings, message);
  } else {
    status = run_object_selection(std::move(inputs), hints, settings, message);
  }
  if (status == CallStatus::success && plan.store_settings) store_object_record(settings);
  if (status == CallStatus::success && plan.flush_displays) gimp_displays_flush();
  return status;
}

#include "gimp2/run.h"

#include <libintl.h>

#include <cstring>
#include <exception>
#include <new>

#include "core/procedures/object_settings.h"
#include "core/procedures/procedures.h"
#include "core/procedures/run_plan.h"
#include "core/procedures/settings.h"
#include "gimp2/arguments.h"
#include "gimp2/i18n.h"
#include "gimp2/object_run.h"
#include "gimp2/options_dialog.h"
#include "gimp2/resource_folders.h"
#include "gimp2/run_target.h"
#include "gimp2/select_object.h"
#include "gimp2/step_times.h"
#include "gtk/dialog_display.h"

static_assert(static_cast<int>(CallStatus::success) == GIMP_PDB_SUCCESS);
static_assert(static_cast<int>(CallStatus::calling_error) == GIMP_PDB_CALLING_ERROR);
static_assert(static_cast<int>(CallStatus::cancel) == GIMP_PDB_CANCEL);
static_assert(static_cast<int>(CallStatus::execution_error) == GIMP_PDB_EXECUTION_ERROR);
static_assert(static_cast<int>(RUN_INTERACTIVE) == static_cast<int>(GIMP_RUN_INTERACTIVE));
static_assert(static_cast<int>(RUN_NONINTERACTIVE) == static_cast<int>(GIMP_RUN_NONINTERACTIVE));
static_assert(static_cast<int>(RUN_WITH_LAST_VALS) == static_cast<int>(GIMP_RUN_WITH_LAST_VALS));

namespace {

// Process-wide, as the host expects: the return values stay valid after run
// returns and are overwritten by the next call.
GimpParam return_values[2];
SnakeSettings settings;

void load_stored_settings() {
  // The host copies whatever block is stored under the key: anything but a
  // record of our size would overrun the settings, so it is ignored and the
  // defaults stay, as when nothing is stored.
  if (gimp_procedural_db_get_data_size(SETTINGS_DATA_KEY) != static_cast<gint>(sizeof settings)) {
    return;
  }
  gimp_procedural_db_get_data(SETTINGS_DATA_KEY, &settings);
}

// The host passes calls through unchecked: an image or drawable id that names
// nothing would make every later host call fail or read nothing, and a
// drawable of another image would be read in place of this image's own.
bool arguments_name_a_drawable(gint nparams, const GimpParam* param) {
  return param != nullptr && nparams >= 3 && param[1].data.d_image >= 0 &&
         gimp_image_is_valid(param[1].data.d_image) &&
         gimp_item_is_drawable(param[2].data.d_drawable) &&
         gimp_item_get_image(param[2].data.d_drawable) == param[1].data.d_image;
}

CallStatus run_procedure(const gchar* name, gint nparams, const GimpParam* param,
                         const char** message) {
  const RunPlan plan = plan_run(name, param[0].data.d_int32, nparams);
  settings = SETTINGS_DEFAULTS;

  CallStatus status = plan.status;
  if (plan.source == SettingsSource::stored) load_stored_settings();
  if (plan.source == SettingsSource::arguments) {
    settings_from_arguments(param, settings);
    if (const char* refused = refused_arguments(settings)) {
      *message = _(refused);
      return CallStatus::calling_error;
    }
  }
  if (plan.show_dialog &&
      !dialog_display_opens("Vilo plugin", gimp_display_name(), gimp_user_time())) {
    *message = _(NO_DIALOG_DISPLAY);
    return CallStatus::execution_error;
  }
  if (plan.show_dialog && !options_dialog(&settings)) status = CallStatus::cancel;
  // GIMP's windows stay live under the dialog: the image may be closed or
  // the layer removed before OK.
  if (status == CallStatus::success && plan.show_dialog) {
    if (const char* gone = run_target_gone(param[1].data.d_image, param[2].data.d_drawable)) {
      *message = gone;
      return CallStatus::execution_error;
    }
  }
  // A stored record (another script may have written one) is bounded as the
  // arguments are: a field that takes hours to diffuse is refused, and
  // failing keeps it from being stored again.
  if (status == CallStatus::success && plan.source == SettingsSource::stored) {
    if (const char* refused = refused_arguments(settings)) {
      *message = _(refused);
      return CallStatus::execution_error;
    }
  }

  if (status == CallStatus::success && plan.run) {
    const RunOutcome outcome =
        select_object(param[1].data.d_image, param[2].data.d_drawable, settings);
    if (plan.flush_displays) gimp_displays_flush();
    if (outcome.cancelled) return CallStatus::cancel;
    if (outcome.failed) {
      *message = outcome.message;
      return CallStatus::execution_error;
    }
    if (plan.store_settings) {
      gimp_procedural_db_set_data(SETTINGS_DATA_KEY, &settings, sizeof settings);
    }
  }
  return status;
}

// The error boundary: nothing thrown below (an exhausted allocator, a
// computation that gave up) may unwind into libgimp, which is C. The image
// guard in the run driver has already put the image back by the time an
// exception arrives here.
CallStatus run_within_boundary(const gchar* name, gint nparams, const GimpParam* param,
                               const char** message) {
  try {
    if (std::strcmp(name, PROCEDURE_OBJECT) == 0) {
      return run_object_procedure(nparams, param, message);
    }
    return run_procedure(name, nparams, param, message);
  } catch (const std::bad_alloc&) {
    *message = _("Not enough memory for this image: the image is unchanged.");
  } catch (const std::exception&) {
    *message = _("The selection could not be computed: the image is unchanged.");
  } catch (...) {
    *message = _("The selection could not be computed: the image is unchanged.");
  }
  return CallStatus::execution_error;
}

}  // namespace

void run(const gchar* name, gint nparams, const GimpParam* param, gint* nreturn_vals,
         GimpParam** return_vals) {
  *nreturn_vals = 1;
  *return_vals = return_values;
  return_values[0].type = GIMP_PDB_STATUS;

  bindtextdomain(TEXT_DOMAIN, locale_folder().c_str());
  // GTK and the host take UTF-8 whatever the user's locale encoding is.
  bind_textdomain_codeset(TEXT_DOMAIN, "UTF-8");
  textdomain(TEXT_DOMAIN);

  // A negative or stale image id is the caller's error: reporting success for
  // a call that did nothing would hide it.
  const char* message = nullptr;
  CallStatus status = CallStatus::calling_error;
  if (arguments_name_a_drawable(nparams, param)) {
    status = run_within_boundary(name, nparams, param, &message);
    report_peak_memory(param[2].data.d_drawable);
  } else {
    message = _("The call needs an existing image and one of that image's drawables.");
  }
  return_values[0].data.d_status = static_cast<GimpPDBStatusType>(status);
  if (message != nullptr) {
    // The host shows a failed call's second value as its error message.
    *nreturn_vals = 2;
    return_values[1].type = GIMP_PDB_STRING;
    return_values[1].data.d_string = const_cast<gchar*>(message);
  }
}

#include "plugin/run.h"

#include <libintl.h>

#include <cstring>

#include "plugin/arguments.h"
#include "plugin/procedures.h"
#include "plugin/settings.h"
#include "run/select_object.h"
#include "ui/options_dialog.h"

namespace {

// Process-wide, as the host expects: the return values stay valid after run
// returns and are overwritten by the next call.
GimpParam return_values[1];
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

// Decides the settings by run mode; returns the status to report when the
// call must end here.
GimpPDBStatusType settle_settings(GimpRunMode run_mode, bool advanced, gint nparams,
                                  const GimpParam* param) {
  switch (run_mode) {
    case GIMP_RUN_INTERACTIVE:
      load_stored_settings();
      if (advanced && !options_dialog(&settings)) return GIMP_PDB_CANCEL;
      return GIMP_PDB_SUCCESS;
    case GIMP_RUN_NONINTERACTIVE:
      if (nparams != ARGUMENT_COUNT) return GIMP_PDB_CALLING_ERROR;
      settings_from_arguments(param, settings);
      return GIMP_PDB_SUCCESS;
    case GIMP_RUN_WITH_LAST_VALS:
      load_stored_settings();
      return GIMP_PDB_SUCCESS;
    default:
      return GIMP_PDB_SUCCESS;  // any other mode runs with the defaults
  }
}

// The image and drawable arguments must name live objects before a handle is
// taken: the host passes calls through unchecked, and a stale id would make
// every later host call fail or read nothing.
bool arguments_name_a_drawable(gint nparams, const GimpParam* param) {
  if (nparams < 3) return false;
  return gimp_image_is_valid(param[1].data.d_image) &&
         gimp_item_is_drawable(param[2].data.d_drawable);
}

GimpPDBStatusType run_procedure(const gchar* name, gint nparams, const GimpParam* param) {
  const auto run_mode = static_cast<GimpRunMode>(param[0].data.d_int32);
  const gint32 image = param[1].data.d_image;
  const bool advanced = std::strcmp(name, PROCEDURE_ADVANCED) == 0;

  GimpDrawable* drawable = gimp_drawable_get(param[2].data.d_drawable);
  settings = SETTINGS_DEFAULTS;

  GimpPDBStatusType status = GIMP_PDB_CALLING_ERROR;
  if (advanced || std::strcmp(name, PROCEDURE_BASIC) == 0) {
    status = settle_settings(run_mode, advanced, nparams, param);
  }
  if (status == GIMP_PDB_SUCCESS) {
    select_object(image, drawable, settings);
    if (run_mode != GIMP_RUN_NONINTERACTIVE) gimp_displays_flush();
    if (run_mode == GIMP_RUN_INTERACTIVE) {
      gimp_procedural_db_set_data(SETTINGS_DATA_KEY, &settings, sizeof settings);
    }
  }
  gimp_drawable_detach(drawable);
  return status;
}

}  // namespace

void run(const gchar* name, gint nparams, const GimpParam* param, gint* nreturn_vals,
         GimpParam** return_vals) {
  *nreturn_vals = 1;
  *return_vals = return_values;
  return_values[0].type = GIMP_PDB_STATUS;
  return_values[0].data.d_status = GIMP_PDB_SUCCESS;

  bindtextdomain(TEXT_DOMAIN, gimp_locale_directory());
  textdomain(TEXT_DOMAIN);

  // A negative image id, or one that names nothing, is the caller's error:
  // reporting success for a call that did nothing would hide it.
  if (param == nullptr || nparams < 3 || param[1].data.d_image < 0 ||
      !arguments_name_a_drawable(nparams, param)) {
    return_values[0].data.d_status = GIMP_PDB_CALLING_ERROR;
    return;
  }
  return_values[0].data.d_status = run_procedure(name, nparams, param);
}

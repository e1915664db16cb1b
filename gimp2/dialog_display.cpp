#include "gimp2/dialog_display.h"

#include <gtk/gtk.h>
#include <libgimp/gimp.h>

#include "gimp2/i18n.h"

bool dialog_display_opens(const char* program) {
  // The same steps as gimp_ui_init up to the toolkit's start-up, which,
  // unlike this check, exits when the display does not open; once this has
  // opened it, gimp_ui_init finds the toolkit ready and goes on. The user's
  // time goes in first: the toolkit reads it when it starts, and the dialog
  // needs it to come up in front.
  g_set_prgname(program);
  if (const gchar* name = gimp_display_name()) g_setenv("DISPLAY", name, TRUE);
  if (const guint32 time = gimp_user_time()) {
    gchar* startup_id = g_strdup_printf("_TIME%u", time);
    g_setenv("DESKTOP_STARTUP_ID", startup_id, TRUE);
    g_free(startup_id);
  }
  return gtk_init_check(nullptr, nullptr);
}

const char* no_dialog_display_message() {
  return _("There is no display to show the dialog on: call the procedure "
           "non-interactively or with the last values. The image is unchanged.");
}

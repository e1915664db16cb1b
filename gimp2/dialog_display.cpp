#include "gimp2/dialog_display.h"

#include <gtk/gtk.h>
#include <libgimp/gimp.h>

#include "gimp2/i18n.h"

bool dialog_display_opens(const char* program) {
  // The same steps as the host's UI start-up up to the toolkit's, which,
  // unlike this check, exits when the display does not open; once this has
  // opened it, that start-up finds the toolkit ready and goes on.
  g_set_prgname(program);
  if (const gchar* name = gimp_display_name()) g_setenv("DISPLAY", name, TRUE);
  return gtk_init_check(nullptr, nullptr);
}

const char* no_dialog_display_message() {
  return _("There is no display to show the dialog on: call the procedure "
           "non-interactively or with the last values. The image is unchanged.");
}

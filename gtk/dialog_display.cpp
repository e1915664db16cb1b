/*
 * Hands GTK its display and startup id through the environment, which must be set before
 * gtk_init_check reads it.
 */
#include "gtk/dialog_display.h"

#include <gtk/gtk.h>

bool dialog_display_opens(const char* program, const char* display, uint32_t user_time) {
  g_set_prgname(program);
  if (display != nullptr) g_setenv("DISPLAY", display, TRUE);
  if (user_time != 0) {
    // GDK parses the digits after _TIME, so 1234 becomes "_TIME1234".
    gchar* startup_id = g_strdup_printf("_TIME%u", user_time);
    g_setenv("DESKTOP_STARTUP_ID", startup_id, TRUE);
    g_free(startup_id);
  }
  return gtk_init_check(nullptr, nullptr);
}

#include "gimp3/help_folder.h"

#include <libgimp/gimp.h>

std::string help_folder() {
  // GIMP starts a plug-in by its full file name, which libgimp keeps as the
  // program name.
  gchar* plugin_folder = g_path_get_dirname(gimp_get_progname());
  gchar* own = g_build_filename(plugin_folder, "help", nullptr);
  g_free(plugin_folder);
  gchar* system = g_build_filename(gimp_data_directory(), "vilo", "help", nullptr);
  std::string folder = g_file_test(own, G_FILE_TEST_IS_DIR) ? own : system;
  g_free(own);
  g_free(system);
  return folder;
}

#include "gimp2/resource_folders.h"

#include <libgimp/gimp.h>

namespace {

// `name` in the executable's folder when that is a folder, else the system
// folder. GIMP starts a plug-in by its full file name, so argv[0] (which
// libgimp keeps as the program name) locates the install.
std::string beside_plugin_or(const char* name, const std::string& system_folder) {
  gchar* plugin_folder = g_path_get_dirname(gimp_get_progname());
  gchar* own = g_build_filename(plugin_folder, name, nullptr);
  g_free(plugin_folder);
  std::string folder = g_file_test(own, G_FILE_TEST_IS_DIR) ? own : system_folder;
  g_free(own);
  return folder;
}

}  // namespace

std::string help_folder() {
  gchar* system = g_build_filename(gimp_data_directory(), "vilo", "help", nullptr);
  std::string folder = beside_plugin_or("help", system);
  g_free(system);
  return folder;
}

std::string locale_folder() { return beside_plugin_or("locale", gimp_locale_directory()); }

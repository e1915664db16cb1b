/*
 * Describes the plug-in to the host: the text domain and help location first, then every procedure
 * in one table. Each pass over that table needs the ones before it, since menus and icons are
 * attached by name to a procedure that is already installed.
 */
#include "gimp2/query.h"

#include <libgimp/gimp.h>

#include "core/procedures/procedures.h"
#include "gimp2/arguments.h"
#include "gimp2/i18n.h"
#include "gimp2/resource_folders.h"

namespace {

constexpr const char* HELP_DOMAIN_URI = "https://vilo.example.org/help";
constexpr const char* AUTHOR = "Vilo developers <vilo@example.org>";
constexpr const char* DATE = "0.1.0, 2025-2026";
constexpr const char* IMAGE_TYPES = "RGB*, GRAY*, INDEXED*";
constexpr const char* ICON = "gimp-tool-free-select";

struct Registration {
  const char* name;
  const char* help;
  const char* menu_path;
};

// Registered in this order; the two share everything but help and menu.
constexpr Registration PROCEDURES[] = {
    {PROCEDURE_BASIC, N_("Select object at image"), "<Image>/Select"},
    {PROCEDURE_ADVANCED, N_("Select object at image (with advanced menu)"),
     "<Image>/Tools/Selection Tools"},
};

void register_help() {
  // The host takes a URI here, not a file name; the converted string is allocated by GLib and
  // released once registered.
  gchar* uri = g_filename_to_uri(help_folder().c_str(), nullptr, nullptr);
  gimp_plugin_help_register(HELP_DOMAIN_URI, uri);
  g_free(uri);
}

}  // namespace

void query() {
  gimp_plugin_domain_register(TEXT_DOMAIN, locale_folder().c_str());
  register_help();

  for (const Registration& procedure : PROCEDURES) {
    // The 0 and the null pointer declare no return values of its own: the status that every call
    // reports is implied.
    gimp_install_procedure(procedure.name, N_("Vilo Selection Tool"), procedure.help, AUTHOR,
                           AUTHOR, DATE, N_("Vilo plugin"), IMAGE_TYPES, GIMP_PLUGIN,
                           ARGUMENT_COUNT, 0, PROCEDURE_ARGUMENTS.data(), nullptr);
  }
  for (const Registration& procedure : PROCEDURES) {
    gimp_plugin_menu_register(procedure.name, procedure.menu_path);
  }
  for (const Registration& procedure : PROCEDURES) {
    // For an icon name the data is the string itself, so the cast changes only the pointer's type.
    gimp_plugin_icon_register(procedure.name, GIMP_ICON_TYPE_ICON_NAME,
                              reinterpret_cast<const guint8*>(ICON));
  }
}

// The plug-in's entry: a GimpPlugIn subclass that tells GIMP which
// procedures exist, builds each on request and sets up translations.

#include <libgimp/gimp.h>

#include <cstring>

#include "core/procedures/object_registration.h"
#include "core/procedures/registration.h"
#include "gimp3/config_settings.h"
#include "gimp3/help_folder.h"
#include "gimp3/i18n.h"
#include "gimp3/object_config.h"
#include "gimp3/object_run.h"
#include "gimp3/run.h"

struct _ViloPlugIn {
  // Must stay the first member: GObject casts between the plug-in and its parent type rely on both
  // starting at the same address.
  GimpPlugIn parent_instance;
};

#define VILO_TYPE_PLUG_IN (vilo_plug_in_get_type())
// These macros generate the class struct, the cast helpers and vilo_plug_in_get_type, and refer to
// vilo_plug_in_class_init and vilo_plug_in_init below by prefix, so a rename has to cover them
// all.
G_DECLARE_FINAL_TYPE(ViloPlugIn, vilo_plug_in, VILO, PLUG_IN, GimpPlugIn)
G_DEFINE_TYPE(ViloPlugIn, vilo_plug_in, GIMP_TYPE_PLUG_IN)

namespace {

// The snake procedures share one run function and their arguments; the
// object procedure sits beside them with its own.
GimpProcedure* create_snake_procedure(GimpPlugIn* plug_in, const Registration& entry) {
  // The entry supplies the name, menu path and help text, while the label, icon and blurb are
  // common to the snake procedures. The name also serves as the help ID.
  GimpProcedure* procedure = gimp_image_procedure_new(
      plug_in, entry.name, GIMP_PDB_PROC_TYPE_PLUGIN, run_snake_procedure, nullptr, nullptr);
  gimp_procedure_set_image_types(procedure, IMAGE_TYPES);
  gimp_procedure_set_sensitivity_mask(procedure, GIMP_PROCEDURE_SENSITIVE_DRAWABLE);
  gimp_procedure_set_menu_label(procedure, _(MENU_LABEL));
  gimp_procedure_add_menu_path(procedure, entry.menu_path);
  gimp_procedure_set_icon_name(procedure, ICON);
  gimp_procedure_set_documentation(procedure, _(BLURB), _(entry.help), entry.name);
  gimp_procedure_set_attribution(procedure, AUTHOR, AUTHOR, DATE);
  add_setting_arguments(procedure);
  return procedure;
}

GimpProcedure* create_object_procedure(GimpPlugIn* plug_in) {
  GimpProcedure* procedure = gimp_image_procedure_new(
      plug_in, PROCEDURE_OBJECT, GIMP_PDB_PROC_TYPE_PLUGIN, run_object_procedure, nullptr, nullptr);
  gimp_procedure_set_image_types(procedure, IMAGE_TYPES);
  // This governs when the menu entry is active, not what a script may pass, so
  // run_object_procedure still checks the number of drawables itself.
  gimp_procedure_set_sensitivity_mask(procedure, GIMP_PROCEDURE_SENSITIVE_DRAWABLE);
  gimp_procedure_set_menu_label(procedure, _(OBJECT_MENU_LABEL));
  gimp_procedure_add_menu_path(procedure, OBJECT_MENU_PATH);
  gimp_procedure_set_icon_name(procedure, OBJECT_ICON);
  gimp_procedure_set_documentation(procedure, _(OBJECT_BLURB), _(OBJECT_HELP), OBJECT_HELP_ID);
  gimp_procedure_set_attribution(procedure, AUTHOR, AUTHOR, DATE);
  add_object_arguments(procedure);
  return procedure;
}

GList* query_procedures(GimpPlugIn* plug_in) {
  GFile* help = g_file_new_for_path(help_folder().c_str());
  gimp_plug_in_set_help_domain(plug_in, HELP_DOMAIN_URI, help);
  // Setting the help domain does not take over the GFile, so the reference made above is dropped
  // here.
  g_object_unref(help);

  GList* names = nullptr;
  for (const Registration& entry : SNAKE_PROCEDURES) {
    // GIMP's library frees the list together with its strings, so each name has to be a copy and
    // not the constant itself.
    names = g_list_append(names, g_strdup(entry.name));
  }
  return g_list_append(names, g_strdup(PROCEDURE_OBJECT));
}

// Every name listed by query_procedures needs a branch here, because GIMP asks for the procedures
// by those names. An unknown name gives null.
GimpProcedure* create_procedure(GimpPlugIn* plug_in, const gchar* name) {
  for (const Registration& entry : SNAKE_PROCEDURES) {
    if (std::strcmp(name, entry.name) == 0) return create_snake_procedure(plug_in, entry);
  }
  if (std::strcmp(name, PROCEDURE_OBJECT) == 0) return create_object_procedure(plug_in);
  return nullptr;
}

// One catalogue for both hosts: the 2.10 domain, found in locale/ beside the
// plug-in (GIMP's default when no folder is given).
gboolean set_i18n(GimpPlugIn*, const gchar*, gchar** gettext_domain, gchar** catalog_dir) {
  *gettext_domain = g_strdup(TEXT_DOMAIN);
  *catalog_dir = nullptr;
  // TRUE turns translation on with the domain set above; FALSE would leave the plug-in
  // untranslated.
  return TRUE;
}

}  // namespace

static void vilo_plug_in_class_init(ViloPlugInClass* klass) {
  GimpPlugInClass* plug_in_class = GIMP_PLUG_IN_CLASS(klass);
  // libgimp reaches the functions above only through these class slots.
  plug_in_class->query_procedures = query_procedures;
  plug_in_class->create_procedure = create_procedure;
  plug_in_class->set_i18n = set_i18n;
}

// Empty because an instance holds no state of its own, but G_DEFINE_TYPE requires the function.
static void vilo_plug_in_init(ViloPlugIn*) {}

// Expands to the program's main function, which hands the plug-in type to libgimp.
GIMP_MAIN(VILO_TYPE_PLUG_IN)

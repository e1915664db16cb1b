/*
 * Turns the host-neutral OBJECT_ARGUMENTS into GIMP's argument table and registers the object
 * procedure with it. The table is a constant of this file, filled before register_object_procedure
 * reads it.
 */
#include "gimp2/object_query.h"

#include <libgimp/gimp.h>

#include <array>
#include <cstddef>
#include <utility>

#include "core/procedures/object_registration.h"
#include "core/procedures/registration.h"
#include "gimp2/i18n.h"

namespace {

GimpPDBArgType host_type(ObjectArgumentKind kind) {
  switch (kind) {
    case ObjectArgumentKind::int32:
      return GIMP_PDB_INT32;
    case ObjectArgumentKind::real:
      return GIMP_PDB_FLOAT;
    case ObjectArgumentKind::image:
      return GIMP_PDB_IMAGE;
    case ObjectArgumentKind::drawable:
      return GIMP_PDB_DRAWABLE;
    case ObjectArgumentKind::channel:
      return GIMP_PDB_CHANNEL;
  }
  // Reached only by a value outside the enumeration; the switch has no default, so compilers can
  // warn when a new kind is not handled.
  return GIMP_PDB_INT32;
}

// libgimp's table type predates const strings; the host only reads them.
template <std::size_t... I>
std::array<GimpParamDef, OBJECT_ARGUMENT_COUNT> host_table(std::index_sequence<I...>) {
  // Expands to one row per index, keeping the order of OBJECT_ARGUMENTS.
  return {{{host_type(OBJECT_ARGUMENTS[I].kind), const_cast<gchar*>(OBJECT_ARGUMENTS[I].name),
            const_cast<gchar*>(OBJECT_ARGUMENTS[I].description)}...}};
}

const std::array<GimpParamDef, OBJECT_ARGUMENT_COUNT> ARGUMENTS =
    host_table(std::make_index_sequence<OBJECT_ARGUMENT_COUNT>{});

}  // namespace

void register_object_procedure() {
  // The procedure returns no values, hence the 0 and the null table.
  gimp_install_procedure(PROCEDURE_OBJECT, OBJECT_BLURB, OBJECT_HELP, AUTHOR, AUTHOR, DATE,
                         OBJECT_MENU_LABEL, IMAGE_TYPES, GIMP_PLUGIN, OBJECT_ARGUMENT_COUNT, 0,
                         ARGUMENTS.data(), nullptr);
  // Menu entry and icon refer to the procedure by name, so it must be installed first.
  gimp_plugin_menu_register(PROCEDURE_OBJECT, OBJECT_MENU_PATH);
  gimp_plugin_icon_register(PROCEDURE_OBJECT, GIMP_ICON_TYPE_ICON_NAME,
                            reinterpret_cast<const guint8*>(OBJECT_ICON));
}

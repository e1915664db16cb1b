/*
 * Builds libgimp's parameter table from the shared argument list and reads a call's parameters
 * back into the settings. Both directions use the same positions in that list, so the declared
 * type and the union member read stay in step.
 */
#include "gimp2/arguments.h"

#include <cstddef>
#include <utility>

namespace {

GimpPDBArgType host_type(ArgumentKind kind) {
  switch (kind) {
    case ArgumentKind::int32:
      return GIMP_PDB_INT32;
    case ArgumentKind::real:
      return GIMP_PDB_FLOAT;
    case ArgumentKind::image:
      return GIMP_PDB_IMAGE;
    case ArgumentKind::drawable:
      return GIMP_PDB_DRAWABLE;
  }
  // Reached only by a value outside the enumerators.
  return GIMP_PDB_INT32;
}

// libgimp's table type predates const strings; the host only reads them.
template <std::size_t... I>
std::array<GimpParamDef, ARGUMENT_COUNT> host_table(std::index_sequence<I...>) {
  return {{{host_type(SNAKE_ARGUMENTS[I].kind), const_cast<gchar*>(SNAKE_ARGUMENTS[I].name),
            const_cast<gchar*>(SNAKE_ARGUMENTS[I].description)}...}};
}

}  // namespace

const std::array<GimpParamDef, ARGUMENT_COUNT> PROCEDURE_ARGUMENTS =
    host_table(std::make_index_sequence<ARGUMENT_COUNT>{});

void settings_from_arguments(const GimpParam* params, SnakeSettings& settings) {
  std::array<ArgumentValue, ARGUMENT_COUNT> values{};
  // The first three entries keep their zero values; from there on, params must hold an entry for
  // every position up to ARGUMENT_COUNT.
  for (int k = 3; k < ARGUMENT_COUNT; ++k) {
    if (SNAKE_ARGUMENTS[k].kind == ArgumentKind::real) {
      values[k].real = params[k].data.d_float;
    } else {
      values[k].int32 = params[k].data.d_int32;
    }
  }
  settings_from_values(values, settings);
}

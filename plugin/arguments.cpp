/*
 * Describes the procedures' arguments to the host and copies a call's values into the settings by
 * position. The table's order fixes the index each value is read at, so moving or inserting an
 * entry means changing the indexes below too. Its types must match as well, since d_int32 and
 * d_float are members of one union.
 */
#include "plugin/arguments.h"

namespace {
// libgimp's table type predates const strings; the host only reads them.
constexpr GimpParamDef param(GimpPDBArgType type, const char* name, const char* description) {
  return {type, const_cast<gchar*>(name), const_cast<gchar*>(description)};
}
}  // namespace

// A list shorter than ARGUMENT_COUNT still compiles and leaves zeroed entries with null names at
// the end.
const GimpParamDef PROCEDURE_ARGUMENTS[ARGUMENT_COUNT] = {
    param(GIMP_PDB_INT32, "run_mode", "Interactive, non-interactive"),
    param(GIMP_PDB_IMAGE, "image", "Input image"),
    param(GIMP_PDB_DRAWABLE, "drawable", "Input drawable"),
    param(GIMP_PDB_INT32, "iterations", "Iterations"),
    param(GIMP_PDB_INT32, "image_force", "Image force"),
    param(GIMP_PDB_INT32, "gvf_iterations", "GVF iterations"),
    param(GIMP_PDB_FLOAT, "gvf_noise", "GVF noise parameter"),
    param(GIMP_PDB_FLOAT, "tension", "Tension weight"),
    param(GIMP_PDB_FLOAT, "flexure", "Flexure weight"),
    param(GIMP_PDB_FLOAT, "image_weight", "Image force weight"),
    param(GIMP_PDB_INT32, "stopping", "Edge-stopping force"),
    param(GIMP_PDB_INT32, "iterations_force", "Iterations force"),
    param(GIMP_PDB_INT32, "auto_iterations", "Auto iterations"),
    param(GIMP_PDB_INT32, "gaussian_blur", "Gaussian blur"),
    param(GIMP_PDB_FLOAT, "blur_radius", "Gaussian blur radius"),
    param(GIMP_PDB_INT32, "export_path", "Export final path"),
};

// Reads up to params[15] without a length check, so run.cpp compares nparams with ARGUMENT_COUNT
// before calling.
void settings_from_arguments(const GimpParam* params, SnakeSettings& settings) {
  settings.iterations = params[3].data.d_int32;
  settings.image_force = params[4].data.d_int32;
  settings.gvf_iterations = params[5].data.d_int32;
  settings.gvf_noise = params[6].data.d_float;
  // A call with 0.1 at index 7 and 0.5 at index 8 ends with flexure 0.1 and tension 0.5.
  settings.flexure = params[7].data.d_float;  // crossed on purpose, see header
  settings.tension = params[8].data.d_float;
  settings.image_weight = params[9].data.d_float;
  settings.stopping = params[10].data.d_int32;
  settings.iterations_force = params[11].data.d_int32;
  settings.auto_iterations = params[12].data.d_int32;
  settings.gaussian_blur = params[13].data.d_int32;
  settings.blur_radius = params[14].data.d_float;
  settings.export_path = params[15].data.d_int32;
}

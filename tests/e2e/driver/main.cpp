// A plug-in that drives Vilo from inside a real GIMP the way a script author
// would, but with exact argument arrays, and that can read what Script-Fu
// cannot: status codes, stored data and the image's state.

#include <libgimp/gimp.h>

#include <cstdio>
#include <cstring>

#include "scenario.h"

namespace {

GimpParam return_values[1];

void query() {
  static const GimpParamDef arguments[] = {
      {GIMP_PDB_INT32, const_cast<gchar*>("run-mode"), const_cast<gchar*>("Run mode")},
      {GIMP_PDB_STRING, const_cast<gchar*>("scenario"), const_cast<gchar*>("Scenario name")},
  };
  gimp_install_procedure("vilo-test-driver", "Vilo test driver", "Runs one test scenario",
                         "Vilo developers", "Vilo developers", "2026", nullptr, nullptr,
                         GIMP_PLUGIN, 2, 0, arguments, nullptr);
}

void run(const gchar*, gint nparams, const GimpParam* param, gint* nreturn_vals,
         GimpParam** return_vals) {
  *nreturn_vals = 1;
  *return_vals = return_values;
  return_values[0].type = GIMP_PDB_STATUS;
  return_values[0].data.d_status = GIMP_PDB_CALLING_ERROR;
  if (nparams < 2 || param[1].data.d_string == nullptr) return;

  const char* wanted = param[1].data.d_string;
  for (const ScenarioEntry& entry : scenario_registry()) {
    if (std::strcmp(entry.name, wanted) != 0) continue;
    Checks checks;
    entry.function(checks);
    std::printf("%s %s\n", checks.failures == 0 ? "PASS" : "FAIL", entry.name);
    std::fflush(stdout);
    return_values[0].data.d_status = GIMP_PDB_SUCCESS;
    return;
  }
  std::printf("FAIL %s: no such scenario\n", wanted);
  std::fflush(stdout);
}

const GimpPlugInInfo PLUG_IN_INFO = {nullptr, nullptr, query, run};

}  // namespace

int main(int argc, char* argv[]) { return gimp_main(&PLUG_IN_INFO, argc, argv); }

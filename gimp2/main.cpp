/*
 * Hands control to libgimp, which calls back query to register and run to execute.
 */
#include <libgimp/gimp.h>

#include "gimp2/query.h"
#include "gimp2/run.h"

namespace {
const GimpPlugInInfo PLUG_IN_INFO = {
    nullptr,  // init
    nullptr,  // quit
    query,
    run,
};
}  // namespace

int main(int argc, char* argv[]) { return gimp_main(&PLUG_IN_INFO, argc, argv); }

#pragma once
// Where the plug-in's help pages live: help/ beside the executable (a user
// install, which cannot write into GIMP's folders), else GIMP's data folder
// (vilo/help, a system install). The folder beside the executable wins, so
// a user's newer install is the one seen. It holds one subfolder per
// language with the gimp-help.xml map GIMP's help system reads.

#include <string>

std::string help_folder();

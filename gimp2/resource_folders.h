#pragma once
// Where the plug-in's help pages and message catalogues live. A user install
// cannot write into GIMP's own folders, so it keeps them beside the
// executable (help/ and locale/ in the plug-in's folder); a system install,
// such as a distribution package, puts them into GIMP's data folder
// (vilo/help) and the system's locale folder. The folder beside the
// executable wins when it exists, so a user's newer install is the one seen.

#include <string>

// The folder holding one subfolder per language (en/, de/...), each with the
// gimp-help.xml map that GIMP's help system reads.
std::string help_folder();

// The folder that bindtextdomain takes: LANG/LC_MESSAGES/DOMAIN.mo below it.
std::string locale_folder();

#pragma once
// Whether a dialog can be shown at all. A GIMP without an interface
// (gimp-console, a batch run on a server) still passes on interactive calls;
// libgimpui's start-up would then end the whole plug-in on the missing
// display, and the caller would see a crash instead of a reason.

// Opens the display the dialog would use (the one the host names, as
// gimp_ui_init does) and reports whether it opened. `program` is the name
// the dialog's start-up gives the program.
bool dialog_display_opens(const char* program);

// Why an interactive call without a display ends: translated.
const char* no_dialog_display_message();

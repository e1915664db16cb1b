#pragma once
// Whether a dialog can be shown at all. A GIMP without an interface
// (gimp-console, a batch run on a server) still passes on interactive calls;
// the toolkit's own start-up would then end the whole plug-in on the missing
// display, and the caller would see a crash instead of a reason.

#include <cstdint>

// Opens the display the dialog would use and reports whether it opened,
// taking the same steps as libgimpui's start-up up to the toolkit's, which,
// unlike this check, exits when the display does not open; once this has
// opened it, that start-up finds the toolkit ready and goes on. `program` is
// the name the start-up gives the program, `display` the display the host
// names (null: the environment's), `user_time` the host's time of the
// user's action (0: none), which the toolkit reads when it starts and the
// dialog needs to come up in front.
bool dialog_display_opens(const char* program, const char* display, uint32_t user_time);

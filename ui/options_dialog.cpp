#include "ui/options_dialog.h"

// Placeholder until the dialog lands: confirms the settings unchanged.
int options_dialog(SnakeSettings*) { return 1; }

#pragma once
// What a host shows of the object procedure besides its arguments: texts,
// menu, icon and help id. Host-neutral, so both hosts register it under the
// same words; texts are translation ids. Author, date and image types are
// those of the snake procedures (registration.h).

#include "core/procedures/object_settings.h"
#include "core/translatable.h"

constexpr const char* OBJECT_BLURB = N_("Select the object inside a rough outline");
constexpr const char* OBJECT_HELP =
    N_("Selects the object that the current selection, the first path or the layer's frame "
       "roughly outlines, by learning what the object and its surroundings look like. The "
       "selection is replaced by the object's antialiased outline, every part and hole of it.");
constexpr const char* OBJECT_MENU_LABEL = N_("_Vilo Object Select...");
constexpr const char* OBJECT_MENU_PATH = "<Image>/Select";
constexpr const char* OBJECT_ICON = "gimp-tool-foreground-select";
// The help id is the procedure's name, as for the snake procedures.
constexpr const char* OBJECT_HELP_ID = PROCEDURE_OBJECT;
// The name the kept path gets (translated by the host).
constexpr const char* OBJECT_PATH_NAME = N_("Vilo object");

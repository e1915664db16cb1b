#pragma once
// What a host shows of the snake procedures besides their arguments: texts,
// menus, icon, image types and help. Host-neutral, so both hosts register
// the same procedures under the same words; texts are translation ids.

#include "core/procedures/procedures.h"
#include "core/translatable.h"

constexpr const char* HELP_DOMAIN_URI = "https://vilo.example.org/help";
constexpr const char* AUTHOR = "Vilo developers <vilo@example.org>";
constexpr const char* DATE = "0.1.0, 2025-2026";
constexpr const char* IMAGE_TYPES = "RGB*, GRAY*, INDEXED*";
constexpr const char* ICON = "gimp-tool-free-select";
constexpr const char* BLURB = N_("Vilo Selection Tool");
constexpr const char* MENU_LABEL = N_("Vilo plugin");

struct Registration {
  const char* name;
  const char* help;
  const char* menu_path;
};

// Registered in this order; they share everything but help and menu.
constexpr Registration SNAKE_PROCEDURES[] = {
    {PROCEDURE_BASIC, N_("Select object at image"), "<Image>/Select"},
    {PROCEDURE_ADVANCED, N_("Select object at image (with advanced menu)"),
     "<Image>/Tools/Selection Tools"},
};

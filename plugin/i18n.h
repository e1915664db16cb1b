#pragma once
// Every user-visible text goes through gettext in the plug-in's own domain.

#define GETTEXT_PACKAGE "gimp20-plugin-vilo"
#include <glib/gi18n-lib.h>

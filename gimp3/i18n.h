#pragma once
// Every user-visible text goes through gettext in the plug-in's own domain,
// the one set_i18n hands to GIMP (which binds it to the plug-in's locale/
// folder). N_ comes from the core, where the texts it marks are written.

#include <glib.h>

#include "core/procedures/procedures.h"
#include "core/translatable.h"

#define _(text) (g_dgettext(TEXT_DOMAIN, text))

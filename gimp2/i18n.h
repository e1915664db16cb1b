#pragma once
// Every user-visible text goes through gettext in the plug-in's own domain.
// N_ comes from the core, where the texts it marks are written.

#include <glib.h>

#include "core/procedures/procedures.h"
#include "core/translatable.h"

#define _(text) (const_cast<char*>(g_dgettext(TEXT_DOMAIN, text)))

/*
 * Passes progress calls straight to libgimp; only the title is changed, by translation.
 */
#include "gimp2/host_progress.h"

#include <libgimp/gimp.h>

#include "gimp2/i18n.h"

void GimpProgress::init(const char* title) { gimp_progress_init(_(title)); }

void GimpProgress::update(double fraction) { gimp_progress_update(fraction); }

void end_host_progress() { gimp_progress_end(); }

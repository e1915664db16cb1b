/*
 * Forwards progress to GIMP, translating each stage title on the way.
 */
#include "forces/host_progress.h"

#include <libgimp/gimp.h>

#include "plugin/i18n.h"

void GimpProgress::init(const char* title) { gimp_progress_init(_(title)); }

void GimpProgress::update(double fraction) { gimp_progress_update(fraction); }

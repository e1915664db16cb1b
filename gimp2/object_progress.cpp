/*
 * Passes an object run's progress on to GIMP's progress bar, translating each title on the way.
 */
#include "gimp2/object_progress.h"

#include <libgimp/gimp.h>

#include "gimp2/i18n.h"

void GimpObjectProgressBar::start(const char* title) { gimp_progress_init(_(title)); }

void GimpObjectProgressBar::retitle(const char* title) { gimp_progress_set_text(_(title)); }

void GimpObjectProgressBar::update(double fraction) { gimp_progress_update(fraction); }

/* Preloaded into the plug-in by the live_* and dialog_live_* scenarios
 * (run_scenario.sh starts it through a wrapper): plays a user who changes
 * the image in GIMP's own windows while the plug-in's dialog is open or its
 * run shows progress, which GIMP allows. The file $VILO_LIVE_CHANGE_FILE
 * holds "IMAGE CHANGE WHEN": the change (live_change.h) is made once on
 * that image, WHEN "dialog" as the plug-in's dialog starts, "progress" at
 * the run's first progress update (the run has read the image by then).
 * The plug-in's own calls are passed on unchanged. */
#define _GNU_SOURCE
#include "live_change.h"

#include <dlfcn.h>
#include <libgimp/gimp.h>
#include <libgimp/gimpui.h>
#include <stdio.h>
#include <stdlib.h>

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static int made = 0;

static void change_now(const char *moment) {
  const char *path = getenv("VILO_LIVE_CHANGE_FILE");
  FILE *file = path != NULL && !made ? fopen(path, "r") : NULL;
  if (file == NULL) return;
  int image = -1;
  char change[64] = "", when[64] = "";
  const int read = fscanf(file, "%d %63s %63s", &image, change, when);
  fclose(file);
  if (read != 3 || strcmp(when, moment) != 0) return;
  made = 1;
  if (!make_live_change(image, change)) fprintf(stderr, "live change: %s failed\n", change);
}

gint gimp_dialog_run(GimpDialog *dialog) {
  change_now("dialog");
  return NEXT(gimp_dialog_run)(dialog);
}

gboolean gimp_progress_update(gdouble percentage) {
  change_now("progress");
  return NEXT(gimp_progress_update)(percentage);
}

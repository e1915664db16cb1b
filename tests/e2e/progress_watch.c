/* Preloaded into the plug-in by the progress_* scenarios (run_scenario.sh
 * starts it through a wrapper): notes, in the file $VILO_PROGRESS_LOG, when
 * the run starts and ends its progress bar and every call that changes the
 * image, each marked when the progress bar is still running then. While it
 * runs, the user may press its Cancel button, and GIMP kills the plug-in at
 * once, between any two calls: a change made then is left half done, and an
 * undo stack frozen then stays frozen for good (GIMP closes a plug-in's open
 * undo groups, but does not thaw its stack).
 *
 * The file $VILO_PROGRESS_LOG.cancel may name one call: the first time it is
 * made while the progress bar runs, it is passed on, and then the user
 * cancels: Escape on GIMP's progress window, with the plug-in held still
 * until GIMP kills it. Named plug_in_sel2path, that procedure is not run at
 * all and comes back cancelled, as when the user cancels its own progress
 * bar. Every other call is passed on unchanged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <libgimp/gimp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int running = 0;

static void write_line(const char *what, const char *when) {
  const char *path = getenv("VILO_PROGRESS_LOG");
  FILE *log = path != NULL ? fopen(path, "a") : NULL;
  if (log == NULL) return;
  fprintf(log, "%s%s\n", what, when);
  fclose(log);
}

/* Whether the scenario asks the user to cancel at `name`. */
static int cancel_wanted_at(const char *name) {
  const char *path = getenv("VILO_PROGRESS_LOG");
  char control[4096], wanted[256] = "";
  if (path == NULL) return 0;
  snprintf(control, sizeof control, "%s.cancel", path);
  FILE *file = fopen(control, "r");
  if (file == NULL) return 0;
  const int read = fscanf(file, "%255s", wanted);
  fclose(file);
  return read == 1 && strcmp(wanted, name) == 0;
}

/* The user presses Escape on the progress window (GIMP cancels the run on
 * any answer of it); the plug-in waits there to be killed. */
static void cancel_now(const char *after) {
  write_line("cancelled after ", after);
  if (system("xdotool search --sync --onlyvisible --name '^Progress$' windowfocus --sync") != 0 ||
      system("xdotool key Escape") != 0) {
    write_line("could not cancel after ", after);
    return;
  }
  for (;;) pause();
}

static void note(const char *change) {
  write_line(change, running ? " while the progress runs" : "");
}

static void noted(const char *change) {
  if (running && cancel_wanted_at(change)) cancel_now(change);
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

/* A change: noted, passed on, and the user may cancel right after it. */
#define CHANGE(name, ...)                      \
  do {                                         \
    note(#name);                               \
    const gboolean done = NEXT(name)(__VA_ARGS__); \
    noted(#name);                              \
    return done;                               \
  } while (0)

gboolean gimp_progress_init(const gchar *message) {
  write_line("progress start", "");
  running = 1;
  return NEXT(gimp_progress_init)(message);
}

gboolean gimp_progress_update(gdouble percentage) {
  const gboolean done = NEXT(gimp_progress_update)(percentage);
  noted("gimp_progress_update");
  return done;
}

gboolean gimp_progress_end(void) {
  write_line("progress end", "");
  running = 0;
  return NEXT(gimp_progress_end)();
}

gboolean gimp_image_undo_freeze(gint32 image) { CHANGE(gimp_image_undo_freeze, image); }

gboolean gimp_image_undo_group_start(gint32 image) { CHANGE(gimp_image_undo_group_start, image); }

gboolean gimp_image_add_vectors(gint32 image, gint32 vectors, gint position) {
  CHANGE(gimp_image_add_vectors, image, vectors, position);
}

gboolean gimp_image_insert_vectors(gint32 image, gint32 vectors, gint32 parent, gint position) {
  CHANGE(gimp_image_insert_vectors, image, vectors, parent, position);
}

gboolean gimp_image_remove_vectors(gint32 image, gint32 vectors) {
  CHANGE(gimp_image_remove_vectors, image, vectors);
}

gboolean gimp_vectors_to_selection(gint32 vectors, GimpChannelOps operation, gboolean antialias,
                                   gboolean feather, gdouble feather_x, gdouble feather_y) {
  CHANGE(gimp_vectors_to_selection, vectors, operation, antialias, feather, feather_x, feather_y);
}

gboolean gimp_channel_combine_masks(gint32 channel1, gint32 channel2, GimpChannelOps operation,
                                    gint offx, gint offy) {
  CHANGE(gimp_channel_combine_masks, channel1, channel2, operation, offx, offy);
}

gboolean gimp_vectors_stroke_close(gint32 vectors, gint stroke) {
  CHANGE(gimp_vectors_stroke_close, vectors, stroke);
}

/* Not a change: a run's read of the layer, seconds on a large image, while
 * which the user may cancel. */
GeglBuffer *gimp_drawable_get_buffer(gint32 drawable) {
  GeglBuffer *buffer = NEXT(gimp_drawable_get_buffer)(drawable);
  noted("gimp_drawable_get_buffer");
  return buffer;
}

gboolean gimp_drawable_merge_shadow(gint32 drawable, gboolean undo) {
  CHANGE(gimp_drawable_merge_shadow, drawable, undo);
}

GimpParam *gimp_run_procedure2(const gchar *name, gint *n_return_vals, gint n_params,
                               const GimpParam *params) {
  if (strcmp(name, "plug_in_sel2path") == 0 && cancel_wanted_at(name)) {
    write_line("cancelled ", name);
    GimpParam *values = g_new0(GimpParam, 1);
    values[0].type = GIMP_PDB_STATUS;
    values[0].data.d_status = GIMP_PDB_CANCEL;
    *n_return_vals = 1;
    return values;
  }
  return NEXT(gimp_run_procedure2)(name, n_return_vals, n_params, params);
}

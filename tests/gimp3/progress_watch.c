/* Preloaded into the plug-in by the progress_* scenarios (run_scenario.sh
 * starts it through a wrapper): notes, in the file $VILO_PROGRESS_LOG, when
 * the run starts and ends its progress bar and every call that changes the
 * image, each marked when the progress bar is still running then. While it
 * runs, the user may press its cancel button, and GIMP ends the plug-in at
 * once, between any two calls: a change made then is left half done, and an
 * undo stack frozen then stays frozen for good. The calls are passed on
 * unchanged, but for one: a procedure named in $VILO_PROGRESS_LOG.cancel
 * is not run, and the call comes back cancelled, as it does when the user
 * cancels that procedure's own progress bar. It also notes when such a call
 * comes back, and every read of a layer's pixels, marked by whether the
 * run's own progress bar runs then. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <libgimp/gimp.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int running = 0;

static void write_line(const char *what, const char *when) {
  const char *path = getenv("VILO_PROGRESS_LOG");
  FILE *log = path != NULL ? fopen(path, "a") : NULL;
  if (log == NULL) return;
  fprintf(log, "%s%s\n", what, when);
  fclose(log);
}

static void note(const char *change) {
  write_line(change, running ? " while the progress runs" : "");
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

gboolean gimp_progress_init(const gchar *message) {
  write_line("progress start", "");
  running = 1;
  return NEXT(gimp_progress_init)(message);
}

gboolean gimp_progress_end(void) {
  write_line("progress end", "");
  running = 0;
  return NEXT(gimp_progress_end)();
}

gboolean gimp_image_undo_freeze(GimpImage *image) {
  note("gimp_image_undo_freeze");
  return NEXT(gimp_image_undo_freeze)(image);
}

gboolean gimp_image_undo_group_start(GimpImage *image) {
  note("gimp_image_undo_group_start");
  return NEXT(gimp_image_undo_group_start)(image);
}

gboolean gimp_image_insert_path(GimpImage *image, GimpPath *path, GimpPath *parent, gint position) {
  note("gimp_image_insert_path");
  return NEXT(gimp_image_insert_path)(image, path, parent, position);
}

gboolean gimp_image_remove_path(GimpImage *image, GimpPath *path) {
  note("gimp_image_remove_path");
  return NEXT(gimp_image_remove_path)(image, path);
}

gboolean gimp_image_select_item(GimpImage *image, GimpChannelOps operation, GimpItem *item) {
  note("gimp_image_select_item");
  return NEXT(gimp_image_select_item)(image, operation, item);
}

gboolean gimp_channel_combine_masks(GimpChannel *channel1, GimpChannel *channel2,
                                    GimpChannelOps operation, gint offx, gint offy) {
  note("gimp_channel_combine_masks");
  return NEXT(gimp_channel_combine_masks)(channel1, channel2, operation, offx, offy);
}

gboolean gimp_path_stroke_close(GimpPath *path, gint stroke_id) {
  note("gimp_path_stroke_close");
  return NEXT(gimp_path_stroke_close)(path, stroke_id);
}

/* The long read of a run: while it lasts, a Cancel only ends the run if
 * the progress bar on screen is the run's own. */
GeglBuffer *gimp_drawable_get_buffer(GimpDrawable *drawable) {
  if (gimp_item_is_layer(GIMP_ITEM(drawable)))
    write_line("layer read",
               running ? " under the run's progress" : " under no progress of the run's");
  return NEXT(gimp_drawable_get_buffer)(drawable);
}

gboolean gimp_drawable_merge_shadow(GimpDrawable *drawable, gboolean undo) {
  note("gimp_drawable_merge_shadow");
  return NEXT(gimp_drawable_merge_shadow)(drawable, undo);
}

/* Whether the scenario asks for `name` to be cancelled. */
static int cancelled_by_the_user(const char *name) {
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

GimpValueArray *gimp_procedure_run(GimpProcedure *procedure, const gchar *first_arg_name, ...) {
  const gchar *name = gimp_procedure_get_name(procedure);
  if (cancelled_by_the_user(name)) {
    write_line("cancelled ", name);
    GimpValueArray *values = gimp_value_array_new(1);
    GValue status = G_VALUE_INIT;
    g_value_init(&status, GIMP_TYPE_PDB_STATUS_TYPE);
    g_value_set_enum(&status, GIMP_PDB_CANCEL);
    gimp_value_array_append(values, &status);
    g_value_unset(&status);
    return values;
  }
  va_list args;
  va_start(args, first_arg_name);
  GimpValueArray *values = gimp_procedure_run_valist(procedure, first_arg_name, args);
  va_end(args);
  write_line("returned ", name);
  return values;
}

/* Preloaded into the plug-in by the progress_* scenarios (run_scenario.sh
 * starts it through a wrapper): notes, in the file $VILO_PROGRESS_LOG, when
 * the run starts and ends its progress bar and every call that changes the
 * image, each marked when the progress bar is still running then. While it
 * runs, the user may press its cancel button, and GIMP ends the plug-in at
 * once, between any two calls: a change made then is left half done, and an
 * undo stack frozen then stays frozen for good. The calls are passed on
 * unchanged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

#include <libgimp/gimp.h>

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

gboolean gimp_image_insert_path(GimpImage *image, GimpPath *path, GimpPath *parent,
                                gint position) {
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

gboolean gimp_drawable_merge_shadow(GimpDrawable *drawable, gboolean undo) {
  note("gimp_drawable_merge_shadow");
  return NEXT(gimp_drawable_merge_shadow)(drawable, undo);
}

/* Preloaded into the plug-in by the live_* scenarios (run_scenario.sh
 * starts it through a wrapper): plays a user who changes the image in
 * GIMP's own windows while the run shows its progress, which GIMP allows.
 * The file $VILO_LIVE_CHANGE_FILE holds "IMAGE-ID CHANGE": the change is
 * made once, at the run's first progress update (the run has read the
 * image by then), the same way scenarios.py's make_live_change makes it on
 * a twin image. The plug-in's own calls are passed on unchanged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <libgimp/gimp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static int made = 0;

static gboolean make_live_change(GimpImage *image, const char *change) {
  const gint width = gimp_image_get_width(image), height = gimp_image_get_height(image);
  GimpLayer **layers = gimp_image_get_layers(image);
  GimpLayer *layer = layers != NULL ? layers[0] : NULL;
  gboolean done = FALSE;
  gint x = 0, y = 0;
  if (strcmp(change, "scale") == 0) {
    done = gimp_image_scale(image, width / 2, height / 2);
  } else if (strcmp(change, "crop") == 0) {
    done = gimp_image_crop(image, width - 20, height - 16, 20, 16);
  } else if (strcmp(change, "flip") == 0) {
    done = gimp_image_flip(image, GIMP_ORIENTATION_HORIZONTAL);
  } else if (strcmp(change, "rotate") == 0) {
    done = gimp_image_rotate(image, GIMP_ROTATE_DEGREES180);
  } else if (strcmp(change, "move") == 0 && layer != NULL) {
    gimp_drawable_get_offsets(GIMP_DRAWABLE(layer), &x, &y);
    done = gimp_layer_set_offsets(layer, x + 24, y + 12);
  } else if (strcmp(change, "remove-layer") == 0 && layer != NULL) {
    done = gimp_image_remove_layer(image, layer);
  } else if (strcmp(change, "close") == 0) {
    done = gimp_image_delete(image);
  } else if (strcmp(change, "remove-first-stroke") == 0) {
    GimpPath **paths = gimp_image_get_paths(image);
    gsize count = 0;
    gint *strokes =
        paths != NULL && paths[0] != NULL ? gimp_path_get_strokes(paths[0], &count) : NULL;
    if (count > 0) {
      gimp_path_remove_stroke(paths[0], strokes[0]);
      done = TRUE;
    }
    g_free(strokes);
    g_free(paths);
  }
  g_free(layers);
  return done;
}

static void change_now(void) {
  const char *path = getenv("VILO_LIVE_CHANGE_FILE");
  FILE *file = path != NULL && !made ? fopen(path, "r") : NULL;
  if (file == NULL) return;
  int id = -1;
  char change[64] = "";
  const int read = fscanf(file, "%d %63s", &id, change);
  fclose(file);
  if (read != 2) return;
  made = 1;
  GimpImage *image = gimp_image_get_by_id(id);
  if (image == NULL || !make_live_change(image, change))
    fprintf(stderr, "live change: %s failed\n", change);
}

gboolean gimp_progress_update(gdouble percentage) {
  change_now();
  return NEXT(gimp_progress_update)(percentage);
}

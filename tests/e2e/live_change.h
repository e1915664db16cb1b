/* The changes a user can make in GIMP's own windows while a plug-in's dialog
 * is open or its run shows progress, by name. Shared by the library that
 * makes them inside a run (live_change.c) and the scenarios, which make the
 * same change on a twin image to know what the image must look like after
 * a refused run. C and C++. */
#ifndef VILO_LIVE_CHANGE_H
#define VILO_LIVE_CHANGE_H

#include <libgimp/gimp.h>
#include <string.h>

/* The changes after which a run's result no longer fits its layer: the
 * layer is no longer where and as large as it was, or it is gone; and those
 * after which the result still fits. */
#define LIVE_CHANGES_MOVED "scale", "crop", "move", "flip", "rotate"
#define LIVE_CHANGES_GONE "remove-layer", "close"
#define LIVE_CHANGES_REFUSED LIVE_CHANGES_MOVED, LIVE_CHANGES_GONE
#define LIVE_CHANGES_KEPT "grow-canvas", "grey", "indexed", "float"

/* Makes the change on `image` and its active layer; 0 for an unknown name
 * or a change the host refused. */
static inline int make_live_change(gint32 image, const char *change) {
  const gint32 layer = gimp_image_get_active_layer(image);
  const gint width = gimp_image_width(image), height = gimp_image_height(image);
  gint x = 0, y = 0;
  if (strcmp(change, "scale") == 0) return gimp_image_scale(image, width / 2, height / 2);
  /* The top left corner cut off: every layer moves up and left. */
  if (strcmp(change, "crop") == 0) return gimp_image_crop(image, width - 20, height - 16, 20, 16);
  /* Image > Transform: the layer keeps its offsets and size. */
  if (strcmp(change, "flip") == 0) return gimp_image_flip(image, GIMP_ORIENTATION_HORIZONTAL);
  if (strcmp(change, "rotate") == 0) return gimp_image_rotate(image, GIMP_ROTATE_180);
  if (strcmp(change, "move") == 0) {
    gimp_drawable_offsets(layer, &x, &y);
    return gimp_layer_set_offsets(layer, x + 24, y + 12);
  }
  if (strcmp(change, "remove-layer") == 0) return gimp_image_remove_layer(image, layer);
  if (strcmp(change, "remove-path") == 0) {
    gint paths = 0;
    gint32 *path = gimp_image_get_vectors(image, &paths);
    const int done = paths > 0 && gimp_image_remove_vectors(image, path[0]);
    g_free(path);
    return done;
  }
  if (strcmp(change, "close") == 0) return gimp_image_delete(image);
  /* The first stroke of the first path deleted; the path stays. */
  if (strcmp(change, "remove-first-stroke") == 0) {
    gint paths = 0, strokes = 0;
    gint32 *path = gimp_image_get_vectors(image, &paths);
    gint32 *stroke = paths > 0 ? gimp_vectors_get_strokes(path[0], &strokes) : NULL;
    const int done = strokes > 0 && gimp_vectors_remove_stroke(path[0], stroke[0]);
    g_free(stroke);
    g_free(path);
    return done;
  }
  /* More canvas at the right and bottom: the layer stays where it was. */
  if (strcmp(change, "grow-canvas") == 0)
    return gimp_image_resize(image, width + 40, height + 30, 0, 0);
  if (strcmp(change, "grey") == 0) return gimp_image_convert_grayscale(image);
  if (strcmp(change, "indexed") == 0)
    return gimp_image_convert_indexed(image, GIMP_CONVERT_DITHER_NONE,
                                      GIMP_CONVERT_PALETTE_GENERATE, 16, FALSE, FALSE, "");
  if (strcmp(change, "float") == 0)
    return gimp_image_convert_precision(image, GIMP_PRECISION_FLOAT_LINEAR);
  return 0;
}

#endif

// A plug-in that times the snake procedure and the object procedure on the
// same image and selection in one GIMP session: the photograph given,
// scaled to each size, a loose ellipse as the start. Prints one line per
// size with both times and their ratio. Run by object_gimp_bench.sh.

#include <libgimp/gimp.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The caller reads this array through the pointer run hands back, after run has returned, so it
// needs static storage and cannot live on run's stack.
GimpParam return_values[1];

void query() {
  static const GimpParamDef arguments[] = {
      {GIMP_PDB_INT32, const_cast<gchar*>("run-mode"), const_cast<gchar*>("Run mode")},
      {GIMP_PDB_STRING, const_cast<gchar*>("photo"), const_cast<gchar*>("Photograph to load")},
  };
  gimp_install_procedure("vilo-object-gimp-bench", "Vilo object benchmark", "Times both runs",
                         "Vilo developers", "Vilo developers", "2026", nullptr, nullptr,
                         GIMP_PLUGIN, 2, 0, arguments, nullptr);
}

GimpParam int_param(gint32 v) {
  GimpParam p;
  p.type = GIMP_PDB_INT32;
  p.data.d_int32 = v;
  return p;
}
GimpParam float_param(double v) {
  GimpParam p;
  p.type = GIMP_PDB_FLOAT;
  p.data.d_float = v;
  return p;
}

// Seconds one call takes, or a negative value when it failed.
double timed(const char* name, GimpParam* params, int count) {
  const gint64 start = g_get_monotonic_time();
  gint n = 0;
  GimpParam* values = gimp_run_procedure2(name, &n, count, params);
  const gint64 end = g_get_monotonic_time();
  // The count is tested first, so the status is read only from a result that exists, and the
  // outcome is kept in ok before the values are destroyed.
  const bool ok = n > 0 && values[0].data.d_status == GIMP_PDB_SUCCESS;
  gimp_destroy_params(values, n);
  return ok ? (end - start) / 1e6 : -1;
}

// Fractions of the size keep the start in the same place relative to the picture: at 4000x3000 the
// box begins at (720, 240) and measures 2560x2580. Any earlier selection is replaced.
void select_start(gint32 image, int width, int height) {
  gimp_image_select_ellipse(image, GIMP_CHANNEL_OP_REPLACE, width * 0.18, height * 0.08,
                            width * 0.64, height * 0.86);
}

void bench_size(const char* photo, int width, int height) {
  // The photograph is loaded anew for each size, so the larger image is not scaled up from the
  // smaller one. Its proportions are not kept: it is stretched to exactly width by height.
  const gint32 image = gimp_file_load(GIMP_RUN_NONINTERACTIVE, photo, photo);
  gimp_image_scale(image, width, height);
  const gint32 layer = gimp_image_get_active_layer(image);

  // The snake procedure with its defaults (tension and flexure crossed).
  select_start(image, width, height);
  GimpParam snake[16] = {int_param(GIMP_RUN_NONINTERACTIVE), int_param(image), int_param(layer),
                         int_param(500), int_param(1), int_param(40), float_param(0.2),
                         float_param(0.7), float_param(1.0), float_param(2.0), int_param(1),
                         int_param(1), int_param(1), int_param(0), float_param(5.0), int_param(0)};
  // int_param tagged these ids as plain integers. Only the tag has to change, because the union
  // stores ids as 32-bit integers too.
  snake[1].type = GIMP_PDB_IMAGE;
  snake[2].type = GIMP_PDB_DRAWABLE;
  const double snake_seconds = timed("vilo-plug-in", snake, 16);

  // The ellipse is set again because the first procedure may have changed the selection, and both
  // runs must begin from the same one.
  select_start(image, width, height);
  GimpParam object[9] = {int_param(GIMP_RUN_NONINTERACTIVE), int_param(image), int_param(layer),
                         float_param(0.5), float_param(3.0), float_param(0.5), float_param(0.5),
                         int_param(-1), int_param(0)};
  object[1].type = GIMP_PDB_IMAGE;
  object[2].type = GIMP_PDB_DRAWABLE;
  // The id -1 means no channel is passed.
  object[7].type = GIMP_PDB_CHANNEL;
  const double object_seconds = timed("vilo-plug-in-object", object, 9);

  std::printf("%5.1f MP (%dx%d): vilo-plug-in %.2f s, vilo-plug-in-object %.2f s, ratio %.2f\n",
              width * height / 1e6, width, height, snake_seconds, object_seconds,
              object_seconds / snake_seconds);
  // Flushed so that this size's line shows before the next size runs, even when stdout is a pipe.
  std::fflush(stdout);
  gimp_image_delete(image);
}

void run(const gchar*, gint nparams, const GimpParam* param, gint* nreturn_vals,
         GimpParam** return_vals) {
  *nreturn_vals = 1;
  *return_vals = return_values;
  return_values[0].type = GIMP_PDB_STATUS;
  // The error is set up front so that the early return reports it; success replaces it only after
  // both sizes have run.
  return_values[0].data.d_status = GIMP_PDB_CALLING_ERROR;
  if (nparams < 2) return;
  bench_size(param[1].data.d_string, 1155, 866);
  bench_size(param[1].data.d_string, 4000, 3000);
  return_values[0].data.d_status = GIMP_PDB_SUCCESS;
}

const GimpPlugInInfo PLUG_IN_INFO = {nullptr, nullptr, query, run};

}  // namespace

int main(int argc, char* argv[]) { return gimp_main(&PLUG_IN_INFO, argc, argv); }

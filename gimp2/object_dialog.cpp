#include "gimp2/object_dialog.h"

#include <libgimp/gimp.h>
#include <libgimp/gimpui.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "core/object/outline.h"
#include "core/object/scale.h"
#include "core/procedures/object_worker.h"
#include "gimp2/i18n.h"
#include "gimp2/object_preview.h"
#include "gimp2/object_progress.h"

using vilo::object::Hint;
using vilo::object::ObjectStatus;

namespace {

// The preview looks at a copy of at most this many pixels. A drawable that
// fits is previewed as it is, and OK applies the preview's own result; a
// larger one is previewed reduced, and OK runs once more at full size with
// the same settings and hints.
constexpr int64_t PREVIEW_PIXELS = 1 << 20;
constexpr guint TICK_MILLISECONDS = 40;
constexpr gint64 RESTART_PAUSE_US = 300 * 1000;

struct Redraws {
  gint64 opened = 0;   // when the dialog began, monotonic microseconds
  gint64 first = 0;    // the first drawing
  gint64 last = 0;     // the last drawing while the contour moved
  gint64 longest = 0;  // between two drawings while it moved
  gint64 total = 0;
  int intervals = 0;
  bool moved_since = false;  // a contour arrived since the last drawing
};

struct DialogState {
  const ObjectInputs* inputs = nullptr;
  ObjectSettings settings;
  bool reduced = false;
  std::shared_ptr<const vilo::object::ObjectImage> work;
  vilo::object::ObjectStart start;  // preview pixels
  int threads = 1;
  ObjectPreview preview;
  GtkWidget* status = nullptr;
  std::unique_ptr<ObjectWorker> worker;
  uint64_t contour_serial = 0;
  gint64 run_started = 0;
  bool reported = false;
  gint64 restart_at = 0;  // 0: no restart pending
  Redraws redraws;
};

void set_status(DialogState& s, const char* text) { gtk_label_set_text(GTK_LABEL(s.status), text); }

void start_run(DialogState& s) {
  s.worker.reset();  // cancels the old run and waits for its thread
  auto hints = std::make_shared<const std::vector<Hint>>(s.preview.hints);
  ObjectJob job{s.work, s.start, hints, object_params_of(s.settings), s.threads};
  s.worker = std::make_unique<ObjectWorker>(std::move(job));
  s.contour_serial = 0;
  s.run_started = g_get_monotonic_time();
  s.reported = false;
  s.restart_at = 0;
  set_status(s, _("Learning the object's look..."));
}

void restart_soon(DialogState& s) {
  if (s.worker) s.worker->cancel();
  s.restart_at = g_get_monotonic_time() + RESTART_PAUSE_US;
  set_status(s, _("Waiting for the settings to rest..."));
}

gboolean tick(gpointer data) {
  auto& s = *static_cast<DialogState*>(data);
  if (s.restart_at != 0 && g_get_monotonic_time() >= s.restart_at) start_run(s);
  if (!s.worker || s.restart_at != 0) return TRUE;
  if (s.worker->newer_contour(s.contour_serial, s.preview.contour)) {
    s.redraws.moved_since = true;
    redraw_object_preview(s.preview);
    if (!s.reported) set_status(s, _("Moving the outline..."));
  }
  if (!s.reported && s.worker->finished()) {
    s.reported = true;
    const vilo::object::ObjectResult& result = s.worker->result();
    if (result.status == ObjectStatus::done) {
      s.preview.contour = result.outline;
      redraw_object_preview(s.preview);
      gchar* text =
          g_strdup_printf(_("Settled in %.2f s"), (g_get_monotonic_time() - s.run_started) / 1e6);
      set_status(s, text);
      g_free(text);
    } else if (result.status == ObjectStatus::refused) {
      set_status(s, result.reason != nullptr ? _(result.reason) : _("No object found."));
    }
  }
  return TRUE;
}

void on_drawn(DialogState& s) {
  const gint64 now = g_get_monotonic_time();
  Redraws& r = s.redraws;
  if (r.first == 0) {
    r.first = now;
    std::printf("object preview: first drawing after %.0f ms (drawable %dx%d, preview %dx%d)\n",
                (now - r.opened) / 1e3, s.inputs->area.width, s.inputs->area.height,
                s.preview.width, s.preview.height);
    std::fflush(stdout);
  }
  if (r.moved_since) {
    if (r.last != 0) {
      r.longest = std::max(r.longest, now - r.last);
      r.total += now - r.last;
      ++r.intervals;
    }
    r.last = now;
    r.moved_since = false;
  }
}

void on_setting_changed(GtkAdjustment*, gpointer data) {
  restart_soon(*static_cast<DialogState*>(data));
}

void add_setting(DialogState& s, GtkWidget* table, int row, const char* label, double* value,
                 ObjectArgument argument, double step, int digits, const char* tooltip) {
  const ObjectArgumentSpec& spec = OBJECT_ARGUMENTS[argument];
  GtkObject* adjustment =
      gimp_scale_entry_new(GTK_TABLE(table), 0, row, label, 180, 6, *value, spec.minimum,
                           spec.maximum, step, step * 10, digits, TRUE, 0, 0, tooltip, nullptr);
  g_signal_connect(adjustment, "value-changed", G_CALLBACK(gimp_double_adjustment_update), value);
  g_signal_connect(adjustment, "value-changed", G_CALLBACK(on_setting_changed), &s);
}

void on_zoom(GtkWidget* button, gpointer data) {
  auto& s = *static_cast<DialogState*>(data);
  const double factor =
      GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "zoom-in")) ? 1.5 : 1 / 1.5;
  set_object_preview_zoom(s.preview, s.preview.zoom * factor);
}

void on_clear_hints(GtkWidget*, gpointer data) {
  clear_object_preview_hints(static_cast<DialogState*>(data)->preview);
}

// The preview's hints at the drawable's size (nearest preview pixel).
ObjectHints full_size_hints(const DialogState& s) {
  const DrawableArea& area = s.inputs->area;
  auto hints = std::make_shared<std::vector<Hint>>(static_cast<size_t>(area.width) * area.height);
  bool any = false;
  for (int y = 0; y < area.height; ++y) {
    const int py = std::min(s.preview.height - 1,
                            static_cast<int>(int64_t{y} * s.preview.height / area.height));
    for (int x = 0; x < area.width; ++x) {
      const int px = std::min(s.preview.width - 1,
                              static_cast<int>(int64_t{x} * s.preview.width / area.width));
      const Hint h = s.preview.hints[static_cast<size_t>(py) * s.preview.width + px];
      (*hints)[static_cast<size_t>(y) * area.width + x] = h;
      any = any || h != Hint::none;
    }
  }
  return any ? hints : nullptr;
}

void initial_hints(DialogState& s, const ObjectHints& hints) {
  if (!hints) return;
  const DrawableArea& area = s.inputs->area;
  for (int y = 0; y < s.preview.height; ++y) {
    const int fy = static_cast<int>(int64_t{y} * area.height / s.preview.height);
    for (int x = 0; x < s.preview.width; ++x) {
      const int fx = static_cast<int>(int64_t{x} * area.width / s.preview.width);
      s.preview.hints[static_cast<size_t>(y) * s.preview.width + x] =
          (*hints)[static_cast<size_t>(fy) * area.width + fx];
    }
  }
}

void print_redraws(const DialogState& s) {
  const Redraws& r = s.redraws;
  std::printf("object preview: %d redraws while moving, mean interval %.0f ms, longest %.0f ms\n",
              r.intervals, r.intervals ? r.total / 1e3 / r.intervals : 0.0, r.longest / 1e3);
  std::fflush(stdout);
}

// OK: the preview's own result when it looked at the drawable itself and
// nothing changed since its run began; else one full-size run.
CallStatus apply_on_ok(DialogState& s, const char** message) {
  const bool current = s.worker && s.restart_at == 0;
  if (!s.reduced && current) {
    ObjectHostProgress progress;
    while (!s.worker->wait(100)) progress.show(s.worker->progress());
    std::printf("object dialog: applying the previewed result\n");
    std::fflush(stdout);
    return apply_object_result(*s.inputs, s.worker->result(), s.settings, message);
  }
  s.worker.reset();
  std::printf("object dialog: running at full size\n");
  std::fflush(stdout);
  return run_object_selection(*s.inputs, full_size_hints(s), s.settings, message);
}

}  // namespace

CallStatus object_dialog(const ObjectInputs& inputs, const ObjectHints& hints,
                         ObjectSettings& settings, const char** message) {
  DialogState s;
  s.redraws.opened = g_get_monotonic_time();
  s.inputs = &inputs;
  s.settings = settings;
  s.threads = host_thread_count();
  const int64_t pixels = int64_t{inputs.area.width} * inputs.area.height;
  s.reduced = pixels > PREVIEW_PIXELS;
  if (s.reduced) {
    s.work = std::make_shared<const vilo::object::ObjectImage>(
        vilo::object::scale_down(*inputs.pixels, PREVIEW_PIXELS, s.threads));
    s.start.frame = inputs.start.frame;
    s.start.inside =
        vilo::object::scale_area(inputs.start.inside, {0, 0, inputs.area.width, inputs.area.height},
                                 s.work->width, s.work->height, s.threads);
  } else {
    s.work = inputs.pixels;
    s.start = inputs.start;
  }

  gimp_ui_init("vilo", FALSE);
  GtkWidget* dialog = gimp_dialog_new(_("Vilo Object Select"), "vilo-object", nullptr,
                                      static_cast<GtkDialogFlags>(0), gimp_standard_help_func,
                                      PROCEDURE_OBJECT, GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL,
                                      GTK_STOCK_OK, GTK_RESPONSE_OK, nullptr);
  gimp_window_set_transient(GTK_WINDOW(dialog));
  GtkWidget* box = gtk_vbox_new(FALSE, 6);
  gtk_container_set_border_width(GTK_CONTAINER(box), 12);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), box, TRUE, TRUE, 0);

  build_object_preview(s.preview, *s.work);
  initial_hints(s, hints);
  s.preview.start = vilo::object::trace_mask(s.start.inside);
  s.preview.hints_changed = [&s] { restart_soon(s); };
  s.preview.drawn = [&s] { on_drawn(s); };
  gtk_box_pack_start(GTK_BOX(box), s.preview.scrolled, TRUE, TRUE, 0);

  GtkWidget* row = gtk_hbox_new(FALSE, 6);
  gtk_box_pack_start(GTK_BOX(box), row, FALSE, FALSE, 0);
  s.status = gtk_label_new("");
  gtk_misc_set_alignment(GTK_MISC(s.status), 0, 0.5);
  gtk_box_pack_start(GTK_BOX(row), s.status, TRUE, TRUE, 0);
  for (const bool in : {false, true}) {
    GtkWidget* zoom = gtk_button_new_from_stock(in ? GTK_STOCK_ZOOM_IN : GTK_STOCK_ZOOM_OUT);
    g_object_set_data(G_OBJECT(zoom), "zoom-in", GINT_TO_POINTER(in));
    g_signal_connect(zoom, "clicked", G_CALLBACK(on_zoom), &s);
    gtk_box_pack_start(GTK_BOX(row), zoom, FALSE, FALSE, 0);
  }
  GtkWidget* clear = gtk_button_new_with_mnemonic(_("_Clear hints"));
  g_signal_connect(clear, "clicked", G_CALLBACK(on_clear_hints), &s);
  gtk_box_pack_start(GTK_BOX(row), clear, FALSE, FALSE, 0);

  GtkWidget* table = gtk_table_new(4, 3, FALSE);
  gtk_table_set_col_spacings(GTK_TABLE(table), 6);
  gtk_table_set_row_spacings(GTK_TABLE(table), 4);
  gtk_box_pack_start(GTK_BOX(box), table, FALSE, FALSE, 0);
  add_setting(
      s, table, 0, _("_Smoothness:"), &s.settings.smoothness, OBJECT_ARG_SMOOTHNESS, 0.01, 2,
      _("Higher: a smoother outline that bridges small notches; lower: follows every wiggle"));
  add_setting(s, table, 1, _("_Reach:"), &s.settings.reach, OBJECT_ARG_REACH, 1, 0,
              _("How many pixels past the start outline the object may extend"));
  add_setting(s, table, 2, _("_Effort:"), &s.settings.effort, OBJECT_ARG_EFFORT, 0.01, 2,
              _("Higher: looks at a finer copy and keeps thinner parts, takes longer"));
  add_setting(s, table, 3, _("Edge _pull:"), &s.settings.edge_pull, OBJECT_ARG_EDGE_PULL, 0.01, 2,
              _("How hard the outline snaps onto colour edges"));
  GtkWidget* keep = gtk_check_button_new_with_mnemonic(_("_Keep the result as a path"));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(keep), s.settings.keep_path == 1);
  g_signal_connect(keep, "toggled", G_CALLBACK(gimp_toggle_button_update), &s.settings.keep_path);
  gtk_box_pack_start(GTK_BOX(box), keep, FALSE, FALSE, 0);

  gtk_widget_show_all(dialog);
  start_run(s);
  const guint timer = g_timeout_add(TICK_MILLISECONDS, tick, &s);
  const bool ok = gimp_dialog_run(GIMP_DIALOG(dialog)) == GTK_RESPONSE_OK;
  g_source_remove(timer);
  print_redraws(s);
  gtk_widget_destroy(dialog);
  free_object_preview(s.preview);

  if (!ok) return CallStatus::cancel;  // the worker is cancelled and joined on the way out
  settings = s.settings;
  return apply_on_ok(s, message);
}

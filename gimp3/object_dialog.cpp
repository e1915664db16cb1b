#include "gimp3/object_dialog.h"

#include <libgimp/gimpui.h>

#include <chrono>
#include <cstring>
#include <string>

#include "core/procedures/guarded.h"
#include "core/procedures/object_dialog_texts.h"
#include "core/procedures/object_hints_brush.h"
#include "core/procedures/object_preview_runs.h"
#include "gtk/dialog_widget.h"
#include "gimp3/host_threads.h"
#include "gimp3/i18n.h"
#include "gimp3/object_config.h"
#include "gtk/object_preview.h"

// How the result of OK relates to the preview: a preview run is the full
// run (the whole drawable goes in; the engine works on its own reduced copy
// and maps back), so when the preview settled, or is still running, with
// the dialog's current settings and hints, OK applies that very run's
// outline without computing again. Only when something changed after the
// preview last started does OK run the engine afresh, at full size, with
// the same settings and hints.

namespace {

// Often enough that the contour and the status follow the run closely and
// a pause ends on time; the view redraws on its own clock.
constexpr guint POLL_MILLISECONDS = 40;

const char* translate(const char* text) { return _(text); }

// Everything the dialog's handlers reach; lives on object_dialog's stack
// until the dialog is destroyed.
struct DialogState {
  const ObjectInputs& inputs;
  GimpProcedureConfig* config;
  HintsBrush brush;
  int threads;
  PreviewTiming timing;
  GtkWidget* status = nullptr;
  ObjectPreview* preview = nullptr;
  PreviewRuns* runs = nullptr;

  ObjectJob job() const {
    return {inputs.pixels, inputs.start, brush.hints(),
            object_params_of(object_settings_from_config(config)), threads};
  }
  // Called from the dialog's handlers. The job copies the start's mask
  // and a request may start a thread: when that fails for want of memory,
  // the preview stops and says so, and OK computes afresh.
  void restart(int delay_ms) {
    guarded([&] { runs->request(job(), delay_ms); }, [&] { runs->drop(); });
  }
};

// Every setting but keep-path changes the outline; the path only matters
// once it is applied.
void on_config_changed(GObject*, GParamSpec* spec, gpointer data) {
  const char* name = g_param_spec_get_name(spec);
  for (int k : {OBJECT_ARG_SMOOTHNESS, OBJECT_ARG_REACH, OBJECT_ARG_EFFORT, OBJECT_ARG_EDGE_PULL}) {
    if (std::strcmp(name, OBJECT_ARGUMENTS[k].name) == 0) {
      static_cast<DialogState*>(data)->restart(OBJECT_RESTART_PAUSE_MS);
      return;
    }
  }
}

void on_clear_hints(GtkWidget*, gpointer data) {
  auto* state = static_cast<DialogState*>(data);
  if (state->brush.empty()) return;
  state->brush.clear();
  state->preview->hints_changed();
  state->restart(OBJECT_RESTART_PAUSE_MS);
}

gboolean on_tick(gpointer data) {
  static_cast<DialogState*>(data)->preview->tick();
  return G_SOURCE_CONTINUE;
}

gboolean on_poll(gpointer data) {
  static_cast<PreviewRuns*>(data)->poll();
  return G_SOURCE_CONTINUE;
}

// One scale entry bound to its argument, with the labels, steps and digits
// both hosts show; the range is the argument's own.
GtkWidget* scale_entry(GimpProcedureDialog* dialog, const ObjectScaleRow& r) {
  GtkWidget* entry =
      gimp_procedure_dialog_get_scale_entry(dialog, OBJECT_ARGUMENTS[r.argument].name, 1.0);
  gimp_label_spin_set_increments(GIMP_LABEL_SPIN(entry), r.step, r.page);
  gimp_label_spin_set_digits(GIMP_LABEL_SPIN(entry), r.digits);
  GtkWidget* label = gimp_labeled_get_label(GIMP_LABELED(entry));
  gtk_label_set_text_with_mnemonic(GTK_LABEL(label), _(r.label));
  gimp_help_set_help_data(entry, _(r.tooltip), nullptr);
  return entry;
}

GtkWidget* framed_box(const char* title, GtkWidget** box) {
  GtkWidget* frame = gimp_frame_new(title);
  *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_add(GTK_CONTAINER(frame), *box);
  return frame;
}

GtkWidget* settings_frame(GimpProcedureDialog* dialog) {
  GtkWidget* box = nullptr;
  GtkWidget* frame = framed_box(_(OBJECT_OUTLINE_FRAME), &box);
  for (const ObjectScaleRow& row : OBJECT_SCALE_ROWS) {
    gtk_box_pack_start(GTK_BOX(box), scale_entry(dialog, row), FALSE, FALSE, 0);
  }
  GtkWidget* keep = gimp_procedure_dialog_get_widget(
      dialog, OBJECT_ARGUMENTS[OBJECT_ARG_KEEP_PATH].name, GTK_TYPE_CHECK_BUTTON);
  gtk_button_set_label(GTK_BUTTON(keep), _(OBJECT_KEEP_PATH_LABEL));
  gtk_button_set_use_underline(GTK_BUTTON(keep), TRUE);
  gtk_box_pack_start(GTK_BOX(box), keep, FALSE, FALSE, 0);
  return frame;
}

GtkWidget* hints_frame(DialogState& state) {
  GtkWidget* box = nullptr;
  GtkWidget* frame = framed_box(_(OBJECT_HINTS_FRAME), &box);
  GtkWidget* how = gtk_label_new(_(OBJECT_HINTS_HOW));
  gtk_label_set_line_wrap(GTK_LABEL(how), TRUE);
  gtk_label_set_xalign(GTK_LABEL(how), 0);
  gtk_label_set_max_width_chars(GTK_LABEL(how), 40);
  gtk_box_pack_start(GTK_BOX(box), how, FALSE, FALSE, 0);
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  GtkWidget* clear = gtk_button_new_with_mnemonic(_(OBJECT_CLEAR_HINTS));
  gtk_widget_set_tooltip_text(clear, _(OBJECT_CLEAR_HINTS_TOOLTIP));
  g_signal_connect(clear, "clicked", G_CALLBACK(on_clear_hints), &state);
  gtk_box_pack_start(GTK_BOX(row), clear, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), row, FALSE, FALSE, 0);
  return frame;
}

}  // namespace

CallStatus object_dialog(GimpProcedure* procedure, GimpProcedureConfig* config,
                         const ObjectInputs& inputs, const ObjectHints& hints,
                         const char** message) {
  DialogState state{inputs,
                    config,
                    HintsBrush(inputs.area.width, inputs.area.height, hints),
                    host_thread_count(),
                    {}};
  state.timing.enabled = g_getenv("VILO_PREVIEW_TIMING") != nullptr;
  gimp_ui_init("vilo");
  // The dialog opens from here: setting up the toolkit (and, with it, the
  // host's colour machinery, a few hundred milliseconds on a cold start) comes
  // before any window can appear.
  state.timing.opened = std::chrono::steady_clock::now();

  // The preview and the runs below are made after it and may throw (memory
  // runs out for the preview's copy): the dialog goes on every way out.
  DialogWidget owner(gimp_procedure_dialog_new(procedure, config, _(OBJECT_DIALOG_TITLE)));
  GtkWidget* widget = owner.get();
  gtk_window_set_role(GTK_WINDOW(widget), OBJECT_DIALOG_ROLE);
  auto* dialog = GIMP_PROCEDURE_DIALOG(widget);
  GtkWidget* main_box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(main_box), 12);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(widget))), main_box, TRUE, TRUE,
                     0);

  ObjectPreview preview(*inputs.pixels, inputs.start, state.brush, state.threads, state.timing);
  state.preview = &preview;
  GtkWidget* left = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_box_pack_start(GTK_BOX(main_box), left, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(left), preview.widget(), TRUE, TRUE, 0);
  state.status = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(state.status), 0);
  gtk_box_pack_start(GTK_BOX(left), state.status, FALSE, FALSE, 0);

  GtkWidget* right = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_box_pack_start(GTK_BOX(main_box), right, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(right), settings_frame(dialog), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(right), hints_frame(state), FALSE, FALSE, 0);

  PreviewRuns runs(
      [&](const vilo::object::ObjectOutline& outline, bool moving) {
        preview.show_contour(outline, moving);
      },
      [&](const std::string& text) { gtk_label_set_text(GTK_LABEL(state.status), text.c_str()); },
      translate, state.timing.enabled);
  state.runs = &runs;
  preview.failed = [&](const char* text) { gtk_label_set_text(GTK_LABEL(state.status), text); };
  preview.stroke_done = [&] { state.restart(OBJECT_RESTART_PAUSE_MS); };
  const gulong changed = g_signal_connect(config, "notify", G_CALLBACK(on_config_changed), &state);
  const guint tick = g_timeout_add(OBJECT_TICK_MS, on_tick, &state);
  const guint poll = g_timeout_add(POLL_MILLISECONDS, on_poll, &runs);

  gtk_widget_show_all(main_box);
  state.restart(0);
  const bool confirmed = gimp_procedure_dialog_run(dialog) != FALSE;
  preview.end_stroke();  // its hints count: they ask for a new run, so OK runs afresh

  g_signal_handler_disconnect(config, changed);
  g_source_remove(tick);
  g_source_remove(poll);
  ObjectWorker* shown = runs.current();
  runs.quiet();
  owner.destroy();
  state.timing.report(inputs.area.width, inputs.area.height);
  if (!confirmed) return CallStatus::cancel;  // `runs` cancels and joins on the way out

  const ObjectSettings settings = object_settings_from_config(config);
  if (shown != nullptr) {
    // The preview ran these very settings and hints: its outline is the
    // result, whether it has settled already or settles now.
    if (state.timing.enabled) {
      g_printerr(shown->finished() ? "vilo preview: OK applies the settled preview outline\n"
                                   : "vilo preview: OK waits for the preview run\n");
    }
    return finish_object_run(inputs, *shown, settings, message);
  }
  if (state.timing.enabled) g_printerr("vilo preview: OK runs again with the changed settings\n");
  runs.stop();
  return run_object_selection(inputs, state.brush.hints(), settings, message);
}

#include "gimp2/object_dialog.h"

#include <libgimp/gimp.h>
#include <libgimp/gimpui.h>

#include <chrono>
#include <string>

#include "core/procedures/guarded.h"
#include "core/procedures/object_dialog_texts.h"
#include "core/procedures/object_hints_brush.h"
#include "gimp2/fault_point.h"
#include "gimp2/host_progress.h"
#include "gimp2/host_threads.h"
#include "gimp2/i18n.h"
#include "gimp2/object_preview_run.h"
#include "gimp2/object_progress.h"
#include "gtk/dialog_widget.h"
#include "gtk/object_preview.h"

// How the result of OK relates to the preview: a preview run is the full
// run (the whole drawable goes in; the engine works on its own reduced copy
// and maps back), so when the preview settled, or is still running, with
// the dialog's current settings and hints, OK applies that very run's
// outline without computing again. Only when something changed after the
// preview last started does OK run the engine afresh, at full size, with
// the same settings and hints.

namespace {

constexpr int RESTART_PAUSE_MS = OBJECT_RESTART_PAUSE_MS;
constexpr guint TICK_MS = OBJECT_TICK_MS;

// Everything the dialog's handlers reach; lives on object_dialog's stack
// until the dialog is destroyed.
struct DialogState {
  const ObjectInputs& inputs;
  ObjectSettings chosen;
  HintsBrush brush;
  int threads;
  PreviewTiming timing;
  GtkWidget* status = nullptr;
  ObjectPreview* preview = nullptr;
  PreviewRun* run = nullptr;

  ObjectJob job() const {
    return {inputs.pixels, inputs.start, brush.hints(), object_params_of(chosen), threads};
  }
  // Called from the dialog's handlers. The job copies the start's mask
  // and a request may start a thread: when that fails for want of memory,
  // the preview stops and says so, and OK computes afresh.
  void restart(int delay_ms) {
    guarded([&] { run->request(job(), delay_ms); }, [&] { run->drop(); });
  }
};

void on_setting_changed(GtkAdjustment*, gpointer data) {
  static_cast<DialogState*>(data)->restart(RESTART_PAUSE_MS);
}

void on_clear_hints(GtkWidget*, gpointer data) {
  auto* state = static_cast<DialogState*>(data);
  if (state->brush.empty()) return;
  state->brush.clear();
  state->preview->hints_changed();
  state->restart(RESTART_PAUSE_MS);
}

gboolean on_tick(gpointer data) {
  static_cast<DialogState*>(data)->preview->tick();
  return G_SOURCE_CONTINUE;
}

double* field_of(ObjectSettings& settings, ObjectArgument argument) {
  switch (argument) {
    case OBJECT_ARG_SMOOTHNESS:
      return &settings.smoothness;
    case OBJECT_ARG_REACH:
      return &settings.reach;
    case OBJECT_ARG_EFFORT:
      return &settings.effort;
    default:
      return &settings.edge_pull;
  }
}

void add_scale_entry(GtkWidget* table, int row, const ObjectScaleRow& r, DialogState& state) {
  double* field = field_of(state.chosen, r.argument);
  const ObjectArgumentSpec& spec = OBJECT_ARGUMENTS[r.argument];
  GtkObject* entry = gimp_scale_entry_new(
      GTK_TABLE(table), 0, row, _(r.label), 120, 50, *field, spec.minimum, spec.maximum, r.step,
      r.page, static_cast<guint>(r.digits), TRUE, 0, 0, _(r.tooltip), nullptr);
  g_signal_connect(entry, "value_changed", G_CALLBACK(gimp_double_adjustment_update), field);
  g_signal_connect(entry, "value_changed", G_CALLBACK(on_setting_changed), &state);
}

GtkWidget* settings_frame(DialogState& state) {
  GtkWidget* frame = gimp_frame_new(_(OBJECT_OUTLINE_FRAME));
  GtkWidget* box = gtk_vbox_new(FALSE, 6);
  gtk_container_add(GTK_CONTAINER(frame), box);
  GtkWidget* table = gtk_table_new(4, 3, FALSE);
  gtk_table_set_col_spacings(GTK_TABLE(table), 6);
  gtk_table_set_row_spacings(GTK_TABLE(table), 2);
  gtk_box_pack_start(GTK_BOX(box), table, FALSE, FALSE, 0);
  for (size_t row = 0; row < OBJECT_SCALE_ROWS.size(); ++row) {
    add_scale_entry(table, static_cast<int>(row), OBJECT_SCALE_ROWS[row], state);
  }
  // The path only matters once the outline is applied: no new run.
  GtkWidget* keep = gtk_check_button_new_with_mnemonic(_(OBJECT_KEEP_PATH_LABEL));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(keep), state.chosen.keep_path == 1);
  g_signal_connect(keep, "toggled", G_CALLBACK(gimp_toggle_button_update), &state.chosen.keep_path);
  gtk_box_pack_start(GTK_BOX(box), keep, FALSE, FALSE, 0);
  return frame;
}

GtkWidget* hints_frame(DialogState& state) {
  GtkWidget* frame = gimp_frame_new(_(OBJECT_HINTS_FRAME));
  GtkWidget* box = gtk_vbox_new(FALSE, 6);
  gtk_container_add(GTK_CONTAINER(frame), box);
  GtkWidget* how = gtk_label_new(_(OBJECT_HINTS_HOW));
  gtk_label_set_line_wrap(GTK_LABEL(how), TRUE);
  gtk_misc_set_alignment(GTK_MISC(how), 0, 0.5);
  gtk_widget_set_size_request(how, 300, -1);
  gtk_box_pack_start(GTK_BOX(box), how, FALSE, FALSE, 0);
  GtkWidget* row = gtk_hbox_new(FALSE, 0);
  GtkWidget* clear = gtk_button_new_with_mnemonic(_(OBJECT_CLEAR_HINTS));
  gtk_widget_set_tooltip_text(clear, _(OBJECT_CLEAR_HINTS_TOOLTIP));
  g_signal_connect(clear, "clicked", G_CALLBACK(on_clear_hints), &state);
  gtk_box_pack_start(GTK_BOX(row), clear, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), row, FALSE, FALSE, 0);
  return frame;
}

// Waits for a run the preview started, showing the host's progress bar;
// the dialog is gone by then. The bar ends before the result is applied.
const vilo::object::ObjectResult& wait_for(ObjectWorker& worker) {
  GimpObjectProgressBar bar;
  ObjectProgressSteps progress(bar);
  while (!worker.wait(100)) progress.show(worker.progress());
  progress.show(worker.progress());
  end_host_progress();
  return worker.result();
}

}  // namespace

CallStatus object_dialog(const ObjectInputs& inputs, const ObjectHints& hints,
                         ObjectSettings& settings, const char** message) {
  DialogState state{inputs,
                    settings,
                    HintsBrush(inputs.area.width, inputs.area.height, hints),
                    host_thread_count(),
                    {}};
  state.timing.enabled = g_getenv("VILO_PREVIEW_TIMING") != nullptr;
  gimp_ui_init("vilo-object", TRUE);
  // The dialog opens from here: setting up the toolkit (and, with it, the
  // host's colour machinery, a few hundred milliseconds on a cold start) comes
  // before any window can appear.
  state.timing.opened = std::chrono::steady_clock::now();

  DialogWidget owner(gimp_dialog_new(_(OBJECT_DIALOG_TITLE), OBJECT_DIALOG_ROLE, nullptr,
                                     static_cast<GtkDialogFlags>(0), gimp_standard_help_func,
                                     PROCEDURE_OBJECT, GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL,
                                     GTK_STOCK_OK, GTK_RESPONSE_OK, nullptr));
  GtkWidget* dialog = owner.get();
  gtk_dialog_set_alternative_button_order(GTK_DIALOG(dialog), GTK_RESPONSE_OK, GTK_RESPONSE_CANCEL,
                                          -1);
  GtkWidget* main_box = gtk_hbox_new(FALSE, 12);
  gtk_container_set_border_width(GTK_CONTAINER(main_box), 12);
  gtk_box_pack_start(GTK_BOX(GTK_DIALOG(dialog)->vbox), main_box, TRUE, TRUE, 0);

  ObjectPreview preview(*inputs.pixels, inputs.start, state.brush, state.threads, state.timing);
  state.preview = &preview;
  GtkWidget* left = gtk_vbox_new(FALSE, 4);
  gtk_box_pack_start(GTK_BOX(main_box), left, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(left), preview.widget(), TRUE, TRUE, 0);
  state.status = gtk_label_new("");
  gtk_misc_set_alignment(GTK_MISC(state.status), 0, 0.5);
  gtk_box_pack_start(GTK_BOX(left), state.status, FALSE, FALSE, 0);

  GtkWidget* right = gtk_vbox_new(FALSE, 12);
  gtk_box_pack_start(GTK_BOX(main_box), right, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(right), settings_frame(state), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(right), hints_frame(state), FALSE, FALSE, 0);

  PreviewRun run(
      [&](const vilo::object::ObjectOutline& outline, bool moving) {
        // Copying a contour allocates; an empty one (a cleared view) cannot fail.
        if (!outline.rings.empty()) fault_point("dialog_contour");
        preview.show_contour(outline, moving);
      },
      [&](const std::string& text) { gtk_label_set_text(GTK_LABEL(state.status), text.c_str()); },
      state.timing.enabled);
  state.run = &run;
  preview.failed = [&](const char* text) { gtk_label_set_text(GTK_LABEL(state.status), text); };
  preview.stroke_done = [&] { state.restart(RESTART_PAUSE_MS); };
  const guint tick = g_timeout_add(TICK_MS, on_tick, &state);

  gtk_widget_show_all(main_box);
  gtk_widget_show(dialog);
  state.restart(0);

  const bool confirmed = gimp_dialog_run(GIMP_DIALOG(dialog)) == GTK_RESPONSE_OK;
  preview.end_stroke();  // its hints count: they ask for a new run, so OK runs afresh
  g_source_remove(tick);
  ObjectWorker* shown = run.current();
  run.quiet();
  owner.destroy();
  state.timing.report(inputs.area.width, inputs.area.height);
  if (!confirmed) return CallStatus::cancel;  // `run` cancels and joins on the way out

  settings = state.chosen;
  if (shown != nullptr) {
    // The preview ran these very settings and hints: its outline is the
    // result, whether it has settled already or settles now.
    if (state.timing.enabled) {
      g_printerr(shown->finished() ? "vilo preview: OK applies the settled preview outline\n"
                                   : "vilo preview: OK waits for the preview run\n");
    }
    return apply_object_result(inputs, wait_for(*shown), settings, message);
  }
  if (state.timing.enabled) g_printerr("vilo preview: OK runs again with the changed settings\n");
  run.stop();
  return run_object_selection(inputs, state.brush.hints(), settings, message);
}

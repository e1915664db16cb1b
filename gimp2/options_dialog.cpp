#include "gimp2/options_dialog.h"

#include <libgimp/gimp.h>
#include <libgimp/gimpui.h>

#include "gimp2/i18n.h"
#include "gtk/dialog_widget.h"

namespace {

// Binds a toggle's state to an int flag of the settings and to the
// sensitivity of the scale entries that only matter when the flag is on.
// Both live on options_dialog's stack; the dialog is destroyed before it
// returns, so no handler sees them afterwards.
struct EntryToggle {
  gint32* flag;
  GtkObject* entry;
};

struct EntryPairToggle {
  gint32* flag;
  GtkObject* entry_a;
  GtkObject* entry_b;
};

void toggle_entry_update(GtkWidget* widget, gpointer data) {
  auto* toggle = static_cast<EntryToggle*>(data);
  *toggle->flag = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget)) ? 1 : 0;
  gimp_scale_entry_set_sensitive(toggle->entry, *toggle->flag);
}

// The GVF radio button emits "toggled" when it gains and when it loses the
// selection, so this handler sees both directions.
void toggle_entry_pair_update(GtkWidget* widget, gpointer data) {
  auto* toggle = static_cast<EntryPairToggle*>(data);
  *toggle->flag = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget)) ? 1 : 0;
  gimp_scale_entry_set_sensitive(toggle->entry_a, *toggle->flag);
  gimp_scale_entry_set_sensitive(toggle->entry_b, *toggle->flag);
}

void connect(gpointer instance, const char* signal, GCallback handler, gpointer data) {
  g_signal_connect_data(instance, signal, handler, data, nullptr, static_cast<GConnectFlags>(0));
}

// One row of scale entry; texts are translated where the entry is made.
struct ScaleRow {
  gint row;
  const char* label;
  double lower, upper, step, page;
  guint digits;
  const char* tooltip;
};

// clang-format off
//                                      row label                    lower upper step  page digits
constexpr ScaleRow ITERATIONS_ROW     = {0, N_("Iterations :"),      1,    1000, 1,    50,  0,
                                         N_("Number of iterations")};
constexpr ScaleRow GVF_ITERATIONS_ROW = {0, N_("Iterations :"),      10,   100,  5,    10,  0,
                                         N_("Number of GVF iterations")};
constexpr ScaleRow GVF_NOISE_ROW      = {1, N_("Noise parameter :"), 0.01, 0.3,  0.01, 0.1, 2,
                                         N_("Higher values in noisy images")};
constexpr ScaleRow TENSION_ROW        = {0, N_("Tension :"),         0.0,  2.0,  0.01, 0.1, 2,
                                         N_("Weight of tensile force")};
constexpr ScaleRow RIGIDITY_ROW       = {1, N_("Rigidity :"),        0.0,  2.0,  0.01, 0.1, 2,
                                         N_("Weight of flexural force")};
constexpr ScaleRow IMAGE_WEIGHT_ROW   = {2, N_("Image :"),           0.0,  3.0,  0.01, 0.1, 2,
                                         N_("Weight of image force")};
constexpr ScaleRow BLUR_RADIUS_ROW    = {2, N_("Blur radius :"),     0.0,  20.0, 0.25, 2.0, 2,
                                         N_("Smoothing the image")};
// clang-format on

GtkObject* make_scale_entry(GtkWidget* table, const ScaleRow& r, double value) {
  return gimp_scale_entry_new(GTK_TABLE(table), 0, r.row, _(r.label), 100, 50, value, r.lower,
                              r.upper, r.step, r.page, r.digits, TRUE, 0.0, 0.0, _(r.tooltip),
                              nullptr);
}

GtkObject* add_scale_entry(GtkWidget* table, const ScaleRow& r, gint32* field) {
  GtkObject* entry = make_scale_entry(table, r, *field);
  connect(entry, "value_changed", G_CALLBACK(gimp_int_adjustment_update), field);
  return entry;
}

GtkObject* add_scale_entry(GtkWidget* table, const ScaleRow& r, double* field) {
  GtkObject* entry = make_scale_entry(table, r, *field);
  connect(entry, "value_changed", G_CALLBACK(gimp_double_adjustment_update), field);
  return entry;
}

// A check button over table cells [left, right) x [top, bottom).
struct CheckCell {
  const char* label;
  guint left, right, top, bottom;
};

GtkWidget* add_check_button(GtkWidget* table, const CheckCell& c, gint32* field) {
  GtkWidget* button = gtk_check_button_new_with_mnemonic(_(c.label));
  gtk_table_attach_defaults(GTK_TABLE(table), button, c.left, c.right, c.top, c.bottom);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), *field != 0);
  gtk_widget_show(button);
  connect(button, "toggled", G_CALLBACK(gimp_toggle_button_update), field);
  return button;
}

// A titled frame packed into the main box, holding a table that is shown
// before anything is put into it.
GtkWidget* add_framed_table(GtkWidget* main_box, const char* title, guint rows, guint columns) {
  GtkWidget* frame = gimp_frame_new(title);
  gtk_box_pack_start(GTK_BOX(main_box), frame, FALSE, FALSE, 0);
  gtk_widget_show(frame);
  GtkWidget* table = gtk_table_new(rows, columns, FALSE);
  gtk_table_set_col_spacings(GTK_TABLE(table), 6);
  gtk_table_set_row_spacings(GTK_TABLE(table), 2);
  gtk_container_add(GTK_CONTAINER(frame), table);
  gtk_widget_show(table);
  return table;
}

}  // namespace

int options_dialog(SnakeSettings* settings) {
  gimp_ui_init("Vilo plugin", TRUE);

  DialogWidget owner(
      gimp_dialog_new(_("Vilo Tool"), "Vilo plugin", nullptr, static_cast<GtkDialogFlags>(0),
                      gimp_standard_help_func, "vilo-plug-in", "gtk-ok", GTK_RESPONSE_OK,
                      "gtk-cancel", GTK_RESPONSE_CANCEL, nullptr));
  GtkWidget* dialog = owner.get();
  gtk_dialog_set_alternative_button_order(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL, GTK_RESPONSE_OK,
                                          -1);

  GtkWidget* main_box = gtk_vbox_new(FALSE, 12);
  gtk_container_set_border_width(GTK_CONTAINER(main_box), 12);
  gtk_container_add(GTK_CONTAINER(GTK_DIALOG(dialog)->vbox), main_box);

  GtkWidget* options = add_framed_table(main_box, _("Vilo Tool Options"), 3, 3);
  add_scale_entry(options, ITERATIONS_ROW, &settings->iterations);

  // The group starts on the edge map button and then moves to the button
  // of the stored value; a value that neither button carries moves nothing.
  GtkWidget* gvf_button = nullptr;
  GtkWidget* edge_button = nullptr;
  GtkWidget* force_frame = gimp_int_radio_group_new(
      TRUE, _("Image force"), G_CALLBACK(gimp_radio_button_update), &settings->image_force, 0,
      _("Gradient vector field"), 1, &gvf_button, _("E_dge map"), 0, &edge_button, nullptr);
  gimp_help_set_help_data(gvf_button, _("GVF"), nullptr);
  gimp_help_set_help_data(edge_button, _("5x5 matrix on edge map."), nullptr);
  gimp_int_radio_group_set_active(GTK_RADIO_BUTTON(gvf_button), settings->image_force);
  gtk_box_pack_start(GTK_BOX(main_box), force_frame, FALSE, FALSE, 0);
  gtk_widget_show(force_frame);

  GtkWidget* gvf = add_framed_table(main_box, _("GVF parameters"), 5, 6);
  GtkObject* gvf_iterations = add_scale_entry(gvf, GVF_ITERATIONS_ROW, &settings->gvf_iterations);
  GtkObject* gvf_noise = add_scale_entry(gvf, GVF_NOISE_ROW, &settings->gvf_noise);
  EntryPairToggle gvf_entries = {&settings->image_force, gvf_iterations, gvf_noise};
  connect(gvf_button, "toggled", G_CALLBACK(toggle_entry_pair_update), &gvf_entries);
  gimp_scale_entry_set_sensitive(gvf_entries.entry_a, settings->image_force);
  gimp_scale_entry_set_sensitive(gvf_entries.entry_b, settings->image_force);

  GtkWidget* weights = add_framed_table(main_box, _("Forces weights"), 5, 6);
  add_scale_entry(weights, TENSION_ROW, &settings->tension);
  add_scale_entry(weights, RIGIDITY_ROW, &settings->flexure);
  add_scale_entry(weights, IMAGE_WEIGHT_ROW, &settings->image_weight);
  add_check_button(weights, {N_("_Edge-stopping force"), 0, 2, 3, 4}, &settings->stopping);
  add_check_button(weights, {N_("Iterations force"), 0, 2, 4, 5}, &settings->iterations_force);

  GtkWidget* improvements = add_framed_table(main_box, _("Improvements"), 3, 3);
  add_check_button(improvements, {N_("Optimalized number of iterations"), 0, 2, 0, 1},
                   &settings->auto_iterations);
  GtkWidget* blur_button =
      add_check_button(improvements, {N_("_Gaussian blur"), 0, 3, 1, 2}, &settings->gaussian_blur);
  // The radius entry gets its value handler only after its sensitivity is
  // bound to the blur button.
  GtkObject* blur_radius = make_scale_entry(improvements, BLUR_RADIUS_ROW, settings->blur_radius);
  EntryToggle blur_entry = {&settings->gaussian_blur, blur_radius};
  connect(blur_button, "toggled", G_CALLBACK(toggle_entry_update), &blur_entry);
  gimp_scale_entry_set_sensitive(blur_entry.entry, settings->gaussian_blur);
  connect(blur_entry.entry, "value_changed", G_CALLBACK(gimp_double_adjustment_update),
          &settings->blur_radius);
  // Attached below the last row: the table grows to six rows, 3 and 4 empty.
  add_check_button(improvements, {N_("Export path"), 0, 2, 5, 6}, &settings->export_path);

  gtk_widget_show(main_box);
  gtk_widget_show(dialog);

  const bool confirmed = gimp_dialog_run(GIMP_DIALOG(dialog)) == GTK_RESPONSE_OK;
  owner.destroy();
  return confirmed ? 1 : 0;
}

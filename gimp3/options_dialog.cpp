/*
 * Builds a window of settings around a GimpProcedureConfig and blocks until the user answers it.
 * Sliders and radio buttons come from the GimpProcedureDialog, which ties them to config
 * properties; check buttons are tied here by a signal handler that writes the property. The config
 * is the shared state: a widget changes it, its notify signal then enables or greys the dependent
 * entries, and it holds the settings when the function returns. Small heap structs carry the
 * handlers' data and are freed along with them.
 */
#include "gimp3/options_dialog.h"

#include <libgimp/gimpui.h>

#include <string>

#include "gtk/dialog_widget.h"
#include "gimp3/i18n.h"

namespace {

// One scale entry with the 2.10 dialog's label, range and steps. The
// procedure's arguments take any value; the entry keeps typed values within
// the range, as the 2.10 entries did.
struct ScaleRow {
  // Name of the config property the entry edits; the dialog looks it up, so it must match an int
  // or double argument of the procedure.
  const char* property;
  const char* label;
  // The limits, then the small change of an arrow click and the larger one of a page step.
  double lower, upper, step, page;
  int digits;
  const char* tooltip;
};

// `tension` and `flexure` are crossed in the settings: the entry labelled
// Tension edits the `flexure` argument, whose value the run uses as the
// tension weight, and the other way round.
// clang-format off
//                                      property          label                    lower upper step  page digits
constexpr ScaleRow ITERATIONS_ROW     = {"iterations",     N_("Iterations :"),      1,    1000, 1,    50,  0,
                                         N_("Number of iterations")};
constexpr ScaleRow GVF_ITERATIONS_ROW = {"gvf-iterations", N_("Iterations :"),      10,   100,  5,    10,  0,
                                         N_("Number of GVF iterations")};
constexpr ScaleRow GVF_NOISE_ROW      = {"gvf-noise",      N_("Noise parameter :"), 0.01, 0.3,  0.01, 0.1, 2,
                                         N_("Higher values in noisy images")};
// Typing 0.5 under Tension stores 0.5 in `flexure`. Matching the property names to the labels here
// would exchange the two weights in a run.
constexpr ScaleRow TENSION_ROW        = {"flexure",        N_("Tension :"),         0.0,  2.0,  0.01, 0.1, 2,
                                         N_("Weight of tensile force")};
constexpr ScaleRow RIGIDITY_ROW       = {"tension",        N_("Rigidity :"),        0.0,  2.0,  0.01, 0.1, 2,
                                         N_("Weight of flexural force")};
constexpr ScaleRow IMAGE_WEIGHT_ROW   = {"image-weight",   N_("Image :"),           0.0,  3.0,  0.01, 0.1, 2,
                                         N_("Weight of image force")};
constexpr ScaleRow BLUR_RADIUS_ROW    = {"blur-radius",    N_("Blur radius :"),     0.0,  20.0, 0.25, 2.0, 2,
                                         N_("Smoothing the image")};
// clang-format on

GtkWidget* scale_entry(GimpProcedureDialog* dialog, const ScaleRow& r) {
  // The factor 1.0 shows the stored number unscaled, so the limits and steps of a row are in the
  // property's own unit.
  GtkWidget* entry = gimp_procedure_dialog_get_scale_entry(dialog, r.property, 1.0);
  // FALSE holds the number field to the limits as well as the slider; with TRUE a typed 5000
  // iterations would pass the row's upper limit of 1000.
  gimp_scale_entry_set_bounds(GIMP_SCALE_ENTRY(entry), r.lower, r.upper, FALSE);
  gimp_label_spin_set_increments(GIMP_LABEL_SPIN(entry), r.step, r.page);
  gimp_label_spin_set_digits(GIMP_LABEL_SPIN(entry), r.digits);
  GtkWidget* label = gimp_labeled_get_label(GIMP_LABELED(entry));
  // The rows are constants whose texts are only marked by N_, so the translation is looked up
  // here, when the entry is built.
  gtk_label_set_text_with_mnemonic(GTK_LABEL(label), _(r.label));
  gimp_help_set_help_data(entry, _(r.tooltip), nullptr);
  return entry;
}

// The flags are int arguments (on only when exactly 1), so their check
// buttons are bound by hand: checked shows any non-zero value, toggling
// writes 1 or 0.
struct FlagBinding {
  GimpProcedureConfig* config;
  std::string property;
};

void flag_toggled(GtkToggleButton* button, gpointer data) {
  auto* binding = static_cast<FlagBinding*>(data);
  // Setting the property makes the config emit notify, which is how ticking Gaussian blur reaches
  // update_sensitivity and enables the radius entry.
  g_object_set(binding->config, binding->property.c_str(),
               gtk_toggle_button_get_active(button) ? 1 : 0, nullptr);
}

void free_binding(gpointer data, GClosure*) { delete static_cast<FlagBinding*>(data); }

GtkWidget* check_button(GimpProcedureConfig* config, const char* property, const char* label) {
  GtkWidget* button = gtk_check_button_new_with_mnemonic(_(label));
  gint value = 0;
  g_object_get(config, property, &value, nullptr);
  // Done before the handler is connected: otherwise showing a stored 2 as checked would fire
  // "toggled" and rewrite it as 1.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), value != 0);
  // The closure owns the binding and calls free_binding when the handler goes away, at the latest
  // with the button, so the data lasts as long as flag_toggled can run.
  g_signal_connect_data(button, "toggled", G_CALLBACK(flag_toggled),
                        new FlagBinding{config, property}, free_binding,
                        static_cast<GConnectFlags>(0));
  return button;
}

// Entries that only matter while an int property is non-zero follow it.
struct SensitiveIf {
  std::string property;
  GtkWidget* first;
  GtkWidget* second;  // may be null
};

// Works as a notify handler and as a direct call, since the GParamSpec is unused and the value is
// read afresh from the config. With image-force at 1 both GVF entries are enabled; at 0, the edge
// map, both are greyed but keep their values.
void update_sensitivity(GObject* config, GParamSpec*, gpointer data) {
  auto* rule = static_cast<SensitiveIf*>(data);
  gint value = 0;
  g_object_get(config, rule->property.c_str(), &value, nullptr);
  gtk_widget_set_sensitive(rule->first, value != 0);
  if (rule->second != nullptr) gtk_widget_set_sensitive(rule->second, value != 0);
}

void free_rule(gpointer data, GClosure*) { delete static_cast<SensitiveIf*>(data); }

void sensitive_if(GimpProcedureConfig* config, const char* property, GtkWidget* first,
                  GtkWidget* second = nullptr) {
  auto* rule = new SensitiveIf{property, first, second};
  // notify reports later changes only, so the state at opening has to be set by a direct call.
  update_sensitivity(G_OBJECT(config), nullptr, rule);
  // The detail after "::" limits the handler to this one property; a plain "notify" would run it
  // on every change to the config.
  const std::string signal = std::string("notify::") + property;
  g_signal_connect_data(config, signal.c_str(), G_CALLBACK(update_sensitivity), rule, free_rule,
                        static_cast<GConnectFlags>(0));
}

// A titled frame packed into the main box, holding a vertical box.
GtkWidget* add_frame(GtkWidget* main_box, const char* title) {
  // The title is shown as given, so callers pass it already translated, unlike the label of
  // check_button.
  GtkWidget* frame = gimp_frame_new(title);
  gtk_box_pack_start(GTK_BOX(main_box), frame, FALSE, FALSE, 0);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_container_add(GTK_CONTAINER(frame), box);
  return box;
}

void pack(GtkWidget* box, GtkWidget* widget) {
  gtk_box_pack_start(GTK_BOX(box), widget, FALSE, FALSE, 0);
}

}  // namespace

bool options_dialog(GimpProcedure* procedure, GimpProcedureConfig* config) {
  // GTK has to be initialised before the first widget is created, and this call does it.
  gimp_ui_init("vilo");
  const DialogWidget owner(gimp_procedure_dialog_new(procedure, config, _("Vilo Tool")));
  GtkWidget* widget = owner.get();
  auto* dialog = GIMP_PROCEDURE_DIALOG(widget);

  GtkWidget* main_box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(main_box), 12);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(widget))), main_box, TRUE, TRUE,
                     0);

  GtkWidget* options = add_frame(main_box, _("Vilo Tool Options"));
  pack(options, scale_entry(dialog, ITERATIONS_ROW));

  // The dialog takes the store over (transfer full): no unref of ours.
  GimpIntStore* forces =
      GIMP_INT_STORE(gimp_int_store_new(_("Gradient vector field"), 1, _("E_dge map"), 0, nullptr));
  // The returned widget is itself a frame with the two choices inside, so it is relabelled and
  // packed directly instead of going through add_frame.
  GtkWidget* force_frame = gimp_procedure_dialog_get_int_radio(dialog, "image-force", forces);
  gtk_frame_set_label(GTK_FRAME(force_frame), _("Image force"));
  pack(main_box, force_frame);

  GtkWidget* gvf = add_frame(main_box, _("GVF parameters"));
  GtkWidget* gvf_iterations = scale_entry(dialog, GVF_ITERATIONS_ROW);
  GtkWidget* gvf_noise = scale_entry(dialog, GVF_NOISE_ROW);
  pack(gvf, gvf_iterations);
  pack(gvf, gvf_noise);
  sensitive_if(config, "image-force", gvf_iterations, gvf_noise);

  GtkWidget* weights = add_frame(main_box, _("Forces weights"));
  pack(weights, scale_entry(dialog, TENSION_ROW));
  pack(weights, scale_entry(dialog, RIGIDITY_ROW));
  pack(weights, scale_entry(dialog, IMAGE_WEIGHT_ROW));
  pack(weights, check_button(config, "stopping", N_("_Edge-stopping force")));
  pack(weights, check_button(config, "iterations-force", N_("Iterations force")));

  GtkWidget* improvements = add_frame(main_box, _("Improvements"));
  pack(improvements,
       check_button(config, "auto-iterations", N_("Optimalized number of iterations")));
  pack(improvements, check_button(config, "gaussian-blur", N_("_Gaussian blur")));
  GtkWidget* blur_radius = scale_entry(dialog, BLUR_RADIUS_ROW);
  pack(improvements, blur_radius);
  sensitive_if(config, "gaussian-blur", blur_radius);
  pack(improvements, check_button(config, "export-path", N_("Export path")));

  // GTK 3 widgets start hidden, so without this the window would open without the rows packed by
  // hand.
  gtk_widget_show_all(main_box);
  // The widgets write to the config while the dialog is open, so the result only tells the caller
  // whether OK was chosen.
  return gimp_procedure_dialog_run(dialog) != FALSE;
}

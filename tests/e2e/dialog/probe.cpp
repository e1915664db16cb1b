// A GTK module that the dialog tests load into the plug-in's own process
// (GTK_MODULES), so the plug-in itself is built and run unchanged. It is our
// small stand-in for an accessibility bridge: on F12 it writes what a screen
// reader would see of every open dialog - the widget tree with titles,
// labels, tooltips, values, ranges, table cells and sensitivity - to
// $VILO_PROBE_DIR/snapshot-N.txt and swallows the key.
//
// Keys reach the dialog in the order they were sent, so a snapshot shows
// exactly the effect of the keys pressed before F12; no waiting is needed.

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <libgimp/gimp.h>
#include <libgimp/gimpui.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

int snapshot_count = 0;

std::string quoted(const char* text) {
  std::string out = "\"";
  for (const char* c = text ? text : ""; *c; ++c) {
    if (*c == '\n') {
      out += "\\n";
    } else {
      if (*c == '"' || *c == '\\') out += '\\';
      out += *c;
    }
  }
  return out + "\"";
}

std::string number(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

std::string describe_adjustment(GtkAdjustment* a) {
  return " value=" + number(gtk_adjustment_get_value(a)) + " range=[" +
         number(gtk_adjustment_get_lower(a)) + "," + number(gtk_adjustment_get_upper(a)) +
         "] step=" + number(gtk_adjustment_get_step_increment(a)) +
         " page=" + number(gtk_adjustment_get_page_increment(a));
}

// The handlers of one signal in the order they were connected (handler ids
// grow with every connection in the process), named when they are one of
// libgimpwidgets' update functions, "other" otherwise (GTK's own, or the
// plug-in's private ones).
std::string describe_handlers(gpointer instance, const char* signal) {
  const guint signal_id = g_signal_lookup(signal, G_OBJECT_TYPE(instance));
  const auto unblocked =
      static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_UNBLOCKED);
  std::vector<gulong> ids;
  while (const gulong id =
             g_signal_handler_find(instance, unblocked, signal_id, 0, nullptr, nullptr, nullptr)) {
    ids.push_back(id);
    g_signal_handler_block(instance, id);
  }
  for (gulong id : ids) g_signal_handler_unblock(instance, id);
  std::sort(ids.begin(), ids.end());

  const std::pair<const char*, gpointer> known[] = {
      {"gimp_int_adjustment_update", reinterpret_cast<gpointer>(gimp_int_adjustment_update)},
      {"gimp_double_adjustment_update", reinterpret_cast<gpointer>(gimp_double_adjustment_update)},
      {"gimp_toggle_button_update", reinterpret_cast<gpointer>(gimp_toggle_button_update)},
      {"gimp_radio_button_update", reinterpret_cast<gpointer>(gimp_radio_button_update)},
  };
  std::string out = std::string(" #") + signal;
  for (gulong id : ids) {
    const char* name = "other";
    for (const auto& [function_name, function] : known) {
      const auto match = static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_FUNC);
      // Several handlers may share a function; the one found is one of them.
      if (g_signal_handler_find(instance, match, signal_id, 0, nullptr, function, nullptr) == id) {
        name = function_name;
      }
    }
    out += " " + std::string(name) + "=" + std::to_string(id);
  }
  return out;
}

// Where the widget sits in its parent: table cells, box packing, response.
std::string describe_placement(GtkWidget* widget) {
  GtkWidget* parent = gtk_widget_get_parent(widget);
  std::string out;
  if (GTK_IS_TABLE(parent)) {
    guint left, right, top, bottom;
    gtk_container_child_get(GTK_CONTAINER(parent), widget, "left-attach", &left, "right-attach",
                            &right, "top-attach", &top, "bottom-attach", &bottom, nullptr);
    out += " cell=" + std::to_string(left) + ".." + std::to_string(right) + "x" +
           std::to_string(top) + ".." + std::to_string(bottom);
  } else if (GTK_IS_BOX(parent)) {
    gboolean expand, fill;
    guint padding;
    GtkPackType pack;
    gtk_box_query_child_packing(GTK_BOX(parent), widget, &expand, &fill, &padding, &pack);
    out += std::string(" pack=") + (pack == GTK_PACK_START ? "start" : "end") +
           (expand ? ",expand" : "") + (fill ? ",fill" : "") +
           (padding ? ",padding=" + std::to_string(padding) : "");
  }
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  if (GTK_IS_DIALOG(top) && GTK_IS_BUTTON(widget)) {
    const gint response = gtk_dialog_get_response_for_widget(GTK_DIALOG(top), widget);
    if (response != GTK_RESPONSE_NONE) out += " response=" + std::to_string(response);
  }
  return out;
}

std::string describe(GtkWidget* widget) {
  std::string out = G_OBJECT_TYPE_NAME(widget);
  if (GTK_IS_WINDOW(widget)) {
    out += " title=" + quoted(gtk_window_get_title(GTK_WINDOW(widget)));
    out += " role=" + quoted(gtk_window_get_role(GTK_WINDOW(widget)));
    const GQuark help = g_quark_try_string("gimp-help-id");
    if (help) {
      out += " help-id=" +
             quoted(static_cast<const char*>(g_object_get_qdata(G_OBJECT(widget), help)));
    }
  }
  if (GTK_IS_FRAME(widget)) out += " label=" + quoted(gtk_frame_get_label(GTK_FRAME(widget)));
  if (GTK_IS_TABLE(widget)) {
    guint rows, columns;
    g_object_get(widget, "n-rows", &rows, "n-columns", &columns, nullptr);
    out += " size=" + std::to_string(rows) + "x" + std::to_string(columns) +
           " col-spacing=" + std::to_string(gtk_table_get_default_col_spacing(GTK_TABLE(widget))) +
           " row-spacing=" + std::to_string(gtk_table_get_default_row_spacing(GTK_TABLE(widget))) +
           (gtk_table_get_homogeneous(GTK_TABLE(widget)) ? " homogeneous" : "");
  }
  if (GTK_IS_BOX(widget) && !GTK_IS_BUTTON_BOX(widget)) {
    out += " spacing=" + std::to_string(gtk_box_get_spacing(GTK_BOX(widget))) +
           (gtk_box_get_homogeneous(GTK_BOX(widget)) ? " homogeneous" : "");
  }
  if (GTK_IS_CONTAINER(widget)) {
    const guint border = gtk_container_get_border_width(GTK_CONTAINER(widget));
    if (border) out += " border=" + std::to_string(border);
  }
  if (GTK_IS_LABEL(widget)) out += " text=" + quoted(gtk_label_get_label(GTK_LABEL(widget)));
  if (GTK_IS_BUTTON(widget) && gtk_button_get_label(GTK_BUTTON(widget))) {
    out += " label=" + quoted(gtk_button_get_label(GTK_BUTTON(widget)));
  }
  if (GTK_IS_TOGGLE_BUTTON(widget)) {
    out += gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget)) ? " active" : " inactive";
  }
  if (GTK_IS_SPIN_BUTTON(widget)) {
    out += describe_adjustment(gtk_spin_button_get_adjustment(GTK_SPIN_BUTTON(widget)));
    out += " digits=" + std::to_string(gtk_spin_button_get_digits(GTK_SPIN_BUTTON(widget)));
    out += " text=" + quoted(gtk_entry_get_text(GTK_ENTRY(widget)));
  } else if (GTK_IS_SCALE(widget)) {
    out += describe_adjustment(gtk_range_get_adjustment(GTK_RANGE(widget)));
    out += " digits=" + std::to_string(gtk_scale_get_digits(GTK_SCALE(widget)));
  }
  gint width, height;
  gtk_widget_get_size_request(widget, &width, &height);
  if (width >= 0) out += " width-request=" + std::to_string(width);
  gchar* tooltip = gtk_widget_get_tooltip_text(widget);
  if (tooltip) out += " tooltip=" + quoted(tooltip);
  g_free(tooltip);
  out += describe_placement(widget);
  if (!gtk_widget_get_sensitive(widget)) out += " insensitive";
  if (!gtk_widget_get_visible(widget)) out += " hidden";
  if (gtk_widget_has_focus(widget)) out += " focus";
  // Geometry depends on fonts and theme, handler ids on the toolkit's own
  // connections; both come last, from an " @", so a layout comparison can
  // leave them out. Tests click at the geometry and compare handler ids.
  gint x = 0, y = 0;
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  if (gtk_widget_translate_coordinates(widget, gtk_widget_get_toplevel(widget), 0, 0, &x, &y)) {
    out += " @" + std::to_string(x) + "," + std::to_string(y) + "," +
           std::to_string(allocation.width) + "," + std::to_string(allocation.height);
  }
  if (GTK_IS_TOGGLE_BUTTON(widget)) out += describe_handlers(widget, "toggled");
  if (GTK_IS_SPIN_BUTTON(widget)) {
    out +=
        describe_handlers(gtk_spin_button_get_adjustment(GTK_SPIN_BUTTON(widget)), "value_changed");
  }
  return out;
}

void write_tree(FILE* file, GtkWidget* widget, int depth) {
  std::fprintf(file, "%*s%s\n", depth * 2, "", describe(widget).c_str());
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = nullptr;
  gtk_container_foreach(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer list) {
        *static_cast<GList**>(list) = g_list_append(*static_cast<GList**>(list), child);
      },
      &children);
  // A table lists its children newest first; shown in the order attached.
  if (GTK_IS_TABLE(widget)) children = g_list_reverse(children);
  for (GList* c = children; c; c = c->next) write_tree(file, GTK_WIDGET(c->data), depth + 1);
  g_list_free(children);
}

void write_snapshot() {
  const char* dir = g_getenv("VILO_PROBE_DIR");
  if (!dir) return;
  ++snapshot_count;
  const std::string path =
      std::string(dir) + "/snapshot-" + std::to_string(snapshot_count) + ".txt";
  const std::string partial = path + ".partial";
  // Draw what is pending first, so a screenshot taken once the snapshot
  // exists shows the same state.
  gdk_window_process_all_updates();
  gdk_flush();
  FILE* file = std::fopen(partial.c_str(), "w");
  if (!file) return;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    if (GTK_IS_DIALOG(w->data)) write_tree(file, GTK_WIDGET(w->data), 0);
  }
  g_list_free(windows);
  std::fclose(file);
  std::rename(partial.c_str(), path.c_str());  // readers never see half a snapshot
}

gint snoop(GtkWidget*, GdkEventKey* event, gpointer) {
  if (event->keyval != GDK_F12) return FALSE;
  if (event->type == GDK_KEY_PRESS) write_snapshot();
  return TRUE;
}

// Boolean toolkit settings a scenario asks for, one "name=0|1" a line in
// $VILO_PROBE_DIR/gtk-settings, as a user's desktop would set them. Set by
// the application's hand, they win over any rc file read later.
void apply_requested_settings() {
  const char* dir = g_getenv("VILO_PROBE_DIR");
  if (!dir) return;
  gchar* text = nullptr;
  if (!g_file_get_contents((std::string(dir) + "/gtk-settings").c_str(), &text, nullptr, nullptr)) {
    return;
  }
  gchar** lines = g_strsplit(text, "\n", -1);
  for (gchar** line = lines; *line; ++line) {
    gchar** pair = g_strsplit(*line, "=", 2);
    if (pair[0] && pair[1]) {
      g_object_set(gtk_settings_get_default(), pair[0], static_cast<gboolean>(atoi(pair[1])),
                   nullptr);
    }
    g_strfreev(pair);
  }
  g_strfreev(lines);
  g_free(text);
}

}  // namespace

extern "C" G_MODULE_EXPORT void gtk_module_init(gint*, gchar***) {
  apply_requested_settings();
  gtk_key_snooper_install(snoop, nullptr);
}

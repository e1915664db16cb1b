#pragma once
#include <gtk/gtk.h>

// Owns a dialog until it is destroyed, on every way out of the function that
// made it, a thrown exception included: a dialog left behind keeps its
// widgets and handlers, and GIMP 3's procedure dialog a reference to the
// run's config, which libgimp takes for a plug-in fault.
class DialogWidget {
 public:
  explicit DialogWidget(GtkWidget* widget) : widget_(widget) {}
  ~DialogWidget() { destroy(); }
  DialogWidget(const DialogWidget&) = delete;
  DialogWidget& operator=(const DialogWidget&) = delete;

  GtkWidget* get() const { return widget_; }
  void destroy() {
    if (widget_ != nullptr) gtk_widget_destroy(widget_);
    widget_ = nullptr;
  }

 private:
  GtkWidget* widget_;
};

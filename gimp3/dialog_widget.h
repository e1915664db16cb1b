#pragma once
#include <gtk/gtk.h>

// Owns a procedure dialog until it is destroyed, on every way out of the
// function that made it, a thrown exception included: a dialog left behind
// keeps a reference to the run's config, which libgimp takes for a
// plug-in fault, and keeps its widgets.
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

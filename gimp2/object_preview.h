#pragma once
// The dialog's preview: a copy of the drawable (reduced when large) in a
// zoomable, scrollable area, with the start outline, the contour as the
// engine moves it and the painted hints drawn over it. Painting with the
// left button marks sure object, with the right button or Ctrl held sure
// background.

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "core/object/object_select.h"

struct ObjectPreview {
  GtkWidget* scrolled = nullptr;  // what the dialog packs
  GtkWidget* area = nullptr;
  int width = 0, height = 0;  // the preview's own pixels (the working copy's)
  double zoom = 1;            // screen pixels per preview pixel
  cairo_surface_t* picture = nullptr;
  vilo::object::ObjectOutline start;    // preview pixels
  vilo::object::ObjectOutline contour;  // preview pixels
  std::vector<vilo::object::Hint> hints;
  std::function<void()> hints_changed;  // called when a stroke ends
  std::function<void()> drawn;          // called after each drawing
  bool painting = false;
  vilo::object::Hint brush = vilo::object::Hint::none;
};

// Builds the widgets for a picture of `image` (preview pixels, 0..1).
void build_object_preview(ObjectPreview& preview, const vilo::object::ObjectImage& image);
void set_object_preview_zoom(ObjectPreview& preview, double zoom);
void clear_object_preview_hints(ObjectPreview& preview);
void redraw_object_preview(ObjectPreview& preview);
void free_object_preview(ObjectPreview& preview);

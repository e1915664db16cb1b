#pragma once
// The preview of the object dialog: the drawable in a scrolled, zoomable
// view with the start outline, the contour as the run moves it and the
// painted hints tinted over the image. One source for both hosts: it is
// compiled against GTK 2 for GIMP 2.10 and against GTK 3 for GIMP 3, and the
// few places where the two differ say so. Left button paints sure object,
// right button (or Ctrl with the left) sure background.
//
// What is drawn comes from copies of the drawable reduced to the view's
// scale (never more than the drawable's own pixels), made once per zoom, so
// the first drawing of a large image does not wait for the image itself to
// be scaled on every draw.

#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "core/object/object_select.h"
#include "core/procedures/object_hints_brush.h"
#include "core/procedures/object_preview_view.h"

class ObjectPreview {
 public:
  // `pixels` and `start` (drawable pixels) must outlive the preview.
  ObjectPreview(const vilo::object::ObjectImage& pixels, const vilo::object::ObjectStart& start,
                HintsBrush& brush, int threads, PreviewTiming& timing);
  ~ObjectPreview();
  ObjectPreview(const ObjectPreview&) = delete;
  ObjectPreview& operator=(const ObjectPreview&) = delete;

  // The view with its zoom buttons, to pack into the dialog.
  GtkWidget* widget() const { return box_; }

  // The contour to draw, in drawable pixels; `moving` draws it as marching
  // ants (redrawn by tick()), settled as a solid line.
  void show_contour(const vilo::object::ObjectOutline& outline, bool moving);
  // Advances the ants of a moving contour and redraws.
  void tick();
  // The hints changed everywhere (cleared).
  void hints_changed();
  // A stroke still under way when the dialog closes (OK from the keyboard
  // with the button held, a release the view never got) ends here, so the
  // result sees every hint the view shows.
  void end_stroke();

  // Called once a stroke ends (button released): the hints changed.
  std::function<void()> stroke_done;
  // Told a translated line for the status when memory ran out for a stroke
  // (which then ends where it got to) or a zoom (the view stays as it was).
  std::function<void(const char* text)> failed;

 private:
  struct Copy;
#if GTK_CHECK_VERSION(3, 0, 0)
  static gboolean on_draw(GtkWidget*, cairo_t*, gpointer);
#else
  static gboolean on_expose(GtkWidget*, GdkEventExpose*, gpointer);
#endif
  static gboolean on_press(GtkWidget*, GdkEventButton*, gpointer);
  static gboolean on_motion(GtkWidget*, GdkEventMotion*, gpointer);
  static gboolean on_release(GtkWidget*, GdkEventButton*, gpointer);
  static void on_zoom(GtkWidget*, gpointer);
  static void on_allocate(GtkWidget*, GtkAllocation*, gpointer);

  void set_zoom(double scale);
  double copy_scale(double zoom) const;
  void rebuild_copy(double scale);
  void tint_area(int x0, int y0, int x1, int y1);  // drawable pixels
  void paint_to(double x, double y);
  void paint_segment(double x, double y);
  void stroke_failed();
  void draw(cairo_t* cr);
  void update_zoom_label();

  const vilo::object::ObjectImage& pixels_;
  HintsBrush& brush_;
  int threads_;
  PreviewTiming& timing_;
  double fit_ = 1;    // view pixels per drawable pixel that show it whole
  double scale_ = 1;  // the current zoom, view pixels per drawable pixel
  std::unique_ptr<Copy> copy_;
  vilo::object::ObjectOutline start_;    // drawable pixels
  vilo::object::ObjectOutline contour_;  // drawable pixels
  bool moving_ = false;
  double ants_ = 0;
  // A stroke in progress.
  bool painting_ = false;
  bool stroke_painted_ = false;  // it changed some hints already
  vilo::object::Hint paint_hint_ = vilo::object::Hint::object;
  double last_x_ = 0, last_y_ = 0;
  // Where the view's centre should be after a zoom, as fractions.
  bool recentre_ = false;
  double centre_x_ = 0.5, centre_y_ = 0.5;

  GtkWidget* box_ = nullptr;
  GtkWidget* scrolled_ = nullptr;
  GtkWidget* area_ = nullptr;
  GtkWidget* zoom_label_ = nullptr;
};

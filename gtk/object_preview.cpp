#include "gtk/object_preview.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "core/procedures/guarded.h"
#include "core/procedures/object_dialog_texts.h"
#include "core/procedures/procedures.h"

using vilo::object::Hint;
using vilo::object::ObjectImage;
using vilo::object::ObjectOutline;
using vilo::object::Ring;

namespace {

// The plug-in's own translation of a text marked in the core.
const char* translated(const char* text) { return g_dgettext(TEXT_DOMAIN, text); }

// cairo surfaces, destroyed with their owner.
struct Surface {
  cairo_surface_t* surface = nullptr;
  Surface() = default;
  explicit Surface(cairo_surface_t* s) : surface(s) {}
  Surface(Surface&& other) noexcept : surface(std::exchange(other.surface, nullptr)) {}
  Surface& operator=(Surface&& other) noexcept {
    std::swap(surface, other.surface);
    return *this;
  }
  ~Surface() {
    if (surface != nullptr) cairo_surface_destroy(surface);
  }
};

// cairo answers a failed allocation with a surface in an error state and no
// pixels to write to: that is memory running out like any other.
Surface image_surface(cairo_format_t format, int width, int height) {
  Surface s{cairo_image_surface_create(format, width, height)};
  if (cairo_surface_status(s.surface) != CAIRO_STATUS_SUCCESS) throw std::bad_alloc();
  return s;
}

Surface picture_surface(const ObjectImage& image) {
  Surface s = image_surface(CAIRO_FORMAT_RGB24, image.width, image.height);
  cairo_surface_flush(s.surface);
  preview_picture_rgb24(image, cairo_image_surface_get_data(s.surface),
                        cairo_image_surface_get_stride(s.surface));
  cairo_surface_mark_dirty(s.surface);
  return s;
}

void ring_path(cairo_t* cr, const Ring& ring, double scale) {
  if (ring.points.size() < 2) return;
  cairo_move_to(cr, ring.points[0].x * scale, ring.points[0].y * scale);
  for (size_t i = 1; i < ring.points.size(); ++i) {
    cairo_line_to(cr, ring.points[i].x * scale, ring.points[i].y * scale);
  }
  cairo_close_path(cr);
}

void outline_path(cairo_t* cr, const ObjectOutline& outline, double scale) {
  cairo_new_path(cr);
  for (const Ring& ring : outline.rings) ring_path(cr, ring, scale);
}

// GTK 3 names themed icons; GTK 2 has stock images of the same meaning.
GtkWidget* zoom_button(const char* icon, const char* tooltip) {
#if GTK_CHECK_VERSION(3, 0, 0)
  GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_MENU);
#else
  GtkWidget* button = gtk_button_new();
  gtk_container_add(GTK_CONTAINER(button), gtk_image_new_from_stock(icon, GTK_ICON_SIZE_MENU));
#endif
  gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
  gtk_widget_set_tooltip_text(button, tooltip);
  return button;
}

}  // namespace

// The drawable at one scale, and the hints tinted at the same scale.
struct ObjectPreview::Copy {
  double scale = 1;  // copy pixels per drawable pixel, at most 1
  int width = 0, height = 0;
  Surface picture;
  Surface tint;
};

ObjectPreview::ObjectPreview(const ObjectImage& pixels, const vilo::object::ObjectStart& start,
                             HintsBrush& brush, int threads, PreviewTiming& timing)
    : pixels_(pixels), brush_(brush), threads_(threads), timing_(timing) {
  fit_ = preview_fit(pixels.width, pixels.height);
  start_ = preview_start_outline(start, pixels.width, pixels.height, fit_, threads);

#if GTK_CHECK_VERSION(3, 0, 0)
  box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
#else
  box_ = gtk_vbox_new(FALSE, 4);
#endif
  scrolled_ = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled_), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled_), GTK_SHADOW_IN);
  gtk_widget_set_size_request(scrolled_, PREVIEW_VIEW_WIDTH, PREVIEW_VIEW_HEIGHT);
  gtk_box_pack_start(GTK_BOX(box_), scrolled_, TRUE, TRUE, 0);

  // The picture keeps its size, centred while it is smaller than the view.
  area_ = gtk_drawing_area_new();
  gtk_widget_add_events(area_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                   GDK_BUTTON1_MOTION_MASK | GDK_BUTTON3_MOTION_MASK);
  gtk_widget_set_tooltip_text(area_, translated(OBJECT_PREVIEW_TOOLTIP));
#if GTK_CHECK_VERSION(3, 0, 0)
  gtk_widget_set_halign(area_, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(area_, GTK_ALIGN_CENTER);
  gtk_container_add(GTK_CONTAINER(scrolled_), area_);  // in a viewport of its own
  g_signal_connect(area_, "draw", G_CALLBACK(on_draw), this);
#else
  GtkWidget* centre = gtk_alignment_new(0.5, 0.5, 0, 0);
  gtk_container_add(GTK_CONTAINER(centre), area_);
  gtk_scrolled_window_add_with_viewport(GTK_SCROLLED_WINDOW(scrolled_), centre);
  g_signal_connect(area_, "expose-event", G_CALLBACK(on_expose), this);
#endif
  gtk_viewport_set_shadow_type(GTK_VIEWPORT(gtk_bin_get_child(GTK_BIN(scrolled_))),
                               GTK_SHADOW_NONE);
  g_signal_connect(area_, "button-press-event", G_CALLBACK(on_press), this);
  g_signal_connect(area_, "motion-notify-event", G_CALLBACK(on_motion), this);
  g_signal_connect(area_, "button-release-event", G_CALLBACK(on_release), this);
  g_signal_connect(area_, "size-allocate", G_CALLBACK(on_allocate), this);

#if GTK_CHECK_VERSION(3, 0, 0)
  GtkWidget* zoom_row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
#else
  GtkWidget* zoom_row = gtk_hbox_new(FALSE, 2);
#endif
  gtk_box_pack_start(GTK_BOX(box_), zoom_row, FALSE, FALSE, 0);
  struct {
    const char* icon;
    const char* tooltip;
    int direction;  // -1 out, +1 in, 0 fit
  } const buttons[] = {
#if GTK_CHECK_VERSION(3, 0, 0)
    {"zoom-out", translated(OBJECT_ZOOM_OUT), -1},
    {"zoom-in", translated(OBJECT_ZOOM_IN), 1},
    {"zoom-fit-best", translated(OBJECT_ZOOM_FIT), 0}
#else
    {GTK_STOCK_ZOOM_OUT, translated(OBJECT_ZOOM_OUT), -1},
    {GTK_STOCK_ZOOM_IN, translated(OBJECT_ZOOM_IN), 1},
    {GTK_STOCK_ZOOM_FIT, translated(OBJECT_ZOOM_FIT), 0}
#endif
  };
  for (const auto& b : buttons) {
    GtkWidget* button = zoom_button(b.icon, b.tooltip);
    g_object_set_data(G_OBJECT(button), "vilo-zoom", GINT_TO_POINTER(b.direction + 2));
    g_signal_connect(button, "clicked", G_CALLBACK(on_zoom), this);
    gtk_box_pack_start(GTK_BOX(zoom_row), button, FALSE, FALSE, 0);
  }
  zoom_label_ = gtk_label_new("");
  gtk_box_pack_start(GTK_BOX(zoom_row), zoom_label_, FALSE, FALSE, 6);
  gtk_widget_show_all(box_);
  set_zoom(fit_);
}

ObjectPreview::~ObjectPreview() = default;

// The copy for the new zoom is made before anything changes: when memory
// runs out for it, the view stays as it was.
void ObjectPreview::set_zoom(double scale) {
  const bool first = !copy_;
  const double zoom = std::clamp(scale, fit_, PREVIEW_MAX_ZOOM);
  if (first || copy_->scale != copy_scale(zoom)) rebuild_copy(copy_scale(zoom));
  if (!first) {
    // Keep what is in the middle of the view in the middle.
    GtkAdjustment* h = gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(scrolled_));
    GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled_));
    auto middle = [](GtkAdjustment* a) {
      const double upper = gtk_adjustment_get_upper(a);
      return upper > 0 ? (gtk_adjustment_get_value(a) + gtk_adjustment_get_page_size(a) / 2) / upper
                       : 0.5;
    };
    centre_x_ = middle(h), centre_y_ = middle(v);
    recentre_ = true;
  }
  scale_ = zoom;
  gtk_widget_set_size_request(area_, static_cast<int>(std::ceil(pixels_.width * scale_)),
                              static_cast<int>(std::ceil(pixels_.height * scale_)));
  update_zoom_label();
  gtk_widget_queue_draw(area_);
}

// The view's scale at `zoom`, at most 1 and within what a cairo image
// surface can hold (32767 pixels a side): a copy any larger is drawn
// magnified.
double ObjectPreview::copy_scale(double zoom) const {
  constexpr double SURFACE_SIDE = 32767;
  return std::min({1.0, zoom, SURFACE_SIDE / pixels_.width, SURFACE_SIDE / pixels_.height});
}

void ObjectPreview::rebuild_copy(double scale) {
  auto copy = std::make_unique<Copy>();
  copy->scale = scale;
  if (copy->scale < 1) {
    const ObjectImage reduced = preview_picture_copy(pixels_, copy->scale, threads_);
    copy->width = reduced.width, copy->height = reduced.height;
    copy->picture = picture_surface(reduced);
  } else {
    copy->width = pixels_.width, copy->height = pixels_.height;
    copy->picture = picture_surface(pixels_);
  }
  copy->tint = image_surface(CAIRO_FORMAT_ARGB32, copy->width, copy->height);
  copy_ = std::move(copy);
  tint_area(0, 0, pixels_.width, pixels_.height);
}

void ObjectPreview::tint_area(int x0, int y0, int x1, int y1) {
  cairo_surface_t* tint = copy_->tint.surface;
  cairo_surface_flush(tint);
  preview_tint_area(brush_, pixels_.width, pixels_.height, copy_->scale, copy_->width,
                    copy_->height, cairo_image_surface_get_data(tint),
                    cairo_image_surface_get_stride(tint), x0, y0, x1, y1);
  cairo_surface_mark_dirty(tint);
}

void ObjectPreview::hints_changed() {
  tint_area(0, 0, pixels_.width, pixels_.height);
  gtk_widget_queue_draw(area_);
}

void ObjectPreview::show_contour(const ObjectOutline& outline, bool moving) {
  contour_ = outline;
  moving_ = moving;
  gtk_widget_queue_draw(area_);
}

void ObjectPreview::tick() {
  if (!moving_) return;
  ants_ += 2;
  gtk_widget_queue_draw(area_);
}

void ObjectPreview::update_zoom_label() {
  gchar* text = g_strdup_printf("%.0f%%", scale_ * 100);
  gtk_label_set_text(GTK_LABEL(zoom_label_), text);
  g_free(text);
}

void ObjectPreview::draw(cairo_t* cr) {
  const double magnify = scale_ / copy_->scale;
  cairo_save(cr);
  cairo_scale(cr, magnify, magnify);
  const cairo_filter_t filter = magnify > 1.001 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD;
  for (cairo_surface_t* layer : {copy_->picture.surface, copy_->tint.surface}) {
    cairo_set_source_surface(cr, layer, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    cairo_paint(cr);
  }
  cairo_restore(cr);

  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The start: thin, dashed light over dark so it shows on any image.
  outline_path(cr, start_, scale_);
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
  cairo_stroke_preserve(cr);
  const double start_dash[] = {4, 4};
  cairo_set_dash(cr, start_dash, 2, 0);
  cairo_set_source_rgb(cr, 0.55, 0.85, 1);
  cairo_stroke(cr);

  // The contour: yellow on a dark halo; marching while the run moves it.
  outline_path(cr, contour_, scale_);
  cairo_set_dash(cr, nullptr, 0, 0);
  cairo_set_line_width(cr, 3.5);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.65);
  cairo_stroke_preserve(cr);
  if (moving_) {
    const double ants[] = {6, 4};
    cairo_set_dash(cr, ants, 2, -ants_);
  }
  cairo_set_line_width(cr, 1.5);
  cairo_set_source_rgb(cr, 1, 0.86, 0.1);
  cairo_stroke(cr);
}

// GTK 3 hands the handler a cairo context clipped to what needs drawing;
// GTK 2 an expose event whose region the handler clips to itself.
#if GTK_CHECK_VERSION(3, 0, 0)
gboolean ObjectPreview::on_draw(GtkWidget*, cairo_t* cr, gpointer data) {
  auto* self = static_cast<ObjectPreview*>(data);
  // Recording the draw time grows a vector.
  guarded([&] {
    self->draw(cr);
    self->timing_.drew(self->moving_);
  });
  return TRUE;
}
#else
gboolean ObjectPreview::on_expose(GtkWidget* widget, GdkEventExpose* event, gpointer data) {
  auto* self = static_cast<ObjectPreview*>(data);
  cairo_t* cr = gdk_cairo_create(gtk_widget_get_window(widget));
  gdk_cairo_region(cr, event->region);
  cairo_clip(cr);
  // Recording the draw time grows a vector.
  guarded([&] {
    self->draw(cr);
    self->timing_.drew(self->moving_);
  });
  cairo_destroy(cr);
  return TRUE;
}
#endif

// Paints the stroke on to (x, y), view pixels. Its first step makes the
// hints anew, one per drawable pixel (the first stroke, or the first since
// a run took them): when memory runs out, the stroke ends where it got to.
void ObjectPreview::paint_to(double x, double y) {
  guarded([&] { paint_segment(x, y); }, [&] { stroke_failed(); });
}

void ObjectPreview::end_stroke() {
  if (!painting_) return;
  painting_ = false;
  if (stroke_painted_ && stroke_done) stroke_done();
}

void ObjectPreview::stroke_failed() {
  painting_ = false;
  // What it painted before is in the hints: the run has to see it.
  if (stroke_painted_ && stroke_done) stroke_done();
  if (failed) failed(translated(OBJECT_STROKE_NO_MEMORY));
}

void ObjectPreview::paint_segment(double x, double y) {
  // View pixels to drawable pixels.
  const double dx = x / scale_, dy = y / scale_;
  const HintsBrush::Box box = brush_.paint(
      last_x_, last_y_, dx, dy, std::max(0.5, PREVIEW_BRUSH_RADIUS / scale_), paint_hint_);
  last_x_ = dx, last_y_ = dy;
  if (box.x0 >= box.x1 || box.y0 >= box.y1) return;
  stroke_painted_ = true;
  tint_area(box.x0, box.y0, box.x1, box.y1);
  gtk_widget_queue_draw_area(area_, static_cast<int>(std::floor(box.x0 * scale_)) - 1,
                             static_cast<int>(std::floor(box.y0 * scale_)) - 1,
                             static_cast<int>(std::ceil((box.x1 - box.x0) * scale_)) + 3,
                             static_cast<int>(std::ceil((box.y1 - box.y0) * scale_)) + 3);
}

gboolean ObjectPreview::on_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<ObjectPreview*>(data);
  if (event->type != GDK_BUTTON_PRESS || (event->button != 1 && event->button != 3)) return FALSE;
  const bool background = event->button == 3 || (event->state & GDK_CONTROL_MASK) != 0;
  self->paint_hint_ = background ? Hint::background : Hint::object;
  self->painting_ = true;
  self->stroke_painted_ = false;
  self->last_x_ = event->x / self->scale_, self->last_y_ = event->y / self->scale_;
  self->paint_to(event->x, event->y);
  return TRUE;
}

gboolean ObjectPreview::on_motion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  auto* self = static_cast<ObjectPreview*>(data);
  if (!self->painting_) return FALSE;
  self->paint_to(event->x, event->y);
  return TRUE;
}

gboolean ObjectPreview::on_release(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<ObjectPreview*>(data);
  if (!self->painting_ || (event->button != 1 && event->button != 3)) return FALSE;
  self->paint_to(event->x, event->y);
  if (!self->painting_) return TRUE;  // it failed and has ended already
  self->painting_ = false;
  if (self->stroke_done) self->stroke_done();
  return TRUE;
}

void ObjectPreview::on_zoom(GtkWidget* button, gpointer data) {
  auto* self = static_cast<ObjectPreview*>(data);
  const int direction = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "vilo-zoom")) - 2;
  guarded([&] { self->set_zoom(preview_zoom_step(self->scale_, self->fit_, direction)); },
          [&] {
            if (self->failed) self->failed(translated(OBJECT_ZOOM_NO_MEMORY));
          });
}

void ObjectPreview::on_allocate(GtkWidget*, GtkAllocation*, gpointer data) {
  auto* self = static_cast<ObjectPreview*>(data);
  if (!self->recentre_) return;
  self->recentre_ = false;
  // The viewport has set the adjustments for the new size before it
  // allocates its child.
  for (auto [adjustment, centre] :
       {std::pair{gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(self->scrolled_)),
                  self->centre_x_},
        std::pair{gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(self->scrolled_)),
                  self->centre_y_}}) {
    const double page = gtk_adjustment_get_page_size(adjustment);
    const double upper = gtk_adjustment_get_upper(adjustment);
    gtk_adjustment_set_value(
        adjustment, std::clamp(centre * upper - page / 2, 0.0, std::max(0.0, upper - page)));
  }
}

#include "gimp2/object_preview.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/object/outline.h"
#include "core/object/scale.h"
#include "gimp2/i18n.h"

using vilo::object::ByteMask;
using vilo::object::Hint;
using vilo::object::ObjectImage;
using vilo::object::ObjectOutline;
using vilo::object::Ring;

namespace {

// The view's size; the whole drawable fits into it at the "fit" zoom.
constexpr int VIEW_WIDTH = 520;
constexpr int VIEW_HEIGHT = 400;
constexpr int VIEW_MARGIN = 8;  // frame and shadow around the picture
constexpr double MAX_ZOOM = 8;
// The brush's radius in view pixels, whatever the zoom: a stroke is as wide
// on screen as the user sees it painted.
constexpr double BRUSH_RADIUS = 6;
constexpr uint32_t TINT_ALPHA = 110;  // of 255

double elapsed_ms(std::chrono::steady_clock::time_point from,
                  std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

uint8_t byte_of(float value) {
  return static_cast<uint8_t>(std::lround(std::clamp(value, 0.f, 1.f) * 255.f));
}

// The picture as cairo's RGB24 (0x00RRGGBB per pixel); transparent parts
// over GIMP's grey checks.
cairo_surface_t* picture_surface(const ObjectImage& image) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
  auto* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const int colour = image.channels - (image.has_alpha ? 1 : 0);
  for (int y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < image.width; ++x) {
      const float* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * image.channels];
      float r = p[0], g = colour == 3 ? p[1] : p[0], b = colour == 3 ? p[2] : p[0];
      if (image.has_alpha) {
        const float a = std::clamp(p[image.channels - 1], 0.f, 1.f);
        const float check = ((x / 8 + y / 8) % 2) ? 0.6f : 0.4f;
        r = r * a + check * (1 - a), g = g * a + check * (1 - a), b = b * a + check * (1 - a);
      }
      row[x] = (uint32_t{byte_of(r)} << 16) | (uint32_t{byte_of(g)} << 8) | byte_of(b);
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

// Premultiplied ARGB32: sure object green, sure background red.
uint32_t tint_of(Hint hint) {
  auto premultiplied = [](uint32_t r, uint32_t g, uint32_t b) {
    return (TINT_ALPHA << 24) | ((r * TINT_ALPHA / 255) << 16) | ((g * TINT_ALPHA / 255) << 8) |
           (b * TINT_ALPHA / 255);
  };
  switch (hint) {
    case Hint::object:
      return premultiplied(40, 220, 60);
    case Hint::background:
      return premultiplied(230, 40, 40);
    case Hint::none:
      break;
  }
  return 0;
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

// The start as the user drew it, traced on a copy at the fit scale: the
// line only has to look right at that scale and is ready at once.
ObjectOutline start_outline(const ObjectInputs& inputs, double fit, int threads) {
  const int width = inputs.area.width, height = inputs.area.height;
  ObjectOutline outline;
  if (inputs.start.frame || inputs.start.inside.width != width) {
    outline.rings.push_back(
        {{{0, 0}, {0, 1.0 * height}, {1.0 * width, 1.0 * height}, {1.0 * width, 0}}});
    return outline;
  }
  const double scale = std::min(1.0, fit);
  const int w = std::max(1, static_cast<int>(std::lround(width * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(height * scale)));
  const ByteMask reduced =
      vilo::object::scale_area(inputs.start.inside, {0, 0, width, height}, w, h, threads);
  outline = vilo::object::trace_mask(reduced);
  const double sx = static_cast<double>(width) / w, sy = static_cast<double>(height) / h;
  for (Ring& ring : outline.rings) {
    for (auto& p : ring.points) p.x *= sx, p.y *= sy;
  }
  return outline;
}

GtkWidget* zoom_button(const char* stock, const char* tooltip) {
  GtkWidget* button = gtk_button_new();
  gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
  gtk_container_add(GTK_CONTAINER(button), gtk_image_new_from_stock(stock, GTK_ICON_SIZE_MENU));
  gtk_widget_set_tooltip_text(button, tooltip);
  return button;
}

}  // namespace

void PreviewTiming::drew(bool moving) {
  if (!enabled) return;
  const auto now = std::chrono::steady_clock::now();
  if (!drawn) {
    g_printerr("vilo preview: first drawing %.0f ms after the dialog opened\n",
               elapsed_ms(opened, now));
  } else if (moving) {
    if (last_moving) moving_gaps.push_back(elapsed_ms(last_draw, now));
  }
  drawn = true;
  last_moving = moving;
  last_draw = now;
}

void PreviewTiming::report(const char* image_size) const {
  if (!enabled) return;
  if (moving_gaps.empty()) {
    g_printerr("vilo preview: %s: no redraws while the contour moved\n", image_size);
    return;
  }
  std::vector<double> gaps = moving_gaps;
  std::sort(gaps.begin(), gaps.end());
  const double mean = std::accumulate(gaps.begin(), gaps.end(), 0.0) / gaps.size();
  g_printerr(
      "vilo preview: %s: %zu redraws while the contour moved, interval mean %.0f ms, median "
      "%.0f ms, max %.0f ms\n",
      image_size, gaps.size(), mean, gaps[gaps.size() / 2], gaps.back());
}

// The drawable at one scale, and the hints tinted at the same scale.
struct ObjectPreview::Copy {
  double scale = 1;  // copy pixels per drawable pixel, at most 1
  int width = 0, height = 0;
  cairo_surface_t* picture = nullptr;
  cairo_surface_t* tint = nullptr;
  ~Copy() {
    if (picture) cairo_surface_destroy(picture);
    if (tint) cairo_surface_destroy(tint);
  }
};

ObjectPreview::ObjectPreview(const ObjectInputs& inputs, HintsBrush& brush, int threads,
                             PreviewTiming& timing)
    : inputs_(inputs), brush_(brush), threads_(threads), timing_(timing) {
  const int width = std::max(1, inputs.area.width), height = std::max(1, inputs.area.height);
  fit_ = std::min({1.0, static_cast<double>(VIEW_WIDTH - 2 * VIEW_MARGIN) / width,
                   static_cast<double>(VIEW_HEIGHT - 2 * VIEW_MARGIN) / height});
  start_ = start_outline(inputs, fit_, threads);

  box_ = gtk_vbox_new(FALSE, 4);
  scrolled_ = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled_), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled_), GTK_SHADOW_IN);
  gtk_widget_set_size_request(scrolled_, VIEW_WIDTH, VIEW_HEIGHT);
  gtk_box_pack_start(GTK_BOX(box_), scrolled_, TRUE, TRUE, 0);

  // The picture keeps its size, centred while it is smaller than the view.
  GtkWidget* centre = gtk_alignment_new(0.5, 0.5, 0, 0);
  area_ = gtk_drawing_area_new();
  gtk_widget_add_events(area_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                   GDK_BUTTON1_MOTION_MASK | GDK_BUTTON3_MOTION_MASK);
  gtk_widget_set_tooltip_text(
      area_, _("Paint hints: the left mouse button marks sure object (green), the right button or "
               "Ctrl with the left sure background (red). They reach the run as the per-pixel "
               "hints a script passes in the hints channel: white (192..255) sure object, mid grey "
               "(64..191) sure background, black (0..63) no hint."));
  gtk_container_add(GTK_CONTAINER(centre), area_);
  gtk_scrolled_window_add_with_viewport(GTK_SCROLLED_WINDOW(scrolled_), centre);
  gtk_viewport_set_shadow_type(GTK_VIEWPORT(gtk_bin_get_child(GTK_BIN(scrolled_))),
                               GTK_SHADOW_NONE);
  g_signal_connect(area_, "expose-event", G_CALLBACK(on_expose), this);
  g_signal_connect(area_, "button-press-event", G_CALLBACK(on_press), this);
  g_signal_connect(area_, "motion-notify-event", G_CALLBACK(on_motion), this);
  g_signal_connect(area_, "button-release-event", G_CALLBACK(on_release), this);
  g_signal_connect(area_, "size-allocate", G_CALLBACK(on_allocate), this);

  GtkWidget* zoom_row = gtk_hbox_new(FALSE, 2);
  gtk_box_pack_start(GTK_BOX(box_), zoom_row, FALSE, FALSE, 0);
  struct {
    const char* stock;
    const char* tooltip;
    int direction;  // -1 out, +1 in, 0 fit
  } const buttons[] = {{GTK_STOCK_ZOOM_OUT, _("Zoom out"), -1},
                       {GTK_STOCK_ZOOM_IN, _("Zoom in"), 1},
                       {GTK_STOCK_ZOOM_FIT, _("Show the whole image"), 0}};
  for (const auto& b : buttons) {
    GtkWidget* button = zoom_button(b.stock, b.tooltip);
    g_object_set_data(G_OBJECT(button), "vilo-zoom", GINT_TO_POINTER(b.direction + 2));
    g_signal_connect(button, "clicked", G_CALLBACK(on_zoom), this);
    gtk_box_pack_start(GTK_BOX(zoom_row), button, FALSE, FALSE, 0);
  }
  zoom_label_ = gtk_label_new("");
  gtk_box_pack_start(GTK_BOX(zoom_row), zoom_label_, FALSE, FALSE, 6);
  gtk_widget_show_all(box_);
  set_zoom(fit_);
}

ObjectPreview::~ObjectPreview() { delete copy_; }

void ObjectPreview::set_zoom(double scale) {
  if (copy_ != nullptr) {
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
  scale_ = std::clamp(scale, fit_, MAX_ZOOM);
  gtk_widget_set_size_request(area_, static_cast<int>(std::ceil(inputs_.area.width * scale_)),
                              static_cast<int>(std::ceil(inputs_.area.height * scale_)));
  if (copy_ == nullptr || copy_->scale != std::min(1.0, scale_)) rebuild_copy();
  update_zoom_label();
  gtk_widget_queue_draw(area_);
}

void ObjectPreview::rebuild_copy() {
  delete copy_;
  copy_ = new Copy;
  const int width = inputs_.area.width, height = inputs_.area.height;
  copy_->scale = std::min(1.0, scale_);
  if (copy_->scale < 1) {
    copy_->width = std::max(1, static_cast<int>(std::lround(width * copy_->scale)));
    copy_->height = std::max(1, static_cast<int>(std::lround(height * copy_->scale)));
    const ObjectImage reduced = vilo::object::scale_area(*inputs_.pixels, {0, 0, width, height},
                                                         copy_->width, copy_->height, threads_);
    copy_->picture = picture_surface(reduced);
  } else {
    copy_->width = width, copy_->height = height;
    copy_->picture = picture_surface(*inputs_.pixels);
  }
  copy_->tint = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, copy_->width, copy_->height);
  tint_area(0, 0, width, height);
}

void ObjectPreview::tint_area(int x0, int y0, int x1, int y1) {
  cairo_surface_flush(copy_->tint);
  auto* data = cairo_image_surface_get_data(copy_->tint);
  const int stride = cairo_image_surface_get_stride(copy_->tint);
  const double c = copy_->scale;
  const int cx0 = std::max(0, static_cast<int>(std::floor(x0 * c)));
  const int cy0 = std::max(0, static_cast<int>(std::floor(y0 * c)));
  const int cx1 = std::min(copy_->width, static_cast<int>(std::ceil(x1 * c)));
  const int cy1 = std::min(copy_->height, static_cast<int>(std::ceil(y1 * c)));
  const double sx = static_cast<double>(inputs_.area.width) / copy_->width;
  const double sy = static_cast<double>(inputs_.area.height) / copy_->height;
  for (int y = cy0; y < cy1; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    const int dy = std::min(inputs_.area.height - 1, static_cast<int>((y + 0.5) * sy));
    for (int x = cx0; x < cx1; ++x) {
      const int dx = std::min(inputs_.area.width - 1, static_cast<int>((x + 0.5) * sx));
      row[x] = brush_.empty() ? 0 : tint_of(brush_.at(dx, dy));
    }
  }
  cairo_surface_mark_dirty(copy_->tint);
}

void ObjectPreview::hints_changed() {
  tint_area(0, 0, inputs_.area.width, inputs_.area.height);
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
  cairo_set_source_surface(cr, copy_->picture, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), filter);
  cairo_paint(cr);
  cairo_set_source_surface(cr, copy_->tint, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), filter);
  cairo_paint(cr);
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

gboolean ObjectPreview::on_expose(GtkWidget* widget, GdkEventExpose* event, gpointer data) {
  auto* self = static_cast<ObjectPreview*>(data);
  cairo_t* cr = gdk_cairo_create(gtk_widget_get_window(widget));
  gdk_cairo_region(cr, event->region);
  cairo_clip(cr);
  self->draw(cr);
  cairo_destroy(cr);
  self->timing_.drew(self->moving_);
  return TRUE;
}

void ObjectPreview::paint_to(double x, double y) {
  // View pixels to drawable pixels.
  const double dx = x / scale_, dy = y / scale_;
  const HintsBrush::Box box =
      brush_.paint(last_x_, last_y_, dx, dy, std::max(0.5, BRUSH_RADIUS / scale_), paint_hint_);
  last_x_ = dx, last_y_ = dy;
  if (box.x0 >= box.x1 || box.y0 >= box.y1) return;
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
  self->painting_ = false;
  if (self->stroke_done) self->stroke_done();
  return TRUE;
}

void ObjectPreview::on_zoom(GtkWidget* button, gpointer data) {
  auto* self = static_cast<ObjectPreview*>(data);
  const int direction = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "vilo-zoom")) - 2;
  // Powers of two, as in GIMP's own previews; "fit" shows the whole image.
  const double level = std::log2(self->scale_);
  if (direction > 0) {
    self->set_zoom(std::exp2(std::floor(level + 1e-6) + 1));
  } else if (direction < 0) {
    self->set_zoom(std::exp2(std::ceil(level - 1e-6) - 1));
  } else {
    self->set_zoom(self->fit_);
  }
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

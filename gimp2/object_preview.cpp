/*
 * Shows the working picture with hints and outlines over it, and turns mouse strokes into hints.
 * build_object_preview renders the picture once, sizes the hint grid and connects the handlers
 * with the ObjectPreview's own address, so that struct must stay in place while the widgets live.
 * A press chooses the brush and paints, motion goes on painting, and the release reports the
 * stroke through hints_changed. Painting only changes the grid and marks screen areas stale;
 * on_expose draws them later. Mouse positions are screen pixels, while hints and outlines are
 * preview pixels, with zoom as the factor between them.
 */
#include "gimp2/object_preview.h"

#include <algorithm>
#include <cmath>

#include "gimp2/i18n.h"

using vilo::object::Hint;
using vilo::object::ObjectImage;
using vilo::object::ObjectOutline;

namespace {

constexpr double BRUSH_RADIUS = 6;  // screen pixels

// Clamps before scaling, since converting an out-of-range float to guint8 is undefined; the added
// half rounds, so 0.5 gives 128.
guint8 byte_of(float value) {
  return static_cast<guint8>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// The picture over a checkerboard where it is transparent, as GIMP shows it.
cairo_surface_t* picture_of(const ObjectImage& image) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
  // The stride is in bytes and chosen by cairo, so each row's address is computed in bytes before
  // the cast to 32-bit pixels.
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int colours = image.has_alpha ? image.channels - 1 : image.channels;
  for (int y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<guint32*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < image.width; ++x) {
      const float* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * image.channels];
      const float alpha = image.has_alpha ? p[image.channels - 1] : 1.0f;
      // Squares of 8 preview pixels: (8, 0) sums to 1 and is light, (8, 8) sums to 2 and is dark.
      const float check = ((x / 8 + y / 8) % 2) ? 0.6f : 0.4f;
      float rgb[3];
      for (int c = 0; c < 3; ++c) {
        // Grey repeats its single value; p[c] would run into the alpha or the next pixel.
        const float v = p[colours == 1 ? 0 : c];
        // Colour is not premultiplied: white at alpha 0.25 over a dark square gives 0.25 + 0.4 *
        // 0.75 = 0.55.
        rgb[c] = v * alpha + check * (1 - alpha);
      }
      row[x] = (guint32{byte_of(rgb[0])} << 16) | (guint32{byte_of(rgb[1])} << 8) | byte_of(rgb[2]);
    }
  }
  // Cairo must be told that the pixels were written behind its back.
  cairo_surface_mark_dirty(surface);
  return surface;
}

// Adds every ring as a closed subpath in preview pixels and leaves the stroking to the caller, so
// one stroke call draws the whole outline.
void trace(cairo_t* cr, const ObjectOutline& outline) {
  for (const vilo::object::Ring& ring : outline.rings) {
    if (ring.points.empty()) continue;
    cairo_move_to(cr, ring.points[0].x, ring.points[0].y);
    for (const vilo::object::Point& p : ring.points) cairo_line_to(cr, p.x, p.y);
    cairo_close_path(cr);
  }
}

// Each hint is a unit square that the caller's scale enlarges; the partial opacity keeps the
// picture visible beneath.
void draw_hints(cairo_t* cr, const ObjectPreview& preview) {
  for (int y = 0; y < preview.height; ++y) {
    for (int x = 0; x < preview.width; ++x) {
      const Hint hint = preview.hints[static_cast<size_t>(y) * preview.width + x];
      if (hint == Hint::none) continue;
      if (hint == Hint::object) {
        cairo_set_source_rgba(cr, 0.1, 0.9, 0.2, 0.45);
      } else {
        cairo_set_source_rgba(cr, 0.95, 0.2, 0.9, 0.45);
      }
      cairo_rectangle(cr, x, y, 1, 1);
      cairo_fill(cr);
    }
  }
}

gboolean on_expose(GtkWidget* widget, GdkEventExpose* event, gpointer data) {
  auto& preview = *static_cast<ObjectPreview*>(data);
  cairo_t* cr = gdk_cairo_create(gtk_widget_get_window(widget));
  // The stale region is in screen pixels, so it must become the clip before the scale is set.
  gdk_cairo_region(cr, event->region);
  cairo_clip(cr);
  cairo_scale(cr, preview.zoom, preview.zoom);
  cairo_set_source_surface(cr, preview.picture, 0, 0);
  // The filter belongs to the current source pattern, so it can only be set after the source.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_FAST);
  cairo_paint(cr);
  draw_hints(cr, preview);

  // Widths and dashes are scaled too; dividing by zoom keeps them constant on screen: at zoom 4,
  // 0.375 * 4 = 1.5 pixels.
  const double line = 1.5 / preview.zoom;
  cairo_set_line_width(cr, line);
  const double dashes[] = {4 / preview.zoom, 4 / preview.zoom};
  cairo_set_dash(cr, dashes, 2, 0);
  cairo_set_source_rgb(cr, 0.2, 0.5, 1.0);
  trace(cr, preview.start);
  cairo_stroke(cr);
  // Turns the dashes off again, so the contour is solid, twice as wide and on top of the start
  // outline.
  cairo_set_dash(cr, nullptr, 0, 0);
  cairo_set_line_width(cr, 2 * line);
  cairo_set_source_rgb(cr, 1.0, 0.15, 0.1);
  trace(cr, preview.contour);
  cairo_stroke(cr);
  cairo_destroy(cr);
  if (preview.drawn) preview.drawn();
  return TRUE;
}

void paint_at(ObjectPreview& preview, double sx, double sy) {
  const double cx = sx / preview.zoom, cy = sy / preview.zoom;
  // Zoomed in, the radius stays at one preview pixel or more: 6 / 16 = 0.375 becomes 1. At zoom
  // 0.5 it is 12.
  const double r = std::max(1.0, BRUSH_RADIUS / preview.zoom);
  // The limits keep the writes inside the grid. With the pointer beyond the edge the range is
  // empty: width 100, cx 120 and r 6 give 114 to 99.
  const int x0 = std::max(0, static_cast<int>(cx - r)),
            x1 = std::min(preview.width - 1, static_cast<int>(cx + r));
  const int y0 = std::max(0, static_cast<int>(cy - r)),
            y1 = std::min(preview.height - 1, static_cast<int>(cy + r));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      // Tests pixel centres, hence the halves, which makes the mark a disc rather than the whole
      // square.
      if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r) {
        preview.hints[static_cast<size_t>(y) * preview.width + x] = preview.brush;
      }
    }
  }
  gtk_widget_queue_draw_area(preview.area, static_cast<int>(sx - BRUSH_RADIUS - 2),
                             static_cast<int>(sy - BRUSH_RADIUS - 2),
                             static_cast<int>(2 * BRUSH_RADIUS + 5),
                             static_cast<int>(2 * BRUSH_RADIUS + 5));
}

gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto& preview = *static_cast<ObjectPreview*>(data);
  if (event->button != 1 && event->button != 3) return FALSE;
  // Ctrl counts at the press only; letting go of it during the stroke does not change the brush.
  const bool background = event->button == 3 || (event->state & GDK_CONTROL_MASK) != 0;
  preview.brush = background ? Hint::background : Hint::object;
  preview.painting = true;
  paint_at(preview, event->x, event->y);
  return TRUE;
}

gboolean on_motion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  auto& preview = *static_cast<ObjectPreview*>(data);
  // Motion arrives without a button held as well, so the flag decides whether it paints.
  if (preview.painting) paint_at(preview, event->x, event->y);
  return TRUE;
}

gboolean on_release(GtkWidget*, GdkEventButton*, gpointer data) {
  auto& preview = *static_cast<ObjectPreview*>(data);
  // A release that ends no stroke is passed on and reports nothing.
  if (!preview.painting) return FALSE;
  preview.painting = false;
  if (preview.hints_changed) preview.hints_changed();
  return TRUE;
}

}  // namespace

void build_object_preview(ObjectPreview& preview, const ObjectImage& image) {
  preview.width = image.width;
  preview.height = image.height;
  preview.hints.assign(static_cast<size_t>(image.width) * image.height, Hint::none);
  preview.picture = picture_of(image);
  preview.area = gtk_drawing_area_new();
  // A drawing area does not receive these mouse events unless they are asked for.
  gtk_widget_add_events(preview.area,
                        GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
  gtk_widget_set_tooltip_text(preview.area,
                              _("Paint hints: left button marks sure object, right button or "
                                "Ctrl sure background"));
  g_signal_connect(preview.area, "expose-event", G_CALLBACK(on_expose), &preview);
  g_signal_connect(preview.area, "button-press-event", G_CALLBACK(on_press), &preview);
  g_signal_connect(preview.area, "motion-notify-event", G_CALLBACK(on_motion), &preview);
  g_signal_connect(preview.area, "button-release-event", G_CALLBACK(on_release), &preview);
  preview.scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(preview.scrolled), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_add_with_viewport(GTK_SCROLLED_WINDOW(preview.scrolled), preview.area);
  // Fits the picture into about 560 x 420 screen pixels at first.
  const double fit = std::min(560.0 / image.width, 420.0 / image.height);
  // Needs the size and the area set above. A 50 x 50 picture would fit at 8.4 and is held to 4;
  // 1120 x 420 gets 0.5.
  set_object_preview_zoom(preview, std::min(4.0, fit));
  gtk_widget_set_size_request(preview.scrolled,
                              std::min(580, static_cast<int>(image.width * preview.zoom) + 20),
                              std::min(440, static_cast<int>(image.height * preview.zoom) + 20));
}

void set_object_preview_zoom(ObjectPreview& preview, double zoom) {
  preview.zoom = std::clamp(zoom, 0.05, 16.0);
  // Rounds up so that a partly covered last pixel still has room: 101 pixels at zoom 0.5 ask for
  // 51. The scrolling range follows this size.
  gtk_widget_set_size_request(preview.area,
                              static_cast<int>(std::ceil(preview.width * preview.zoom)),
                              static_cast<int>(std::ceil(preview.height * preview.zoom)));
  gtk_widget_queue_draw(preview.area);
}

void clear_object_preview_hints(ObjectPreview& preview) {
  std::fill(preview.hints.begin(), preview.hints.end(), Hint::none);
  gtk_widget_queue_draw(preview.area);
  // Clearing counts as a finished stroke, so the listener hears of the emptied grid too.
  if (preview.hints_changed) preview.hints_changed();
}

void redraw_object_preview(ObjectPreview& preview) { gtk_widget_queue_draw(preview.area); }

// Releases only the surface, not the widgets. The null makes a second call harmless, but nothing
// may be drawn afterwards, as on_expose paints from this surface.
void free_object_preview(ObjectPreview& preview) {
  if (preview.picture != nullptr) cairo_surface_destroy(preview.picture);
  preview.picture = nullptr;
}

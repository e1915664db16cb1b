#include "gimp2/object_start.h"

#include <optional>

using vilo::object::ByteMask;

namespace {

// The first id of a list the host handed out; the list is released here.
std::optional<gint32> first_of(gint* ids, gint count) {
  std::optional<gint32> first;
  if (ids != nullptr && count > 0) first = ids[0];
  g_free(ids);
  return first;
}

// How finely the host flattens a stroke's curves, in pixels.
constexpr gdouble FLATTENING = 0.25;

}  // namespace

ByteMask first_stroke_coverage(gint32 image, const DrawableArea& area) {
  // Each list is fetched before its count is read: as arguments of one call
  // the count could be read first, still 0, and every path be missed.
  gint count = 0;
  gint* paths = gimp_image_get_vectors(image, &count);
  const std::optional<gint32> path = first_of(paths, count);
  if (!path) return {};
  gint* strokes = gimp_vectors_get_strokes(*path, &count);
  const std::optional<gint32> stroke = first_of(strokes, count);
  if (!stroke) return {};

  gint values = 0;
  gboolean closed = FALSE;
  gdouble* coords = gimp_vectors_stroke_interpolate(*path, *stroke, FLATTENING, &values, &closed);
  ByteMask enclosed = stroke_coverage(coords, coords != nullptr ? values : 0, area);
  g_free(coords);
  return enclosed;
}

ObjectStartFound find_object_start(gint32 image, const DrawableArea& area) {
  ObjectStartFound found;
  if (!gimp_selection_is_empty(image)) {
    found.source = StartSource::selection;
    found.start.inside = read_channel_area(gimp_image_get_selection(image), area, COVERAGE_FORMAT);
    return found;
  }
  ByteMask enclosed = first_stroke_coverage(image, area);
  if (enclosed.width > 0) {
    found.source = StartSource::path;
    found.start.inside = std::move(enclosed);
    return found;
  }
  found.source = StartSource::frame;
  found.start = frame_start(area);
  return found;
}

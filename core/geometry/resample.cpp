#include "core/geometry/resample.h"

#include <algorithm>

namespace {

double gap(const ContourPoint& p, const ContourPoint& q) {
  return point_length({p.x - q.x, p.y - q.y});
}

}  // namespace

int32_t insert_midpoints(Contour& contour) {
  // Resampling never grows a contour beyond the snake's capacity, even one
  // set up with more room.
  const int32_t limit = std::min(CONTOUR_CAPACITY, contour.capacity);
  if (contour.count > limit || contour.count <= 0) return 0;

  ContourPoint* p = contour.points.get();
  int32_t inserted = 0;
  int32_t i = 0;
  while (i < contour.count) {
    const ContourPoint here = p[i];
    const ContourPoint next = p[(i + 1) % contour.count];
    if (gap(here, next) > LONGEST_GAP && contour.count < limit) {
      const ContourPoint mid = {(here.x + next.x) * 0.5, (here.y + next.y) * 0.5};
      std::copy_backward(p + i + 1, p + contour.count, p + contour.count + 1);
      p[i + 1] = mid;
      ++contour.count;
      inserted = 1;
      // Step over the midpoint: the next gap examined is next's own, so each
      // gap is split at most once per sweep.
      i += 2;
    } else {
      ++i;
    }
  }
  return inserted;
}

int32_t remove_crowded_points(Contour& contour) {
  if (contour.count <= 0) return 0;

  ContourPoint* p = contour.points.get();
  int32_t removed = 0;
  for (int32_t i = 0; i < contour.count; ++i) {
    const int32_t count = contour.count;
    const ContourPoint& here = p[i];
    const ContourPoint& next = p[(i + 1) % count];
    const ContourPoint& previous = p[(i - 1 + count) % count];
    if (gap(here, next) < CROWDING_DISTANCE && gap(here, previous) < CROWDING_DISTANCE) {
      std::copy(p + i + 1, p + count, p + i);
      --contour.count;
      removed = 1;
      // The point that moved into index i is deliberately not examined in
      // this sweep: crowded runs thin by about half per sweep.
    }
  }
  return removed;
}

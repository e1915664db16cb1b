// Midpoint insertion and crowding removal in any order, on contours from
// empty to full, with any coordinates.

#include <cstddef>
#include <cstdint>

#include "core/geometry/resample.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  // A contour with more room than the snake's is allowed too: resampling
  // keeps to CONTOUR_CAPACITY all the same.
  Contour contour;
  contour_init(contour, in.ConsumeBool() ? CONTOUR_CAPACITY : 3 * CONTOUR_CAPACITY);
  // A few points of any value, then a walk of equal steps that can fill
  // the contour from a short input.
  const int32_t given = in.ConsumeIntegralInRange<int32_t>(0, 16);
  for (int32_t i = 0; i < given; ++i)
    contour_append(contour, awkward_double(in), awkward_double(in));
  const int32_t walked = in.ConsumeIntegralInRange<int32_t>(0, CONTOUR_CAPACITY + 10);
  const double x0 = awkward_double(in), y0 = awkward_double(in);
  const double dx = awkward_double(in), dy = awkward_double(in);
  for (int32_t i = 0; i < walked; ++i) contour_append(contour, x0 + i * dx, y0 + i * dy);
  check_contour(contour);

  for (int round = 0; round < 16 && in.remaining_bytes() > 0; ++round) {
    const int32_t before = contour.count;
    if (in.ConsumeBool()) {
      const int32_t inserted = insert_midpoints(contour);
      FUZZ_CHECK(inserted == (contour.count > before ? 1 : 0));
      FUZZ_CHECK(contour.count >= before);
      FUZZ_CHECK(contour.count <= CONTOUR_CAPACITY || contour.count == before);
    } else {
      const int32_t removed = remove_crowded_points(contour);
      FUZZ_CHECK(removed == (contour.count < before ? 1 : 0));
      FUZZ_CHECK(contour.count <= before);
    }
    check_contour(contour);
  }
  return 0;
}

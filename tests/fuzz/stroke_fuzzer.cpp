// The conversions between host strokes, contours and Bezier lists, and the
// frame stroke, on any doubles and lengths, long strokes included.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/geometry/frame_contour.h"
#include "core/geometry/stroke.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const auto width = in.ConsumeIntegral<uint32_t>();
  const auto height = in.ConsumeIntegral<uint32_t>();
  const StrokePoints frame = frame_contour(width, height);
  FUZZ_CHECK(frame.length == 24 && frame.coords != nullptr);

  // A stroke past LONG_STROKE_LIMIT control points needs 8000 doubles or
  // more; a repeated pattern reaches that from a short input.
  const int32_t repeat = in.ConsumeIntegralInRange<int32_t>(1, 600);
  std::vector<double> pattern(in.ConsumeIntegralInRange<size_t>(0, 40));
  for (double& value : pattern) value = awkward_double(in);
  std::vector<double> coords;
  for (int32_t r = 0; r < repeat; ++r)
    for (size_t i = 0; i < pattern.size(); ++i) coords.push_back(pattern[i] + r);
  // The length the host claims: at most what there is, possibly negative.
  const auto claimed = in.ConsumeIntegralInRange<int32_t>(-2, static_cast<int32_t>(coords.size()));

  const StrokePoints stroke = stroke_copy_of(coords.empty() ? nullptr : coords.data(), claimed);
  FUZZ_CHECK(stroke.length == (claimed > 0 ? claimed : 0));
  const Contour contour = contour_from_stroke(stroke);
  check_contour(contour);
  FUZZ_CHECK(contour.count <= CONTOUR_CAPACITY);
  FUZZ_CHECK(contour.count ==
             (stroke.length / 2 > LONG_STROKE_LIMIT ? LONG_STROKE_KEPT : stroke.length / 2));

  const Contour bezier = contour_to_bezier(contour);
  check_contour(bezier);
  FUZZ_CHECK(bezier.count == 3 * contour.count);
  const StrokePoints back = stroke_from_contour(bezier);
  FUZZ_CHECK(back.length == 2 * bezier.count);
  FUZZ_CHECK((back.coords == nullptr) == (bezier.count == 0));
  return 0;
}

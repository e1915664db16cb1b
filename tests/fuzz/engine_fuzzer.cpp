// The whole fit of one stroke on a tiny layer (up to 16 x 16) with any
// settings: NaN, infinite and extreme weights, negative and extreme counts,
// any flags. Only what would merely take long is capped: the snake's and
// the diffusion's iteration counts to 300 each (larger counts run the same
// code, only longer; the diffusion's planning of any count is a unit test).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/procedures/snake_settings.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

constexpr int32_t MOST_ITERATIONS = 300;
constexpr int32_t LARGEST_SIDE = 16;

// Every fraction reported lies in [0, 1] and comes after a title.
struct CheckedProgress final : Progress {
  bool titled = false;
  void init(const char* title) override {
    FUZZ_CHECK(title != nullptr);
    titled = true;
  }
  void update(double fraction) override {
    FUZZ_CHECK(titled);
    FUZZ_CHECK(fraction >= 0 && fraction <= 1);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  SnakeSettings settings = SETTINGS_DEFAULTS;
  settings.iterations = std::min(awkward_count(in), MOST_ITERATIONS);
  settings.image_force = awkward_count(in);
  settings.gvf_iterations = std::min(awkward_count(in), MOST_ITERATIONS);
  settings.gvf_noise = awkward_double(in);
  settings.tension = awkward_double(in);
  settings.flexure = awkward_double(in);
  settings.image_weight = awkward_double(in);
  settings.stopping = awkward_count(in);
  settings.iterations_force = awkward_count(in);
  settings.auto_iterations = awkward_count(in);
  const int threads = in.ConsumeIntegralInRange<int>(0, 3);

  const int32_t width = in.ConsumeIntegralInRange<int32_t>(0, LARGEST_SIDE);
  const int32_t height = in.ConsumeIntegralInRange<int32_t>(0, LARGEST_SIDE);
  IntGrid layer(width, height);
  for (int32_t x = 0; x < width; ++x)
    for (int32_t y = 0; y < height; ++y) layer.cell(x, y) = in.ConsumeIntegral<uint8_t>();

  std::vector<double> coords(2 * in.ConsumeIntegralInRange<size_t>(0, 24));
  for (double& value : coords)
    value = in.ConsumeBool() ? awkward_double(in)
                             : in.ConsumeFloatingPointInRange<double>(-2.0, LARGEST_SIDE + 2.0);
  StrokePoints stroke = stroke_copy_of(coords.data(), static_cast<int32_t>(coords.size()));
  const StrokePoints before = stroke_copy_of(stroke.coords.get(), stroke.length);

  bool read = false;
  auto fit = [&](StrokePoints& fitted, int thread_count) {
    CheckedProgress progress;
    return fit_stroke(
        fitted,
        [&]() -> std::optional<IntGrid> {
          read = true;
          return layer;
        },
        settings, thread_count, progress);
  };
  const SnakeStatus status = fit(stroke, threads);

  // The thread count never changes a bit of the result.
  if (threads > 1) {
    StrokePoints alone = stroke_copy_of(before.coords.get(), before.length);
    FUZZ_CHECK(fit(alone, 1) == status);
    FUZZ_CHECK(alone.length == stroke.length);
    FUZZ_CHECK(stroke.length == 0 ||
               __builtin_memcmp(alone.coords.get(), stroke.coords.get(),
                                sizeof(double) * static_cast<size_t>(stroke.length)) == 0);
  }

  if (status == SnakeStatus::ran) {
    FUZZ_CHECK(read);
    // A closed Bezier stroke of the clamped result: three control points per
    // contour point, every coordinate finite and on the layer.
    FUZZ_CHECK(stroke.length > 0 && stroke.length % 6 == 0);
    for (int32_t i = 0; i < stroke.length; ++i) {
      const double value = stroke.coords[i];
      const double side = i % 2 == 0 ? width : height;
      FUZZ_CHECK(std::isfinite(value) && value >= -1e-9 && value <= side + 1e-9);
    }
  } else {
    // Anything else leaves the stroke as it was, bit for bit.
    FUZZ_CHECK(stroke.length == before.length);
    FUZZ_CHECK(stroke.length == 0 ||
               __builtin_memcmp(stroke.coords.get(), before.coords.get(),
                                sizeof(double) * static_cast<size_t>(stroke.length)) == 0);
  }
  return 0;
}

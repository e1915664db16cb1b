#pragma once
// Values drawn from a fuzzer's bytes, leaning towards the ones that break
// arithmetic: NaN, infinities, the largest and smallest doubles, -0.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <limits>

#include "core/geometry/contour.h"

// Any double, the awkward ones often, plain small ones most often.
inline double awkward_double(FuzzedDataProvider& in) {
  using limits = std::numeric_limits<double>;
  switch (in.ConsumeIntegralInRange<int>(0, 11)) {
    case 0:
      return limits::quiet_NaN();
    case 1:
      return limits::infinity();
    case 2:
      return -limits::infinity();
    case 3:
      return limits::max();
    case 4:
      return limits::lowest();
    case 5:
      return limits::denorm_min();
    case 6:
      return -0.0;
    case 7: {
      // Any bit pattern at all.
      const auto bits = in.ConsumeIntegral<uint64_t>();
      double value;
      __builtin_memcpy(&value, &bits, sizeof value);
      return value;
    }
    default:
      return in.ConsumeFloatingPointInRange<double>(-64.0, 64.0);
  }
}

// Any int32, the extremes often.
inline int32_t awkward_count(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0:
      return std::numeric_limits<int32_t>::max();
    case 1:
      return std::numeric_limits<int32_t>::min();
    case 2:
      return in.ConsumeIntegral<int32_t>();
    default:
      return in.ConsumeIntegralInRange<int32_t>(-3, 70);
  }
}

// Stops the fuzzer with a message naming the broken promise.
#define FUZZ_CHECK(condition)                                                        \
  do {                                                                               \
    if (!(condition)) {                                                              \
      __builtin_printf("%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                  \
    }                                                                                \
  } while (0)

inline void check_contour(const Contour& contour) {
  FUZZ_CHECK(contour.count >= 0 && contour.count <= contour.capacity);
  FUZZ_CHECK(contour.count == 0 || contour.points != nullptr);
}

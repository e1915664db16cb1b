#pragma once
// How the diffusion's steps are cut into sweeps, each of which carries the
// whole grid through several steps at once (see gvf.cpp). Worked out from
// the count alone: nothing is stored per sweep, and no count of steps done
// goes past the total, so any int32 count is planned in constant memory and
// without overflow.

#include <algorithm>
#include <cstdint>

// Counts up to this run in one sweep. A sweep's buffers grow with its steps,
// so larger counts run in sweeps of PASS_STEPS each, the last one shorter.
constexpr int32_t SINGLE_SWEEP_STEPS = 64;
constexpr int32_t PASS_STEPS = 32;

struct SweepPlan {
  int32_t iterations;       // all steps; 0 when there is nothing to do
  int32_t steps_per_sweep;  // of every sweep but the last, which may have fewer

  constexpr int32_t sweeps() const {
    if (steps_per_sweep <= 0) return 0;
    return iterations / steps_per_sweep + (iterations % steps_per_sweep != 0 ? 1 : 0);
  }
  // Steps done before sweep k (0 <= k <= sweeps()): the product is taken in
  // 64 bits, since past the last sweep it may exceed the int32 range.
  constexpr int32_t steps_before(int32_t k) const {
    return static_cast<int32_t>(
        std::min<int64_t>(static_cast<int64_t>(k) * steps_per_sweep, iterations));
  }
  // Steps of sweep k (0 <= k < sweeps()).
  constexpr int32_t steps(int32_t k) const { return steps_before(k + 1) - steps_before(k); }
};

// No sweep for a count of 0 or less.
constexpr SweepPlan plan_sweeps(int32_t iterations) {
  if (iterations <= 0) return {0, 0};
  return {iterations, iterations <= SINGLE_SWEEP_STEPS ? iterations : PASS_STEPS};
}

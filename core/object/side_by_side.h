#pragma once
// The parts of a start run alone, side by side on the run's threads, one
// part at a time to whichever thread comes free. The run's observer is a
// host's: it is asked and told on the run's own thread only. That thread
// asks it between its own parts' steps and, once it has no part left, while
// it waits for the others, so that a cancel stops every part at its next
// step rather than after the slowest (a part can be a working copy's size);
// and at the same times it moves the bar on by the parts ended so far.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/object/object_select.h"

namespace vilo::object {

// work(item, watch) for every item in [0, weights.size()), `watch` to poll
// between steps (it tells nothing else on). weights[item] >= 0 is the
// item's share of the work (its crop's pixels): as the items end, `run` is
// told `stage` at a fraction rising from `from` (none ended; not told) to
// `to` (all ended), each only once. False when `run` asked to stop: items
// not begun then are left out, those going on stop at their next poll. An
// exception work() throws stops the others and comes out here once every
// item has returned.
bool run_side_by_side(int threads, const std::vector<int64_t>& weights, ObjectObserver& run,
                      ObjectStage stage, float from, float to,
                      const std::function<void(int item, ObjectObserver& watch)>& work);

}  // namespace vilo::object

#pragma once
// The parts of a start run alone, side by side on the run's threads, one
// part at a time to whichever thread comes free. The run's observer is a
// host's: it is asked on the run's own thread only. That thread asks it
// between its own parts' steps and, once it has no part left, while it
// waits for the others, so that a cancel stops every part at its next step
// rather than after the slowest (a part can be a working copy's size).

#include <functional>

#include "core/object/object_select.h"

namespace vilo::object {

// work(item, watch) for every item in [0, count), `watch` to poll between
// steps (it tells nothing else on). False when `run` asked to stop: items
// not begun then are left out, those going on stop at their next poll. An
// exception work() throws stops the others and comes out here once every
// item has returned.
bool run_side_by_side(int threads, int count, ObjectObserver& run,
                      const std::function<void(int item, ObjectObserver& watch)>& work);

}  // namespace vilo::object

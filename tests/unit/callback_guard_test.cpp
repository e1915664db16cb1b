// What the dialogs' handlers rely on when memory runs out under them: the
// guard stops whatever is thrown, and a stroke whose hints cannot be made
// leaves the brush as it was, so the preview can drop it and go on.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/procedures/guarded.h"
#include "core/procedures/object_hints_brush.h"

using vilo::object::Hint;

namespace {
void throws() { throw 1; }
}  // namespace
// A handler's guard never lets anything out.
static_assert(noexcept(guarded(throws)));
static_assert(noexcept(guarded(throws, throws)));

TEST(Guarded, StopsWhatTheWorkThrowsAndRunsTheFallbackInstead) {
  const struct {
    const char* what;
    std::function<void()> work;
    bool completes;
  } cases[] = {
      {"work that returns", [] {}, true},
      {"an allocation that fails", [] { throw std::bad_alloc(); }, false},
      {"a vector grown past its limit", [] { std::vector<int>(std::vector<int>().max_size() + 1); },
       false},
      {"something not derived from std::exception", [] { throw 42; }, false},
  };
  for (const auto& c : cases) {
    int fallbacks = 0;
    EXPECT_EQ(guarded(c.work, [&] { ++fallbacks; }), c.completes) << c.what;
    EXPECT_EQ(fallbacks, c.completes ? 0 : 1) << c.what;
  }
}

TEST(Guarded, AFallbackThatThrowsTooIsStoppedAsWell) {
  bool reached = false;
  EXPECT_FALSE(guarded([] { throw std::bad_alloc(); },
                       [&] {
                         reached = true;
                         throw std::runtime_error("no memory for the status line either");
                       }));
  EXPECT_TRUE(reached);
}

// The first stroke on a drawable makes its hints, one per pixel: on one
// too large for memory the stroke fails before it has changed anything.
TEST(HintsBrush, AStrokeWhoseHintsCannotBeMadeLeavesTheBrushAsItWas) {
  HintsBrush brush(INT_MAX, INT_MAX, nullptr);
  EXPECT_THROW(brush.paint(10, 10, 20, 20, 3, Hint::object), std::bad_alloc);
  EXPECT_TRUE(brush.empty());
  EXPECT_EQ(brush.hints(), nullptr);
  EXPECT_EQ(brush.at(15, 15), Hint::none);
}

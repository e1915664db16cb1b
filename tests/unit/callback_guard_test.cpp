// What the dialogs' handlers rely on when memory runs out under them: the
// guard stops whatever is thrown and falls back.

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/procedures/guarded.h"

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

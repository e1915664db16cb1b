// A kernel built for more CPUs than a cpu_set_t holds (CPU_SETSIZE, 1024)
// refuses a mask that small: sched_getaffinity fails with EINVAL unless
// the mask is as wide as the kernel's. This binary stands in such a kernel
// of its own (the libc call is replaced, so no other test runs with it):
// the run's cores must still be its affinity, not every CPU the machine has.
#include <errno.h>
#include <gtest/gtest.h>
#include <sched.h>

#include <cstring>

#include "core/object/parallel.h"

namespace {
constexpr size_t kKernelCpus = 4096;  // the mask the kernel asks for
constexpr int kAllowed = 3;           // of them, the ones this process may use
}  // namespace

extern "C" int sched_getaffinity(pid_t, size_t size, cpu_set_t* mask) {
  if (size * 8 < kKernelCpus) {
    errno = EINVAL;
    return -1;
  }
  std::memset(mask, 0, size);
  for (int c = 0; c < kAllowed; ++c) CPU_SET_S(static_cast<size_t>(c) * 1000, size, mask);
  return 0;
}

TEST(WideAffinity, TheCoresAreTheAffinityOnAKernelOfMoreCpusThanAFixedMaskHolds) {
  EXPECT_EQ(vilo::object::usable_cores(), kAllowed);
}

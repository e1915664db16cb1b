#pragma once
// Row-band splits over std::thread. Each band writes only its own rows, so
// what a pass computes never depends on how many threads ran it.

#include <algorithm>
#include <thread>
#include <vector>

namespace vilo::object {

// Calls fn(begin, end) on contiguous bands covering [0, count), on at most
// `threads` threads (the calling one included).
template <class Fn>
void parallel_bands(int threads, int count, Fn&& fn) {
  const int n = std::max(1, std::min(threads, count / 8));
  if (n <= 1 || count <= 1) {
    if (count > 0) fn(0, count);
    return;
  }
  std::vector<std::thread> pool;
  pool.reserve(n - 1);
  for (int t = 1; t < n; ++t) {
    const int b = static_cast<int>(static_cast<long long>(count) * t / n);
    const int e = static_cast<int>(static_cast<long long>(count) * (t + 1) / n);
    pool.emplace_back([&fn, b, e] { fn(b, e); });
  }
  fn(0, static_cast<int>(static_cast<long long>(count) / n));
  for (auto& th : pool) th.join();
}

}  // namespace vilo::object

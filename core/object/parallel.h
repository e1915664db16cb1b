#pragma once
// Row-band splits over std::thread. Each band writes only its own rows, so
// what a pass computes never depends on how many threads ran it.

#include <algorithm>
#include <thread>
#include <vector>

namespace vilo::object {

// Calls fn(begin, end) on contiguous ranges covering [0, count), at least
// min_size long, on at most `threads` threads (the calling one included).
template <class Fn>
void parallel_ranges(int threads, int count, int min_size, Fn&& fn) {
  const int n = std::max(1, std::min(threads, count / std::max(1, min_size)));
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

// Calls fn(begin, end) on contiguous bands covering [0, count), on at most
// `threads` threads (the calling one included).
template <class Fn>
void parallel_bands(int threads, int count, Fn&& fn) {
  parallel_ranges(threads, count, 8, fn);
}

// Calls fn(chunk) for every chunk in [0, chunks). What a chunk covers is fixed
// by the caller, not by the thread count, so partial sums kept per chunk and
// added in chunk order give the same total for every thread count.
template <class Fn>
void parallel_chunks(int threads, int chunks, Fn&& fn) {
  parallel_ranges(threads, chunks, 1, [&fn](int b, int e) {
    for (int c = b; c < e; ++c) fn(c);
  });
}

}  // namespace vilo::object

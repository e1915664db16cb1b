#pragma once
// Splits over threads. Each band writes only its own rows (or chunk), so
// what a pass computes never depends on how many threads ran it.
//
// Starting a thread costs more than many of the engine's passes, so a run
// keeps one set of workers for all of them: while a PoolScope lives on a
// thread, the splits it calls go to the scope's workers instead of new
// threads.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vilo::object {

// Workers that wait for the next task by spinning a short while (0.2 ms),
// then sleep. A run makes hundreds of splits, most a fraction of a
// millisecond apart (a contour step's new tiles, a mixture's chunks), and
// waking sleeping threads through the kernel cost the caller about an eighth
// of its time; a worker that has just finished one split is usually still
// spinning when the next comes. The caller waits for its workers the same
// way. With more threads than cores nobody spins.
class WorkerPool {
 public:
  explicit WorkerPool(int threads);  // threads - 1 workers; the caller is the other one
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  int size() const { return static_cast<int>(workers_.size()) + 1; }
  // task(t) for every t in [0, n), n <= size(); t = 0 runs on the caller.
  // Returns when all are done; then rethrows the first exception any of
  // them threw.
  void run(int n, const std::function<void(int)>& task);

 private:
  void serve(int index);
  void keep_failure() noexcept;
  // The task's generation and how many threads take part, in one word so
  // that a worker reads both at once: generation << kCountBits | count.
  static constexpr int kCountBits = 16;
  std::atomic<unsigned long long> state_{0};
  std::atomic<const std::function<void(int)>*> task_{nullptr};
  std::atomic<int> pending_{0};  // workers still running the task
  std::atomic<bool> stop_{false};
  std::mutex mutex_;  // guards sleepers_, failure_ and the sleeps on wake_ and done_
  std::condition_variable wake_, done_;
  int sleepers_ = 0;
  bool spin_ = true;            // false when there are more threads than cores
  bool running_ = false;        // a task is out (read and written by the caller only)
  std::exception_ptr failure_;  // the task's first exception, under mutex_
  std::vector<std::thread> workers_;
};

// Makes the calling thread's splits use `threads` workers kept for the
// scope's life.
class PoolScope {
 public:
  explicit PoolScope(int threads);
  ~PoolScope();
  PoolScope(const PoolScope&) = delete;
  PoolScope& operator=(const PoolScope&) = delete;

 private:
  WorkerPool pool_;
  WorkerPool* previous_;
};

// The pool of the innermost PoolScope on this thread, or null.
WorkerPool* current_pool();

// The cores this thread may run on: its CPU affinity where the system tells
// it (a process started under taskset or in a container's cpuset may use
// fewer than the machine has), else all the machine's; 0 when not known.
int usable_cores();

// worker(t) for every t in [0, n), t = 0 on the calling thread: on the
// scope's pool when it has room, else on threads started for the call.
// An exception thrown by any of them (memory running out) comes out here
// once all have returned: it may not end a thread, which ends the process.
// A thread the system refuses leaves its share to the calling thread.
template <class Worker>
void run_workers(int n, Worker& worker) {
  if (WorkerPool* pool = current_pool(); pool && pool->size() >= n) {
    pool->run(n, worker);
    return;
  }
  std::mutex mutex;
  std::exception_ptr failure;
  auto guarded = [&](int t) {
    try {
      worker(t);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(mutex);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> spawned;
  int started = 1;
  try {
    for (; started < n; ++started) spawned.emplace_back(guarded, started);
  } catch (...) {
  }
  guarded(0);
  for (int t = started; t < n; ++t) guarded(t);  // the shares of threads that did not start
  for (auto& th : spawned) th.join();
  if (failure) std::rethrow_exception(failure);
}

// Calls fn(begin, end) on contiguous ranges covering [0, count), at least
// min_size long, on at most `threads` threads (the calling one included).
// The ranges are a few times more than the threads and handed out as threads
// come free, so rows with more work (a band along an outline) do not leave
// the other threads waiting; which thread runs a range never changes what it
// computes.
template <class Fn>
void parallel_ranges(int threads, int count, int min_size, Fn&& fn) {
  constexpr int kPiecesPerThread = 4;
  const int most = count / std::max(1, min_size);
  const int n = std::max(1, std::min(threads, most));
  if (n <= 1 || count <= 1) {
    if (count > 0) fn(0, count);
    return;
  }
  const int pieces = std::max(n, std::min(most, n * kPiecesPerThread));
  std::atomic<int> next{0};
  auto worker = [&fn, &next, count, pieces](int) {
    for (int p = next++; p < pieces; p = next++) {
      const int b = static_cast<int>(static_cast<long long>(count) * p / pieces);
      const int e = static_cast<int>(static_cast<long long>(count) * (p + 1) / pieces);
      fn(b, e);
    }
  };
  run_workers(n, worker);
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

// Calls fn(item, slot) for every item in [0, count), one item at a time to
// whichever thread comes free: for a few large pieces of work of uneven size
// (put the largest first), where grouping them into ranges would leave one
// thread with several large ones. slot, in [0, threads), names the thread
// running the item, so each may reuse scratch the caller set up for it.
template <class Fn>
void parallel_items(int threads, int count, Fn&& fn) {
  const int n = std::max(1, std::min(threads, count));
  if (n <= 1) {
    for (int i = 0; i < count; ++i) fn(i, 0);
    return;
  }
  std::atomic<int> next{0};
  auto worker = [&fn, &next, count](int slot) {
    for (int i = next++; i < count; i = next++) fn(i, slot);
  };
  run_workers(n, worker);
}

}  // namespace vilo::object

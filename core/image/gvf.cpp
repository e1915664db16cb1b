#include "core/image/gvf.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

// Each diffusion step needs all of the previous step's field, so the plain
// way is a pass over the whole grid per step, bound by memory traffic. Here
// the grid is cut into bands of rows, and each band runs many steps in one
// sweep across the columns: step j of column c is made as soon as step j - 1
// of columns c - 1, c and c + 1 exist, and only about two columns per step
// are kept, so the intermediate steps stay in cache. Bands are skewed (step j of
// a band covers its rows shifted up by j) and take the two rows above them
// from the band before, which runs a few columns ahead, possibly on another
// thread; so nothing is computed twice, and the last step can be written
// into the grid the sweep reads, even the gradient's own storage. Every cell
// goes through the same expressions, in the same order, as in the plain
// two-pass step, so the bits are the same whatever the bands and threads.

namespace {

// Steps done in one sweep when all of them fit; beyond that, sweeps of
// PASS_STEPS steps each.
constexpr int32_t SINGLE_SWEEP_STEPS = 64;
constexpr int32_t PASS_STEPS = 32;
// Each column step has a fixed cost (calls, edges, runs of memory starting
// afresh) that bands this high spread over enough rows; their working set
// streams from the shared cache fast enough. Measured: 1536 beats 768 by a
// few per cent on one thread; with more threads the bands are lower anyway.
constexpr int32_t BAND_ROWS = 1536;
// How far ahead of the sweep a band's rows of the grids are asked for.
constexpr int32_t PREFETCH_COLUMNS = 3;

void prefetch(const Vector2* column, int32_t from, int32_t to) {
  constexpr int32_t CELLS_PER_LINE = 64 / sizeof(Vector2);
  for (int32_t r = from; r < to; r += CELLS_PER_LINE) __builtin_prefetch(column + r);
  __builtin_prefetch(column + to - 1);
}

// One cell's step from its Laplacian l, with kept = 1 - B in both lanes and
// pull = B * G, where B = Gx * Gx + Gy * Gy: the same for every step, so
// made once per column and sweep (see `weights`) rather than at each step.
Vector2 diffused(Vector2 u, Vector2 l, Vector2 kept, Vector2 pull, double mu4) {
  return {(kept.x * u.x + mu4 * l.x) + pull.x, (kept.y * u.y + mu4 * l.y) + pull.y};
}

// 0.25 * (2 * a + b + c) - centre: a border cell with its mirrored neighbour a.
Vector2 mirrored(Vector2 a, Vector2 b, Vector2 c, Vector2 centre) {
  return {0.25 * (2 * a.x + b.x + c.x) - centre.x, 0.25 * (2 * a.y + b.y + c.y) - centre.y};
}

// 0.25 * (left + right + up + down) - centre.
Vector2 inner(Vector2 left, Vector2 right, Vector2 up, Vector2 down, Vector2 centre) {
  return {0.25 * (left.x + right.x + up.x + down.x) - centre.x,
          0.25 * (left.y + right.y + up.y + down.y) - centre.y};
}

// 0.5 * (across + along) - centre: a corner.
Vector2 corner(Vector2 across, Vector2 along, Vector2 centre) {
  return {0.5 * (across.x + along.x) - centre.x, 0.5 * (across.y + along.y) - centre.y};
}

// Two cells, x and y of each, in one vector; every lane goes through the
// scalar expressions above, operation for operation.
typedef double Pair2 __attribute__((vector_size(32)));
typedef long long PairIndex __attribute__((vector_size(32)));

// Taken by reference, so that no vector crosses a call in the plain build.
#define VILO_LOAD(v, cells) __builtin_memcpy(&(v), (cells), sizeof(v))

// One pair of cells, read before it is written: every lane goes through the
// scalar expressions above, operation for operation.
template <bool Edge>
__attribute__((always_inline)) inline void inner_pair(const Vector2* left, const Vector2* right,
                                                      const Vector2* kept, const Vector2* pull,
                                                      Vector2* out, Pair2 up, Pair2 centre,
                                                      Pair2 down, Pair2 weight) {
  const Pair2 quarter = {0.25, 0.25, 0.25, 0.25}, two = {2, 2, 2, 2};
  Pair2 l, r, k, p;
  VILO_LOAD(l, left);
  VILO_LOAD(k, kept);
  VILO_LOAD(p, pull);
  Pair2 sum;
  if (Edge) {
    sum = (two * l + up) + down;
  } else {
    VILO_LOAD(r, right);
    sum = ((l + r) + up) + down;
  }
  const Pair2 laplacian = quarter * sum - centre;
  const Pair2 result = (k * centre + weight * laplacian) + p;
  __builtin_memcpy(out, &result, sizeof result);
}

// kept = 1 - B and pull = B * G for rows [from, to) of a gradient column.
// Gx * Gx + Gy * Gy in the x lane, Gy * Gy + Gx * Gx in the y lane: the same
// sum, since addition is commutative.
void weights(const Vector2* gradient, Vector2* kept, Vector2* pull, int32_t from, int32_t to) {
  const Pair2 one = {1, 1, 1, 1};
  int32_t i = from;
  for (; i + 2 <= to; i += 2) {
    Pair2 g;
    VILO_LOAD(g, gradient + i);
    const Pair2 squares = g * g;
    const Pair2 b = squares + __builtin_shuffle(squares, PairIndex{1, 0, 3, 2});
    const Pair2 k = one - b, p = b * g;
    __builtin_memcpy(kept + i, &k, sizeof k);
    __builtin_memcpy(pull + i, &p, sizeof p);
  }
  for (; i < to; ++i) {
    const Vector2 g = gradient[i];
    const double b = g.x * g.x + g.y * g.y;
    kept[i] = {1 - b, 1 - b};
    pull[i] = {b * g.x, b * g.y};
  }
}

// The inner rows [from, to) of a column, two cells at a time. Edge columns
// have their mirrored inner neighbour in `left`. `out` may be the gradient's
// own storage, or `left` and `right`: each pair of cells of those is read
// before it is written.
template <bool Edge>
__attribute__((always_inline)) inline int32_t inner_rows(const Vector2* left,
                                                         const Vector2* __restrict mid,
                                                         const Vector2* right, const Vector2* kept,
                                                         const Vector2* pull, Vector2* out,
                                                         int32_t from, int32_t to, double mu4) {
  const Pair2 weight = {mu4, mu4, mu4, mu4};
  int32_t i = from;
  if (i + 2 > to) return i;
  // Up and down are the centre pair shifted by one cell: made from the
  // centre pairs either side, rather than loaded again across cache lines.
  // Down of one pair is up of the next. Two pairs a round, so that the
  // loop's own bookkeeping is shared and their latencies overlap.
  Pair2 up, centre;
  VILO_LOAD(up, mid + i - 1);
  VILO_LOAD(centre, mid + i);
  for (; i + 6 <= to; i += 4) {
    Pair2 next, after;
    VILO_LOAD(next, mid + i + 2);
    VILO_LOAD(after, mid + i + 4);
    const Pair2 down = __builtin_shuffle(centre, next, PairIndex{2, 3, 4, 5});
    const Pair2 below = __builtin_shuffle(next, after, PairIndex{2, 3, 4, 5});
    inner_pair<Edge>(left + i, right + i, kept + i, pull + i, out + i, up, centre, down, weight);
    inner_pair<Edge>(left + i + 2, right + i + 2, kept + i + 2, pull + i + 2, out + i + 2, down,
                     next, below, weight);
    up = below;
    centre = after;
  }
  if (i + 4 <= to) {
    Pair2 next;
    VILO_LOAD(next, mid + i + 2);
    const Pair2 down = __builtin_shuffle(centre, next, PairIndex{2, 3, 4, 5});
    inner_pair<Edge>(left + i, right + i, kept + i, pull + i, out + i, up, centre, down, weight);
    up = down;
    centre = next;
    i += 2;
  }
  if (i + 2 <= to) {
    Pair2 down;
    VILO_LOAD(down, mid + i + 1);
    inner_pair<Edge>(left + i, right + i, kept + i, pull + i, out + i, up, centre, down, weight);
    i += 2;
  }
  return i;
}

// One step for rows [lo, hi) of one column. Pointers address row lo; the
// step before must hold rows lo - 1 and hi too unless they are off the grid.
// `edge` columns have left == right, the mirrored inner column. Built for
// wider vector units too where the processor has them; the operations and
// their order are the same in every build, so are the bits.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__AVX2__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void step_column(const Vector2* left, const Vector2* mid, const Vector2* right,
                 const Vector2* kept, const Vector2* pull, Vector2* out, int32_t lo, int32_t hi,
                 int32_t height,
                 bool edge, double mu4) {
  const int32_t count = hi - lo;
  const int32_t last = hi == height ? count - 1 : count;
  int32_t i = 0;
  if (lo == 0) {
    const Vector2 l =
        edge ? corner(left[0], mid[1], mid[0]) : mirrored(mid[1], left[0], right[0], mid[0]);
    out[0] = diffused(mid[0], l, kept[0], pull[0], mu4);
    i = 1;
  }
  i = edge ? inner_rows<true>(left, mid, right, kept, pull, out, i, last, mu4)
           : inner_rows<false>(left, mid, right, kept, pull, out, i, last, mu4);
  for (; i < last; ++i) {
    const Vector2 l = edge ? mirrored(left[i], mid[i - 1], mid[i + 1], mid[i])
                           : inner(left[i], right[i], mid[i - 1], mid[i + 1], mid[i]);
    out[i] = diffused(mid[i], l, kept[i], pull[i], mu4);
  }
  if (hi == height) {
    i = count - 1;
    const Vector2 l = edge ? corner(left[i], mid[i - 1], mid[i])
                           : mirrored(mid[i - 1], left[i], right[i], mid[i]);
    out[i] = diffused(mid[i], l, kept[i], pull[i], mu4);
  }
}

class Barrier {
 public:
  explicit Barrier(int count) : count_(count) {}
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    const long generation = generation_;
    if (++waiting_ == count_) {
      waiting_ = 0;
      ++generation_;
      released_.notify_all();
    } else {
      released_.wait(lock, [&] { return generation_ != generation; });
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  int count_;
  int waiting_ = 0;
  long generation_ = 0;
};

struct Band {
  int32_t top;
  int32_t bottom;  // one past the last row
};

// One sweep: `steps` steps from `source` into `target`, which may be the
// same grid, reading the gradient from `gradient`, which may be the source
// itself (a single sweep in the gradient's own storage).
struct Sweep {
  const VectorGrid* source;
  VectorGrid* target;
  const VectorGrid* gradient;
  int32_t steps;
};

// Step j of band b covers the band's rows shifted up by j (the last band
// reaches down to the bottom row). Its two rows above come from band b - 1,
// which runs a few columns ahead and hands them over in a carry buffer, so
// nothing is computed twice. Writing step `steps` into the source's own
// storage is safe: band b - 1 is done with those columns, and band b + 1 and
// later columns of band b only read rows below them.
class Diffusion {
 public:
  Diffusion(int32_t width, int32_t height, int32_t max_steps, double mu, int threads)
      : width_(width), height_(height), max_steps_(max_steps), mu4_(4 * mu) {
    // Bands no higher than BAND_ROWS, as many for every thread, but none
    // lower than the rows a sweep shifts its steps by.
    const int32_t per_thread = (height + BAND_ROWS * threads - 1) / (BAND_ROWS * threads);
    const int32_t count = std::max(1, std::min(per_thread * threads, height / (max_steps + 2)));
    int32_t tallest = 0;
    for (int32_t b = 0; b < count; ++b) {
      const auto top = static_cast<int32_t>(static_cast<int64_t>(b) * height / count);
      const auto bottom = static_cast<int32_t>(static_cast<int64_t>(b + 1) * height / count);
      bands_.push_back({top, bottom});
      tallest = std::max(tallest, bottom - top);
    }
    threads_ = std::min(threads, count);
    segment_ = static_cast<std::size_t>(tallest + max_steps + 2);
    for (int t = 0; t < threads_; ++t) {
      rings_.emplace_back(new Vector2[static_cast<std::size_t>(2 * max_steps + 2) * segment_]);
      weights_.emplace_back(new Vector2[static_cast<std::size_t>(2 * max_steps) * segment_]);
    }
    // Band b hands its rows on in carry slot b % 2. Band b + 2 writes an
    // entry of that slot at the step band b + 1 reads it, and only once band
    // b + 1 is through that step (each band waits for the one before), so
    // two slots serve any number of threads.
    carry_slots_ = count > 1 ? 2 : 0;
    carry_size_ =
        static_cast<std::size_t>(max_steps) * static_cast<std::size_t>(width + max_steps) * 2;
    if (carry_slots_ > 0) carry_.reset(new Vector2[carry_size_ * carry_slots_]);
    done_.reset(new std::atomic<int32_t>[bands_.size()]);
  }

  int threads() const { return threads_; }
  // Fewer threads than planned, before any sweep; the bands stay as they
  // are, and so do the bits.
  void limit_threads(int threads) { threads_ = std::clamp(threads, 1, threads_); }

  // The share of thread t in a sweep; `done(fraction)` is called on the way
  // with the fraction of that share finished.
  template <typename Done>
  void run(const Sweep& sweep, int t, Barrier& barrier, Done&& done) {
    for (std::size_t b = t; b < bands_.size(); b += threads_) done_[b].store(0);
    barrier.wait();
    int mine = 0;
    for (std::size_t b = t; b < bands_.size(); b += threads_) ++mine;
    int finished = 0;
    for (std::size_t b = t; b < bands_.size(); b += threads_, ++finished) {
      sweep_band(sweep, b, t, [&](double part) { done((finished + part) / mine); });
    }
    barrier.wait();
  }

 private:
  template <typename Done>
  void sweep_band(const Sweep& sweep, std::size_t b, int t, Done&& done) {
    const Band band = bands_[b];
    const int32_t steps = sweep.steps;
    const bool first = b == 0;
    const bool last = b + 1 == bands_.size();
    auto lo = [&](int32_t j) { return std::max(0, band.top - j); };
    auto hi = [&](int32_t j) { return last ? height_ : band.bottom - j; };
    // A row has the same place in a slot at every step, index 0 holding
    // row top - max_steps - 2.
    auto index = [&](int32_t, int32_t row) {
      return static_cast<std::size_t>(row - (band.top - max_steps_ - 2));
    };
    // Step j of column c takes the slot of step j - 1 of column c - 1, its
    // left neighbour, which nothing reads after it: one slot per diagonal
    // c - j, and 2 * steps + 2 of them live at once rather than three
    // columns per step: a third less working set to bring in.
    Vector2* ring = rings_[t].get();
    // A pass reads diagonals from step - 2 * steps - 1 to step: from the
    // last multiple of their count below step, one wrap at most, and no
    // division in the column steps.
    const int32_t diagonals = 2 * max_steps_ + 2;
    int32_t ring_origin = 0;
    auto slot = [&](int32_t j, int32_t c) {
      int32_t d = c - j - ring_origin;
      if (d < 0) d += diagonals;
      return ring + static_cast<std::size_t>(d) * segment_;
    };
    // Carries are laid out by step, c + j, so that one step's entries are
    // adjacent.
    Vector2* carry_in = first ? nullptr : carry_.get() + ((b - 1) % carry_slots_) * carry_size_;
    Vector2* carry_out = last ? nullptr : carry_.get() + (b % carry_slots_) * carry_size_;
    auto carry = [&](Vector2* of_band, int32_t j, int32_t c) {
      return of_band + (static_cast<std::size_t>(c + j) * max_steps_ + j) * 2;
    };
    // Step j of column c is in its slot: take the two rows above from band
    // b - 1 and hand the last two on to band b + 1.
    auto exchange = [&](int32_t j, int32_t c) {
      Vector2* s = slot(j, c);
      if (!first) {
        s += index(j, band.top - j - 2);
        const Vector2* in = carry(carry_in, j, c);
        s[0] = in[0];
        s[1] = in[1];
      }
      if (!last) {
        const Vector2* from = slot(j, c) + index(j, band.bottom - j - 2);
        Vector2* out = carry(carry_out, j, c);
        out[0] = from[0];
        out[1] = from[1];
      }
    };
    // The rows of the gradient that the steps of this sweep read.
    const int32_t rows_from = lo(steps);

    // Step 0 is read where it lies when nothing overwrites it too early: the
    // rows this band reads there lie at least 2 above what band b - 1
    // writes, and band b + 1 writes them only once this band is past them.
    const bool direct = steps >= 2 || sweep.source != sweep.target;
    auto before = [&](int32_t j, int32_t c, int32_t row) -> const Vector2* {
      if (j == 0 && direct) return sweep.source->column(c) + row;
      return slot(j, c) + index(j, row);
    };

    // Column c's weights are made when step 1 reaches it and serve steps 2
    // to `steps` after it; the last step may overwrite the gradient only
    // later. The rows every step of the sweep reads: lo(steps) to hi(1).
    int32_t weights_origin = 0;  // likewise: columns step - steps to step - 1
    auto kept = [&](int32_t c) {
      int32_t w = c - weights_origin;
      if (w < 0) w += max_steps_;
      return weights_[t].get() + static_cast<std::size_t>(2 * w) * segment_;
    };
    const int32_t weight_to = hi(1);

    const int32_t total = width_ + steps;  // step t takes column t, then ...
    for (int32_t step = 0; step < total; ++step) {
      if (step - ring_origin == diagonals) ring_origin = step;
      if (step - weights_origin == max_steps_) weights_origin = step;
      if (!first) {
        const int32_t wanted = step + 1;
        while (done_[b - 1].load(std::memory_order_acquire) < wanted) std::this_thread::yield();
      }
      // The band's rows of a column are a short run far from the previous
      // column's: ask for them a few columns early, or every load of them
      // waits for memory.
      if (step + PREFETCH_COLUMNS < width_) {
        prefetch(sweep.gradient->column(step + PREFETCH_COLUMNS), rows_from, hi(0));
        if (sweep.source != sweep.gradient)
          prefetch(sweep.source->column(step + PREFETCH_COLUMNS), lo(0), hi(0));
      }
      if (step < width_) {
        if (!direct) {
          const Vector2* from = sweep.source->column(step);
          std::copy(from + lo(0), from + hi(0), slot(0, step) + index(0, lo(0)));
          exchange(0, step);
        }
      }
      if (step >= 1 && step <= width_) {
        const int32_t c = step - 1;
        weights(sweep.gradient->column(c) + rows_from, kept(c) + index(0, rows_from),
                kept(c) + segment_ + index(0, rows_from), 0, weight_to - rows_from);
      }
      // ... makes step j of column step - j.
      for (int32_t j = 1; j <= steps; ++j) {
        const int32_t c = step - j;
        if (c < 0) break;
        if (c >= width_) continue;
        const bool edge = c == 0 || c == width_ - 1;
        const int32_t cl = c == 0 ? 1 : c - 1;
        const int32_t cr = c == width_ - 1 ? width_ - 2 : c + 1;
        const int32_t from = lo(j), to = hi(j);
        Vector2* out = j == steps ? sweep.target->column(c) + from : slot(j, c) + index(j, from);
        // The last step may overwrite the gradient's cells: no step of any
        // band reads them any more, this one reads each before its write.
        const std::size_t at = index(j, from);
        step_column(before(j - 1, cl, from), before(j - 1, c, from), before(j - 1, cr, from),
                    kept(c) + at, kept(c) + segment_ + at, out, from, to, height_, edge, mu4_);
        if (j < steps) exchange(j, c);
      }
      done_[b].store(step + 1, std::memory_order_release);
      if (step % 64 == 63) done(static_cast<double>(step + 1) / total);
    }
    done(1.0);
  }

  int32_t width_;
  int32_t height_;
  int32_t max_steps_;
  double mu4_;
  int threads_ = 1;
  std::vector<Band> bands_;
  std::size_t segment_ = 0;
  std::vector<std::unique_ptr<Vector2[]>> rings_;
  // Per thread, kept and pull of the last max_steps columns a band's steps
  // read, by column modulo max_steps.
  std::vector<std::unique_ptr<Vector2[]>> weights_;
  std::size_t carry_slots_ = 0;
  std::size_t carry_size_ = 0;
  std::unique_ptr<Vector2[]> carry_;
  std::unique_ptr<std::atomic<int32_t>[]> done_;
};

// Opens once; threads waiting at it go on from then on.
class Gate {
 public:
  void open() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    opened_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// Runs the sweeps on the diffusion's threads, the calling one included, and
// reports every step's fraction from the calling thread in step order. The
// workers are all made before any of them starts: when the system refuses
// one, the run goes on with those that exist, so no barrier waits for a
// thread that never came.
void diffuse(const std::vector<Sweep>& sweeps, Diffusion& diffusion, int32_t iterations,
             Progress& progress) {
  const bool report = iterations % 10 == 0;
  int32_t reported = 0;
  int32_t sweep_start = 0;
  Gate start;
  std::optional<Barrier> barrier;

  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(diffusion.threads() - 1));
  for (int t = 1; t < diffusion.threads(); ++t) {
    try {
      workers.emplace_back([&, t] {
        start.wait();
        for (const Sweep& sweep : sweeps) diffusion.run(sweep, t, *barrier, [](double) {});
      });
    } catch (const std::system_error&) {
      break;
    }
  }
  diffusion.limit_threads(1 + static_cast<int>(workers.size()));
  barrier.emplace(diffusion.threads());
  start.open();

  for (const Sweep& sweep : sweeps) {
    // The calling thread's own share stands for the whole sweep: the bar
    // passes a step once that share of the sweep is done.
    auto done = [&](double fraction) {
      const auto through = sweep_start + static_cast<int32_t>(fraction * sweep.steps);
      for (; report && reported < through; ++reported)
        progress.update(static_cast<double>(reported) / iterations);
    };
    diffusion.run(sweep, 0, *barrier, done);
    sweep_start += sweep.steps;
  }
  for (std::thread& worker : workers) worker.join();
  for (; report && reported < iterations; ++reported)
    progress.update(static_cast<double>(reported) / iterations);
}

std::vector<Sweep> plan(const VectorGrid& source, VectorGrid& target, const VectorGrid* gradient,
                        int32_t iterations, int32_t steps_per_sweep) {
  std::vector<Sweep> sweeps;
  const VectorGrid* from = &source;
  for (int32_t done = 0; done < iterations; done += steps_per_sweep) {
    sweeps.push_back({from, &target, gradient, std::min(steps_per_sweep, iterations - done)});
    from = &target;
  }
  return sweeps;
}

int usable_threads(int threads) { return std::clamp(threads, 1, 64); }

}  // namespace

VectorGrid gvf_field(const VectorGrid& gradient, int32_t iterations, double mu, Progress& progress,
                     int threads) {
  progress.init(GVF_TITLE);
  const int32_t w = gradient.width();
  const int32_t h = gradient.height();
  // The mirrored borders read index 1 and W - 2 or H - 2, which a grid
  // narrower or lower than 2 does not have: it keeps its gradient.
  if (iterations <= 0 || w < 2 || h < 2) return gradient;

  const int32_t per_sweep = iterations <= SINGLE_SWEEP_STEPS ? iterations : PASS_STEPS;
  VectorGrid field = VectorGrid::uninitialized(w, h);
  Diffusion diffusion(w, h, per_sweep, mu, usable_threads(threads));
  diffuse(plan(gradient, field, &gradient, iterations, per_sweep), diffusion, iterations, progress);
  return field;
}

VectorGrid gvf_field(VectorGrid&& gradient, int32_t iterations, double mu, Progress& progress,
                     int threads) {
  VectorGrid field = std::move(gradient);
  if (iterations > SINGLE_SWEEP_STEPS) {
    // Later sweeps still need the gradient: no sharing of storage then.
    return gvf_field(static_cast<const VectorGrid&>(field), iterations, mu, progress, threads);
  }
  progress.init(GVF_TITLE);
  if (iterations <= 0 || field.width() < 2 || field.height() < 2) return field;
  Diffusion diffusion(field.width(), field.height(), iterations, mu, usable_threads(threads));
  diffuse(plan(field, field, &field, iterations, iterations), diffusion, iterations, progress);
  return field;
}

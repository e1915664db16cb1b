#include "core/image/gvf.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/image/sweep_plan.h"
#include "core/object/parallel.h"

// The step of gvf.h, cell by cell, as the plain transcription in
// tests/reference/straightforward.h makes it; the unit tests hold this
// version to it bit for bit. Its Laplacians are `inner`, `mirrored` and
// `corner` below.
//
// Each step needs all of the previous step's field, so the plain way is a
// pass over the whole grid per step, bound by memory traffic. Here the grid
// is cut into bands of rows, and each band runs many steps in one sweep
// across the columns (see BandSweep): step j of column c is made as soon as
// step j - 1 of columns c - 1, c and c + 1 exist, and only about two columns
// per step are kept, so the intermediate steps stay in cache. Every cell
// goes through the same expressions, in the same order, as in the plain
// step, so the bits are the same whatever the bands and threads.

namespace {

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

// The step of one cell from its L, with kept = 1 - B in both lanes and
// pull = B * G: the same for every step, so made once per column and sweep
// (see `weights`) rather than at each step.
Vector2 diffused(Vector2 u, Vector2 l, Vector2 kept, Vector2 pull, double mu4) {
  return {(kept.x * u.x + mu4 * l.x) + pull.x, (kept.y * u.y + mu4 * l.y) + pull.y};
}

// L of a border cell, its mirrored neighbour a counted twice.
Vector2 mirrored(Vector2 a, Vector2 b, Vector2 c, Vector2 centre) {
  return {0.25 * (2 * a.x + b.x + c.x) - centre.x, 0.25 * (2 * a.y + b.y + c.y) - centre.y};
}

// L of an inner cell.
Vector2 inner(Vector2 left, Vector2 right, Vector2 up, Vector2 down, Vector2 centre) {
  return {0.25 * (left.x + right.x + up.x + down.x) - centre.x,
          0.25 * (left.y + right.y + up.y + down.y) - centre.y};
}

// L of a corner: both mirrored neighbours counted twice.
Vector2 corner(Vector2 across, Vector2 along, Vector2 centre) {
  return {0.5 * (across.x + along.x) - centre.x, 0.5 * (across.y + along.y) - centre.y};
}

// Two cells, x and y of each, in one vector (a vector extension that GCC and
// Clang share); every lane goes through the scalar expressions above,
// operation for operation.
typedef double Pair2 __attribute__((vector_size(32)));

#define VILO_ALWAYS_INLINE __attribute__((always_inline)) inline

// Lane moves, as macros so that no vector is returned across a call in the
// plain build. Lanes are only moved, never computed, so either builtin gives
// the same bits; older GCC has only its own.
#if defined(__has_builtin)
#if __has_builtin(__builtin_shufflevector)
#define VILO_SHUFFLE(a, b, i0, i1, i2, i3) __builtin_shufflevector(a, b, i0, i1, i2, i3)
#endif
#endif
#ifndef VILO_SHUFFLE
typedef long long PairIndex __attribute__((vector_size(32)));
#define VILO_SHUFFLE(a, b, i0, i1, i2, i3) __builtin_shuffle(a, b, PairIndex{i0, i1, i2, i3})
#endif
// The pair one cell further down: the second cell of `a`, the first of `b`.
#define VILO_SHIFTED(a, b) VILO_SHUFFLE(a, b, 2, 3, 4, 5)
// x and y of each cell swapped.
#define VILO_SWAPPED(a) VILO_SHUFFLE(a, a, 1, 0, 3, 2)

// Taken by reference, so that no vector crosses a call in the plain build.
#define VILO_LOAD(v, cells) __builtin_memcpy(&(v), (cells), sizeof(v))

// One pair of cells, read before it is written.
template <bool Edge>
VILO_ALWAYS_INLINE void inner_pair(const Vector2* left, const Vector2* right, const Vector2* kept,
                                   const Vector2* pull, Vector2* out, const Pair2& up,
                                   const Pair2& centre, const Pair2& down, const Pair2& weight) {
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
    const Pair2 b = squares + VILO_SWAPPED(squares);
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
VILO_ALWAYS_INLINE int32_t inner_rows(const Vector2* left, const Vector2* __restrict mid,
                                      const Vector2* right, const Vector2* kept,
                                      const Vector2* pull, Vector2* out, int32_t from, int32_t to,
                                      double mu4) {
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
    const Pair2 down = VILO_SHIFTED(centre, next);
    const Pair2 below = VILO_SHIFTED(next, after);
    inner_pair<Edge>(left + i, right + i, kept + i, pull + i, out + i, up, centre, down, weight);
    inner_pair<Edge>(left + i + 2, right + i + 2, kept + i + 2, pull + i + 2, out + i + 2, down,
                     next, below, weight);
    up = below;
    centre = after;
  }
  if (i + 4 <= to) {
    Pair2 next;
    VILO_LOAD(next, mid + i + 2);
    const Pair2 down = VILO_SHIFTED(centre, next);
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
// wider vector units too where the processor has them (GCC and Clang pick
// the clone at load time); the operations and their order are the same in
// every build, so are the bits.
#if defined(__x86_64__) && !defined(__AVX2__)
__attribute__((target_clones("avx2", "default")))
#endif
void step_column(const Vector2* left, const Vector2* mid, const Vector2* right,
                 const Vector2* kept, const Vector2* pull, Vector2* out, int32_t lo, int32_t hi,
                 int32_t height, bool edge, double mu4) {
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

// What every band of a diffusion shares.
struct Layout {
  int32_t width;
  int32_t height;
  int32_t max_steps;    // of any sweep
  std::size_t segment;  // cells of a slot: a band's rows over all its steps
  double mu4;
};

// One band's share of one sweep. Step j of the band covers its rows shifted
// up by j (the last band reaches down to the bottom row). Its two rows above
// come from the band before, which runs a few columns ahead, possibly on
// another thread, and hands them over in a carry, so nothing is computed
// twice. Writing the sweep's last step into the source's own storage is
// safe: the band before is done with those columns, and the band after and
// later columns of this band only read rows below them.
class BandSweep {
 public:
  // `ring` and `kept_and_pull` are the calling thread's buffers. `carry_in`
  // (null for the first band) holds the rows the band before hands on,
  // `carry_out` (null for the last band) those this one hands on. The band
  // before publishes its progress in `ahead` (null for the first band), this
  // one in `done`: the count of its column steps finished.
  BandSweep(const Layout& layout, const Sweep& sweep, Band band, Vector2* ring,
            Vector2* kept_and_pull, const Vector2* carry_in, Vector2* carry_out,
            const std::atomic<int32_t>* ahead, std::atomic<int32_t>& done)
      : layout_(layout),
        sweep_(sweep),
        band_(band),
        ring_(ring),
        kept_and_pull_(kept_and_pull),
        carry_in_(carry_in),
        carry_out_(carry_out),
        ahead_(ahead),
        done_(done),
        // Step 0 is read where it lies when nothing overwrites it too early:
        // the rows this band reads there lie at least 2 above what the band
        // before writes, and the band after writes them only once this band
        // is past them.
        direct_(sweep.steps >= 2 || sweep.source != sweep.target),
        rows_from_(lo(sweep.steps)),
        weight_to_(hi(1)) {}

  // `report(fraction)` is called now and then with the fraction done.
  template <typename Report>
  void run(Report&& report) {
    const int32_t total = layout_.width + sweep_.steps;
    for (int32_t step = 0; step < total; ++step) {
      column_step(step);
      done_.store(step + 1, std::memory_order_release);
      if (step % 64 == 63) report(static_cast<double>(step + 1) / total);
    }
    report(1.0);
  }

 private:
  bool first() const { return carry_in_ == nullptr; }
  bool last() const { return carry_out_ == nullptr; }

  // The rows of step j.
  int32_t lo(int32_t j) const { return std::max(0, band_.top - j); }
  int32_t hi(int32_t j) const { return last() ? layout_.height : band_.bottom - j; }

  // A row has the same place in a slot at every step, index 0 holding row
  // top - max_steps - 2.
  std::size_t index(int32_t row) const {
    return static_cast<std::size_t>(row - (band_.top - layout_.max_steps - 2));
  }

  // Step j of column c takes the slot of step j - 1 of column c - 1, its
  // left neighbour, which nothing reads after it: one slot per diagonal
  // c - j, and 2 * steps + 2 of them live at once rather than three columns
  // per step: a third less working set to bring in. A sweep reads diagonals
  // from step - 2 * steps - 1 to step: counted from the last multiple of
  // their number below step, they wrap once at most, with no division.
  Vector2* slot(int32_t j, int32_t c) const {
    int32_t d = c - j - ring_origin_;
    if (d < 0) d += diagonals();
    return ring_ + static_cast<std::size_t>(d) * layout_.segment;
  }
  int32_t diagonals() const { return 2 * layout_.max_steps + 2; }

  // 1 - B and B * G of column c, made when step 1 reaches it and read by
  // steps 2 to `steps` after it: the columns step - max_steps to step - 1,
  // by column from the last multiple of max_steps below step.
  Vector2* kept(int32_t c) const {
    int32_t w = c - weights_origin_;
    if (w < 0) w += layout_.max_steps;
    return kept_and_pull_ + static_cast<std::size_t>(2 * w) * layout_.segment;
  }
  Vector2* pull(int32_t c) const { return kept(c) + layout_.segment; }

  // The two rows of step j of column c handed from one band to the next,
  // laid out by step, c + j, so that one step's entries are adjacent.
  std::size_t carry(int32_t j, int32_t c) const {
    return (static_cast<std::size_t>(c + j) * layout_.max_steps + j) * 2;
  }

  // Step j of column c is in its slot: take the two rows above from the
  // band before and hand the last two on to the band after.
  void exchange(int32_t j, int32_t c) const {
    Vector2* s = slot(j, c);
    if (!first()) std::copy_n(carry_in_ + carry(j, c), 2, s + index(band_.top - j - 2));
    if (!last()) std::copy_n(s + index(band_.bottom - j - 2), 2, carry_out_ + carry(j, c));
  }

  // Row `row` of step j of column c.
  const Vector2* before(int32_t j, int32_t c, int32_t row) const {
    if (j == 0 && direct_) return sweep_.source->column(c) + row;
    return slot(j, c) + index(row);
  }

  // Column step `step` takes in column `step` and makes step j of column
  // step - j for every j of the sweep.
  void column_step(int32_t step) {
    const int32_t steps = sweep_.steps;
    const int32_t width = layout_.width;
    if (step - ring_origin_ == diagonals()) ring_origin_ = step;
    if (step - weights_origin_ == layout_.max_steps) weights_origin_ = step;
    if (!first()) {
      while (ahead_->load(std::memory_order_acquire) < step + 1) std::this_thread::yield();
    }
    // The band's rows of a column are a short run far from the previous
    // column's: ask for them a few columns early, or every load of them
    // waits for memory.
    if (step + PREFETCH_COLUMNS < width) {
      prefetch(sweep_.gradient->column(step + PREFETCH_COLUMNS), rows_from_, hi(0));
      if (sweep_.source != sweep_.gradient)
        prefetch(sweep_.source->column(step + PREFETCH_COLUMNS), lo(0), hi(0));
    }
    if (step < width && !direct_) {
      const Vector2* from = sweep_.source->column(step);
      std::copy(from + lo(0), from + hi(0), slot(0, step) + index(lo(0)));
      exchange(0, step);
    }
    // The rows every step of the sweep reads: lo(steps) to hi(1).
    if (step >= 1 && step <= width) {
      const int32_t c = step - 1;
      weights(sweep_.gradient->column(c) + rows_from_, kept(c) + index(rows_from_),
              pull(c) + index(rows_from_), 0, weight_to_ - rows_from_);
    }
    for (int32_t j = 1; j <= steps; ++j) {
      const int32_t c = step - j;
      if (c < 0) break;
      if (c >= width) continue;
      const bool edge = c == 0 || c == width - 1;
      const int32_t cl = c == 0 ? 1 : c - 1;
      const int32_t cr = c == width - 1 ? width - 2 : c + 1;
      const int32_t from = lo(j), to = hi(j);
      // The last step may overwrite the gradient's cells: no step of any
      // band reads them any more, this one reads each before its write.
      Vector2* out = j == steps ? sweep_.target->column(c) + from : slot(j, c) + index(from);
      const std::size_t at = index(from);
      step_column(before(j - 1, cl, from), before(j - 1, c, from), before(j - 1, cr, from),
                  kept(c) + at, pull(c) + at, out, from, to, layout_.height, edge, layout_.mu4);
      if (j < steps) exchange(j, c);
    }
  }

  const Layout& layout_;
  const Sweep& sweep_;
  const Band band_;
  Vector2* const ring_;
  Vector2* const kept_and_pull_;
  const Vector2* const carry_in_;
  Vector2* const carry_out_;
  const std::atomic<int32_t>* const ahead_;
  std::atomic<int32_t>& done_;
  const bool direct_;
  const int32_t rows_from_;  // the first gradient row the sweep reads
  const int32_t weight_to_;  // and one past the last
  int32_t ring_origin_ = 0;
  int32_t weights_origin_ = 0;
};

// The bands of a grid and the buffers their sweeps use, made once for all
// sweeps of a diffusion: their size depends on the steps of a sweep, never
// on the number of sweeps.
class Diffusion {
 public:
  Diffusion(int32_t width, int32_t height, int32_t max_steps, double mu, int threads) {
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
    layout_ = {width, height, max_steps, static_cast<std::size_t>(tallest + max_steps + 2), 4 * mu};
    // Room first: a block handed to a vector that then fails to grow would
    // be lost when memory runs out.
    rings_.reserve(static_cast<std::size_t>(threads_));
    weights_.reserve(static_cast<std::size_t>(threads_));
    for (int t = 0; t < threads_; ++t) {
      rings_.emplace_back(
          new Vector2[static_cast<std::size_t>(2 * max_steps + 2) * layout_.segment]);
      weights_.emplace_back(new Vector2[static_cast<std::size_t>(2 * max_steps) * layout_.segment]);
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

  // The share of thread t in a sweep: bands t, t + threads, ... in turn;
  // `done(fraction)` is called on the way with the fraction of that share
  // finished.
  template <typename Done>
  void run(const Sweep& sweep, int t, Barrier& barrier, Done&& done) {
    for (std::size_t b = t; b < bands_.size(); b += threads_) done_[b].store(0);
    barrier.wait();
    int mine = 0;
    for (std::size_t b = t; b < bands_.size(); b += threads_) ++mine;
    int finished = 0;
    for (std::size_t b = t; b < bands_.size(); b += threads_, ++finished) {
      const bool first = b == 0, last = b + 1 == bands_.size();
      Vector2* carry_in = first ? nullptr : carry_.get() + ((b - 1) % carry_slots_) * carry_size_;
      Vector2* carry_out = last ? nullptr : carry_.get() + (b % carry_slots_) * carry_size_;
      BandSweep band(layout_, sweep, bands_[b], rings_[t].get(), weights_[t].get(), carry_in,
                     carry_out, first ? nullptr : &done_[b - 1], done_[b]);
      band.run([&](double part) { done((finished + part) / mine); });
    }
    barrier.wait();
  }

 private:
  Layout layout_{};
  int threads_ = 1;
  std::vector<Band> bands_;
  // Per thread, the slots of a band's steps (see BandSweep::slot).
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

// The sweeps of `plan` from `source` into `target` (the first reads the
// source, the others the target they write), run on the diffusion's
// threads, the calling one included; every step's fraction is reported
// from the calling thread in step order. The workers are all made before
// any of them starts: when the system refuses one, the run goes on with
// those that exist, so no barrier waits for a thread that never came.
void diffuse(const VectorGrid& source, VectorGrid& target, const VectorGrid& gradient,
             SweepPlan plan, Diffusion& diffusion, Progress& progress) {
  const int32_t iterations = plan.iterations;
  const int32_t sweeps = plan.sweeps();
  auto sweep = [&](int32_t k) {
    return Sweep{k == 0 ? &source : &target, &target, &gradient, plan.steps(k)};
  };
  const bool report = iterations % 10 == 0;
  int32_t reported = 0;
  Gate start;
  std::optional<Barrier> barrier;

  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(diffusion.threads() - 1));
  for (int t = 1; t < diffusion.threads(); ++t) {
    try {
      workers.emplace_back([&, t] {
        start.wait();
        for (int32_t k = 0; k < sweeps; ++k) diffusion.run(sweep(k), t, *barrier, [](double) {});
      });
    } catch (...) {
      // Refused by the system or out of memory for its start: either way
      // the run goes on without it. Unwinding instead would destroy the
      // threads already waiting at the gate, which ends the process.
      break;
    }
  }
  diffusion.limit_threads(1 + static_cast<int>(workers.size()));
  barrier.emplace(diffusion.threads());
  start.open();

  for (int32_t k = 0; k < sweeps; ++k) {
    const Sweep current = sweep(k);
    const int32_t sweep_start = plan.steps_before(k);
    // The calling thread's own share stands for the whole sweep: the bar
    // passes a step once that share of the sweep is done.
    auto done = [&](double fraction) {
      const auto through = sweep_start + static_cast<int32_t>(fraction * current.steps);
      for (; report && reported < through; ++reported)
        progress.update(static_cast<double>(reported) / iterations);
    };
    diffusion.run(current, 0, *barrier, done);
  }
  for (std::thread& worker : workers) worker.join();
  for (; report && reported < iterations; ++reported)
    progress.update(static_cast<double>(reported) / iterations);
}

// Threads past the cores the process may run on only yield to each other
// while they wait for the band before: on 4 cores, 64 threads (the most a
// user may set) took 2.3 times as long as 4.
int usable_threads(int threads) {
  const int cores = vilo::object::usable_cores();
  return std::clamp(threads, 1, cores > 0 ? std::min(cores, 64) : 64);
}

}  // namespace

VectorGrid gvf_field(const VectorGrid& gradient, int32_t iterations, double mu, Progress& progress,
                     int threads) {
  progress.init(GVF_TITLE);
  const int32_t w = gradient.width();
  const int32_t h = gradient.height();
  // The mirrored borders read index 1 and W - 2 or H - 2, which a grid
  // narrower or lower than 2 does not have: it keeps its gradient.
  if (iterations <= 0 || w < 2 || h < 2) return gradient;

  const SweepPlan plan = plan_sweeps(iterations);
  VectorGrid field = VectorGrid::uninitialized(w, h);
  Diffusion diffusion(w, h, plan.steps_per_sweep, mu, usable_threads(threads));
  diffuse(gradient, field, gradient, plan, diffusion, progress);
  return field;
}

VectorGrid gvf_field(VectorGrid&& gradient, int32_t iterations, double mu, Progress& progress,
                     int threads) {
  VectorGrid field = std::move(gradient);
  const SweepPlan plan = plan_sweeps(iterations);
  if (plan.sweeps() > 1) {
    // Later sweeps still need the gradient: no sharing of storage then.
    return gvf_field(static_cast<const VectorGrid&>(field), iterations, mu, progress, threads);
  }
  progress.init(GVF_TITLE);
  if (iterations <= 0 || field.width() < 2 || field.height() < 2) return field;
  Diffusion diffusion(field.width(), field.height(), plan.steps_per_sweep, mu,
                      usable_threads(threads));
  diffuse(field, field, field, plan, diffusion, progress);
  return field;
}

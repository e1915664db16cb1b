#include "forces/gvf.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Each diffusion step needs all of the previous step's field, so the plain
// way is a pass over the whole grid per step, bound by memory traffic. Here
// the grid is cut into bands of rows, and each band runs several steps in
// one sweep across the columns: step j of column c is made as soon as step
// j - 1 of columns c - 1, c and c + 1 exist, and only three columns per step
// are kept, so the intermediate steps stay in cache. A band also computes
// the rows next to it (fewer for every step) so that its own rows see exactly
// the neighbours they would see in a whole-grid pass; bands are independent
// and share out over threads. Every cell goes through the same expressions as
// in the plain two-pass step, so the bits are the same.

namespace {

// Steps done in one sweep when all of them fit; beyond that, sweeps of
// PASS_STEPS steps each.
constexpr int32_t SINGLE_SWEEP_STEPS = 64;
constexpr int32_t PASS_STEPS = 32;
// Bands this high keep the columns of all steps of a sweep near the core.
constexpr int32_t BAND_ROWS = 256;

Vector2 diffused(Vector2 u, Vector2 l, Vector2 g, double mu4) {
  const double b = g.x * g.x + g.y * g.y;
  return {((1 - b) * u.x + mu4 * l.x) + b * g.x, ((1 - b) * u.y + mu4 * l.y) + b * g.y};
}

// 0.25 * (2 * a + b + c) - centre: a border cell with its mirrored neighbour a.
Vector2 mirrored(Vector2 a, Vector2 b, Vector2 c, Vector2 centre) {
  return {0.25 * (2 * a.x + b.x + c.x) - centre.x, 0.25 * (2 * a.y + b.y + c.y) - centre.y};
}

// 0.5 * (across + along) - centre: a corner.
Vector2 corner(Vector2 across, Vector2 along, Vector2 centre) {
  return {0.5 * (across.x + along.x) - centre.x, 0.5 * (across.y + along.y) - centre.y};
}

// One step for rows [lo, hi) of one column. Pointers address row lo; the
// step before must hold rows lo - 1 and hi too unless they are off the grid.
// `edge` columns have left == right, the mirrored inner column.
void step_column(const Vector2* left, const Vector2* mid, const Vector2* right,
                 const Vector2* gradient, Vector2* out, int32_t lo, int32_t hi, int32_t height,
                 bool edge, double mu4) {
  const int32_t count = hi - lo;
  const int32_t last = hi == height ? count - 1 : count;
  int32_t i = 0;
  if (lo == 0) {
    const Vector2 l = edge ? corner(left[0], mid[1], mid[0])
                           : mirrored(mid[1], left[0], right[0], mid[0]);
    out[0] = diffused(mid[0], l, gradient[0], mu4);
    i = 1;
  }
  if (edge) {
    for (; i < last; ++i) {
      const Vector2 l = mirrored(left[i], mid[i - 1], mid[i + 1], mid[i]);
      out[i] = diffused(mid[i], l, gradient[i], mu4);
    }
  } else {
    for (; i < last; ++i) {
      const Vector2 a = left[i], b = right[i], c = mid[i - 1], d = mid[i + 1], e = mid[i];
      const Vector2 l = {0.25 * (a.x + b.x + c.x + d.x) - e.x, 0.25 * (a.y + b.y + c.y + d.y) - e.y};
      out[i] = diffused(e, l, gradient[i], mu4);
    }
  }
  if (hi == height) {
    i = count - 1;
    const Vector2 l = edge ? corner(left[i], mid[i - 1], mid[i])
                           : mirrored(mid[i - 1], left[i], right[i], mid[i]);
    out[i] = diffused(mid[i], l, gradient[i], mu4);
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
  std::size_t ghost_offset;
};

// One sweep: `steps` steps from `source` into `target`, which may be the
// same grid (then the rows next to each band are saved first, since other
// bands overwrite them). With `gradient` null the gradient is the source
// itself, as in a single sweep in the gradient's own storage.
struct Sweep {
  const VectorGrid* source;
  VectorGrid* target;
  const VectorGrid* gradient;
  int32_t steps;
};

class Diffusion {
 public:
  Diffusion(int32_t width, int32_t height, int32_t max_steps, bool in_place, bool gradient_is_source,
            double mu, int threads)
      : width_(width),
        height_(height),
        max_steps_(max_steps),
        mu4_(4 * mu),
        gradient_is_source_(gradient_is_source) {
    const int32_t per_thread = (height + threads * BAND_ROWS - 1) / (threads * BAND_ROWS);
    const int32_t count = std::min(height, threads * per_thread);
    threads_ = std::min(threads, count);
    int32_t tallest = 0;
    std::size_t ghosts = 0;
    for (int32_t b = 0; b < count; ++b) {
      const auto top = static_cast<int32_t>(static_cast<int64_t>(b) * height / count);
      const auto bottom = static_cast<int32_t>(static_cast<int64_t>(b + 1) * height / count);
      bands_.push_back({top, bottom, ghosts});
      tallest = std::max(tallest, bottom - top);
      if (in_place) ghosts += static_cast<std::size_t>(width) * ghost_rows(bands_.back(), max_steps);
    }
    if (ghosts > 0) ghosts_.reset(new Vector2[ghosts]);
    segment_ = static_cast<std::size_t>(tallest + 2 * max_steps);
    source_slots_ = gradient_is_source ? std::max(3, max_steps + 1) : 3;
    const std::size_t slots = static_cast<std::size_t>(source_slots_ + 3 * (max_steps - 1));
    for (int t = 0; t < threads_; ++t) rings_.emplace_back(new Vector2[slots * segment_]);
  }

  int threads() const { return threads_; }

  // The share of thread t in a sweep; `done(fraction)` is called on the way
  // with the fraction of that share finished.
  template <typename Done>
  void run(const Sweep& sweep, int t, Barrier& barrier, Done&& done) {
    if (sweep.source == sweep.target) {
      for (std::size_t b = t; b < bands_.size(); b += threads_) save_ghosts(sweep, bands_[b]);
      barrier.wait();
    }
    int mine = 0;
    for (std::size_t b = t; b < bands_.size(); b += threads_) ++mine;
    int finished = 0;
    for (std::size_t b = t; b < bands_.size(); b += threads_, ++finished) {
      sweep_band(sweep, bands_[b], t, [&](double part) { done((finished + part) / mine); });
    }
    barrier.wait();
  }

 private:
  int32_t ghost_rows(const Band& band, int32_t steps) const {
    return (band.top - std::max(0, band.top - steps)) +
           (std::min(height_, band.bottom + steps) - band.bottom);
  }

  void save_ghosts(const Sweep& sweep, const Band& band) {
    const int32_t above = std::max(0, band.top - sweep.steps);
    const int32_t below = std::min(height_, band.bottom + sweep.steps);
    const int32_t rows = ghost_rows(band, sweep.steps);
    for (int32_t c = 0; c < width_; ++c) {
      const Vector2* from = sweep.source->column(c);
      Vector2* to = ghosts_.get() + band.ghost_offset + static_cast<std::size_t>(c) * rows;
      to = std::copy(from + above, from + band.top, to);
      std::copy(from + band.bottom, from + below, to);
    }
  }

  // Step 0 of column c, rows [lo, hi), into `to`.
  void load(const Sweep& sweep, const Band& band, int32_t c, int32_t lo, int32_t hi, Vector2* to) {
    const Vector2* from = sweep.source->column(c);
    if (sweep.source != sweep.target) {
      std::copy(from + lo, from + hi, to);
      return;
    }
    const int32_t rows = ghost_rows(band, sweep.steps);
    const Vector2* ghost = ghosts_.get() + band.ghost_offset + static_cast<std::size_t>(c) * rows;
    const int32_t above = band.top - lo;
    to = std::copy(ghost, ghost + above, to);
    to = std::copy(from + band.top, from + band.bottom, to);
    std::copy(ghost + above, ghost + rows, to);
  }

  template <typename Done>
  void sweep_band(const Sweep& sweep, const Band& band, int t, Done&& done) {
    const int32_t steps = sweep.steps;
    const int32_t base = band.top - steps;  // row of index 0 in a slot
    auto lo = [&](int32_t j) { return std::max(0, band.top - steps + j); };
    auto hi = [&](int32_t j) { return std::min(height_, band.bottom + steps - j); };
    Vector2* ring = rings_[t].get();
    auto slot = [&](int32_t j, int32_t c) {
      const std::size_t index = j == 0 ? static_cast<std::size_t>(c % source_slots_)
                                       : static_cast<std::size_t>(source_slots_ + 3 * (j - 1) + c % 3);
      return ring + index * segment_;
    };
    load(sweep, band, 0, lo(0), hi(0), slot(0, 0) + (lo(0) - base));

    const int32_t last_step = width_ + steps - 2;
    for (int32_t s = 0; s <= last_step; ++s) {
      if (s + 1 < width_) load(sweep, band, s + 1, lo(0), hi(0), slot(0, s + 1) + (lo(0) - base));
      for (int32_t j = 1; j <= steps; ++j) {
        const int32_t c = s - j + 1;
        if (c < 0) break;
        if (c >= width_) continue;
        const bool edge = c == 0 || c == width_ - 1;
        const int32_t cl = c == 0 ? 1 : c - 1;
        const int32_t cr = c == width_ - 1 ? width_ - 2 : c + 1;
        const int32_t from = lo(j), to = hi(j);
        const std::size_t at = static_cast<std::size_t>(from - base);
        const Vector2* g = gradient_is_source_ ? slot(0, c) + at : sweep.gradient->column(c) + from;
        Vector2* out = j == steps ? sweep.target->column(c) + from : slot(j, c) + at;
        step_column(slot(j - 1, cl) + at, slot(j - 1, c) + at, slot(j - 1, cr) + at, g, out, from, to,
                    height_, edge, mu4_);
      }
      if (s % 64 == 63) done(static_cast<double>(s + 1) / (last_step + 1));
    }
    done(1.0);
  }

  int32_t width_;
  int32_t height_;
  int32_t max_steps_;
  double mu4_;
  bool gradient_is_source_;
  int threads_ = 1;
  std::vector<Band> bands_;
  std::unique_ptr<Vector2[]> ghosts_;
  std::size_t segment_ = 0;
  int32_t source_slots_ = 3;
  std::vector<std::unique_ptr<Vector2[]>> rings_;
};

// Runs the sweeps on `threads` threads, the calling one included, and
// reports every step's fraction from the calling thread in step order.
void diffuse(const std::vector<Sweep>& sweeps, Diffusion& diffusion, int32_t iterations,
             Progress& progress) {
  const bool report = iterations % 10 == 0;
  int32_t reported = 0;
  int32_t sweep_start = 0;
  Barrier barrier(diffusion.threads());

  std::vector<std::thread> workers;
  for (int t = 1; t < diffusion.threads(); ++t) {
    workers.emplace_back([&, t] {
      for (const Sweep& sweep : sweeps) diffusion.run(sweep, t, barrier, [](double) {});
    });
  }
  for (const Sweep& sweep : sweeps) {
    // The calling thread's own share stands for the whole sweep: the bar
    // passes a step once that share of the sweep is done.
    auto done = [&](double fraction) {
      const auto through = sweep_start + static_cast<int32_t>(fraction * sweep.steps);
      for (; report && reported < through; ++reported)
        progress.update(static_cast<double>(reported) / iterations);
    };
    diffusion.run(sweep, 0, barrier, done);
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

VectorGrid gvf_field(const VectorGrid& gradient, int32_t iterations, double mu,
                     Progress& progress, int threads) {
  progress.init(GVF_TITLE);
  const int32_t w = gradient.width();
  const int32_t h = gradient.height();
  // The mirrored borders read index 1 and W - 2 or H - 2, which a grid
  // narrower or lower than 2 does not have: it keeps its gradient.
  if (iterations <= 0 || w < 2 || h < 2) return gradient;

  const int32_t per_sweep = iterations <= SINGLE_SWEEP_STEPS ? iterations : PASS_STEPS;
  VectorGrid field = VectorGrid::uninitialized(w, h);
  Diffusion diffusion(w, h, per_sweep, iterations > per_sweep, false, mu, usable_threads(threads));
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
  Diffusion diffusion(field.width(), field.height(), iterations, true, true, mu,
                      usable_threads(threads));
  diffuse(plan(field, field, nullptr, iterations, iterations), diffusion, iterations, progress);
  return field;
}

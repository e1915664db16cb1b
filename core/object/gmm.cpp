/*
 * Fits a mixture of Gaussians to feature samples and evaluates its log density. A cold fit labels
 * samples by k-means and turns the labels into parts; a warm fit starts from a given model
 * instead. Both then repeat expectation-maximisation, in which samples are weighed against the
 * current parts, gathered as raw moments per fixed chunk, and rebuilt into parts by parts_from and
 * make_part. Parts hold an inverted Cholesky factor, so evaluation needs no matrix solve. Random
 * numbers start from a fixed seed and partial sums are added in chunk order, which keeps results
 * independent of the thread count.
 */
#include "core/object/gmm.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/object/parallel.h"

namespace vilo::object {
namespace {

constexpr float kLog2Pi = 1.8378770664093453f;

// Deterministic generator (same sequence on every platform).
struct Lcg {
  uint64_t s = 0x9E3779B97F4A7C15ull;
  double uniform() {
    // The product wraps modulo 2^64, as unsigned arithmetic allows. The top 53 bits are then
    // scaled by 2^-53, which gives a double in [0, 1) that never reaches 1.
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(s >> 11) * (1.0 / 9007199254740992.0);
  }
};

// Builds a part from weight, mean and covariance (lower triangle used);
// false when the covariance is not positive definite.
bool make_part(double weight, const double* mean, const double* cov, int d, Gaussian& g) {
  // Cholesky factor l of the covariance, with l times its transpose equal to cov. Row i needs the
  // rows above it and its own earlier columns, so the loop order matters.
  double l[kMaxFeatures * kMaxFeatures] = {};
  for (int i = 0; i < d; ++i)
    for (int j = 0; j <= i; ++j) {
      double s = cov[i * d + j];
      for (int k = 0; k < j; ++k) s -= l[i * d + k] * l[j * d + k];
      if (i == j) {
        // Written as a negated comparison so that a NaN pivot is refused along with zero and
        // negative ones.
        if (!(s > 0)) return false;
        l[i * d + i] = std::sqrt(s);
      } else {
        l[i * d + j] = s / l[j * d + j];
      }
    }
  // Inverse of l by forward substitution, also lower triangular. The squared length of inv * (x -
  // mean) is then the Mahalanobis distance squared, which is what part_log_fixed sums.
  double inv[kMaxFeatures * kMaxFeatures] = {};
  for (int i = 0; i < d; ++i) {
    inv[i * d + i] = 1.0 / l[i * d + i];
    for (int j = 0; j < i; ++j) {
      double s = 0;
      for (int k = j; k < i; ++k) s -= l[i * d + k] * inv[k * d + j];
      inv[i * d + j] = s / l[i * d + i];
    }
  }
  // The logs of l's diagonal add up to half the log determinant of the covariance, so no further
  // factor of 0.5 is applied to it below.
  double log_det = 0;
  for (int i = 0; i < d; ++i) log_det += std::log(l[i * d + i]);
  g.log_weight_norm = static_cast<float>(std::log(weight) - log_det - 0.5 * d * kLog2Pi);
  for (int i = 0; i < d; ++i) g.mean[i] = static_cast<float>(mean[i]);
  g.inv_chol.fill(0.f);
  // The local matrices are packed with stride d, while the stored one has stride kMaxFeatures
  // whatever d is; part_log_fixed reads it with that same stride.
  for (int i = 0; i < d; ++i)
    for (int j = 0; j <= i; ++j)
      g.inv_chol[i * kMaxFeatures + j] = static_cast<float>(inv[i * d + j]);
  return true;
}

// log of one weighted part at x; D fixed at compile time so the triangular
// product unrolls.
template <int D>
float part_log_fixed(const Gaussian& g, const float* x) {
  float diff[D > 0 ? D : 1];
#pragma GCC unroll 8
  for (int i = 0; i < D; ++i) diff[i] = x[i] - g.mean[i];
  float m = 0;
#pragma GCC unroll 8
  for (int i = 0; i < D; ++i) {
    const float* row = &g.inv_chol[i * kMaxFeatures];
    float s = 0;
#pragma GCC unroll 8
    for (int j = 0; j <= i; ++j) s += row[j] * diff[j];
    m += s * s;
  }
  return g.log_weight_norm - 0.5f * m;
}

using PartLog = float (*)(const Gaussian&, const float*);
// Picks the instance for d once, so that fit_gmm can call it through a pointer per sample and part
// without choosing again.
PartLog part_log_for(int d) {
  static_assert(kMaxFeatures == 8, "one instance per dimension count");
  constexpr PartLog table[kMaxFeatures + 1] = {
      part_log_fixed<0>, part_log_fixed<1>, part_log_fixed<2>, part_log_fixed<3>, part_log_fixed<4>,
      part_log_fixed<5>, part_log_fixed<6>, part_log_fixed<7>, part_log_fixed<8>};
  return table[std::clamp(d, 0, kMaxFeatures)];
}

// Initial responsibilities from k-means++ centres and a few Lloyd rounds.
std::vector<int> kmeans_labels(const std::vector<float>& x, int n, int d, int k, int threads) {
  Lcg rng;
  std::vector<float> centres;
  // Squared distance from each sample to its nearest centre so far. Each round compares with the
  // newest centre only, as the older ones are already in the minimum.
  std::vector<double> best(n, std::numeric_limits<double>::max());
  int first = static_cast<int>(rng.uniform() * n);
  centres.insert(centres.end(), &x[static_cast<size_t>(first) * d],
                 &x[static_cast<size_t>(first) * d] + d);
  auto dist2 = [&](int i, const float* c) {
    double s = 0;
    for (int j = 0; j < d; ++j) {
      const double t = x[static_cast<size_t>(i) * d + j] - c[j];
      s += t * t;
    }
    return s;
  };
  for (int c = 1; c < k; ++c) {
    const float* last = &centres[static_cast<size_t>(c - 1) * d];
    double total = 0;
    for (int i = 0; i < n; ++i) total += best[i] = std::min(best[i], dist2(i, last));
    // A total of 0 means every sample coincides with a centre, as with many duplicates. Fewer than
    // k centres are then used, and the labels that go unused later yield moments of zero weight,
    // which parts_from drops.
    if (!(total > 0)) break;
    // Draws a sample with probability proportional to its squared distance. With distances 0, 1, 3
    // and a draw of 0.5, pick starts at 2 and runs 2, 1, -2, choosing the third. If rounding
    // leaves pick above 0 at the end, the last sample stands.
    double pick = rng.uniform() * total;
    int chosen = n - 1;
    for (int i = 0; i < n; ++i) {
      pick -= best[i];
      if (pick <= 0) {
        chosen = i;
        break;
      }
    }
    centres.insert(centres.end(), &x[static_cast<size_t>(chosen) * d],
                   &x[static_cast<size_t>(chosen) * d] + d);
  }
  const int kk = static_cast<int>(centres.size()) / d;
  std::vector<int> label(n, 0);
  // The labels returned come from the last assignment, made before the final move of the centres.
  // Threads write only their own label entries; the sums below are taken serially, so their order
  // is fixed.
  for (int round = 0; round < 5; ++round) {
    parallel_ranges(threads, n, 512, [&](int b, int e) {
      for (int i = b; i < e; ++i) {
        double bd = std::numeric_limits<double>::max();
        for (int c = 0; c < kk; ++c) {
          const double dd = dist2(i, &centres[static_cast<size_t>(c) * d]);
          if (dd < bd) bd = dd, label[i] = c;
        }
      }
    });
    std::vector<double> sum(static_cast<size_t>(kk) * d, 0.0);
    std::vector<int> cnt(kk, 0);
    for (int i = 0; i < n; ++i) {
      ++cnt[label[i]];
      for (int j = 0; j < d; ++j)
        sum[static_cast<size_t>(label[i]) * d + j] += x[static_cast<size_t>(i) * d + j];
    }
    // A centre that won no sample stays where it was, which also avoids dividing by zero.
    for (int c = 0; c < kk; ++c)
      if (cnt[c] > 0)
        for (int j = 0; j < d; ++j)
          centres[static_cast<size_t>(c) * d + j] =
              static_cast<float>(sum[static_cast<size_t>(c) * d + j] / cnt[c]);
  }
  return label;
}

constexpr int kChunk = 256;  // samples per partial sum (fixed: the sums do not follow threads)
constexpr int kPairs = kMaxFeatures * (kMaxFeatures + 1) / 2;
// Responsibilities this small (a part owning one in 10^6 of a sample) move no
// moment visibly; skipping them saves most of the accumulation, as one or two
// parts usually own a sample.
constexpr float kTinyShare = 1e-6f;
// exp of a log below the best by more than this adds less than half a float
// unit to a sum of at least 1, so leaving it out changes nothing.
constexpr float kNegligibleLog = -17.f;

// Weighted raw moments of one part over some samples.
struct Moments {
  double weight = 0;
  std::array<double, kMaxFeatures> sum{};
  std::array<double, kPairs> cross{};  // lower triangle, row by row
  template <int D>
  void add_fixed(const float* x, double r) {
    weight += r;
    int p = 0;
#pragma GCC unroll 8
    // The triangle is packed without gaps: entry (a, b) lands at a(a + 1)/2 + b, so (2, 1) is at
    // 4. parts_from walks it in the same order, and both must change together.
    for (int a = 0; a < D; ++a) {
      const double ra = r * x[a];
      sum[a] += ra;
#pragma GCC unroll 8
      for (int b = 0; b <= a; ++b) cross[p++] += ra * x[b];
    }
  }
  void add(const float* x, int d, double r) {
    using Add = void (Moments::*)(const float*, double);
    static constexpr Add table[kMaxFeatures + 1] = {
        &Moments::add_fixed<0>, &Moments::add_fixed<1>, &Moments::add_fixed<2>,
        &Moments::add_fixed<3>, &Moments::add_fixed<4>, &Moments::add_fixed<5>,
        &Moments::add_fixed<6>, &Moments::add_fixed<7>, &Moments::add_fixed<8>};
    (this->*table[d])(x, r);
  }
  void merge(const Moments& o) {
    weight += o.weight;
    for (int a = 0; a < kMaxFeatures; ++a) sum[a] += o.sum[a];
    for (int p = 0; p < kPairs; ++p) cross[p] += o.cross[p];
  }
};

// Moments of k parts over all samples: chunk(c, moments) fills the k
// moments of samples [c * kChunk, ...); chunks are added in order.
template <class Chunk>
std::vector<Moments> gather_moments(int n, int k, int threads, Chunk chunk) {
  // Rounded up, so 600 samples make chunks of 256, 256 and 88. Each chunk has its own k moments,
  // so threads share no sums and need no lock.
  const int chunks = (n + kChunk - 1) / kChunk;
  std::vector<Moments> part(static_cast<size_t>(chunks) * k);
  parallel_chunks(threads, chunks, [&](int c) { chunk(c, &part[static_cast<size_t>(c) * k]); });
  std::vector<Moments> total(k);
  for (int c = 0; c < chunks; ++c)
    for (int j = 0; j < k; ++j) total[j].merge(part[static_cast<size_t>(c) * k + j]);
  return total;
}

// M step: parts from the moments of n samples.
Gmm parts_from(const std::vector<Moments>& moments, int n, int d, float ridge) {
  Gmm g;
  g.dims = d;
  const int k = static_cast<int>(moments.size());
  for (const Moments& m : moments) {
    const double wsum = m.weight;
    // Both limits must be undercut. With n = 1000 and k = 5 the first is 0.2, so a part owning one
    // sample stays; with n = 50000 it is 10, and the fixed limit of 2 decides.
    if (wsum < 1e-3 * n / k && wsum < 2.0) continue;  // a part that lost its samples
    double mean[kMaxFeatures] = {};
    for (int j = 0; j < d; ++j) mean[j] = m.sum[j] / wsum;
    double cov[kMaxFeatures * kMaxFeatures] = {};
    int p = 0;
    for (int a = 0; a < d; ++a)
      for (int b = 0; b <= a; ++b) cov[a * d + b] = m.cross[p++] / wsum - mean[a] * mean[b];
    // Subtracting the squared mean can leave a variance slightly negative through rounding. The
    // clamp removes that, and the ridge widens a part whose samples are all alike, whose
    // covariance would otherwise be singular and fail in make_part.
    for (int a = 0; a < d; ++a) cov[a * d + a] = std::max(cov[a * d + a], 0.0) + ridge;
    Gaussian part;
    if (make_part(wsum / n, mean, cov, d, part)) g.parts.push_back(part);
  }
  return g;
}

template <int D>
float log_density_fixed(const Gmm& model, const float* x) {
  float best = -std::numeric_limits<float>::max();
  float logs[16];
  const int k = std::min<int>(static_cast<int>(model.parts.size()), 16);
  for (int c = 0; c < k; ++c) best = std::max(best, logs[c] = part_log_fixed<D>(model.parts[c], x));
  // Sums the densities relative to the largest, since exp of the raw logs could underflow to 0.
  // The best part adds exactly 1, so the log below is of at least 1. Logs of -100 and -101 give s
  // = 1.368 and a result of about -99.69.
  float s = 0;
  for (int c = 0; c < k; ++c)
    if (logs[c] - best > kNegligibleLog) s += std::exp(logs[c] - best);
  return best + std::log(s);
}

}  // namespace

float log_density(const Gmm& model, const float* x) {
  // An empty model answers with a very low but finite value, so the difference of two densities,
  // as full_size_cut takes it, stays finite even if both models are empty.
  if (model.parts.empty()) return -1e4f;
  using Density = float (*)(const Gmm&, const float*);
  static constexpr Density table[kMaxFeatures + 1] = {
      log_density_fixed<0>, log_density_fixed<1>, log_density_fixed<2>,
      log_density_fixed<3>, log_density_fixed<4>, log_density_fixed<5>,
      log_density_fixed<6>, log_density_fixed<7>, log_density_fixed<8>};
  return table[std::clamp(model.dims, 0, kMaxFeatures)](model, x);
}

Gmm fit_gmm(const std::vector<float>& samples, int dims, const GmmSettings& settings,
            const Gmm* warm, int threads) {
  const int d = dims;
  // The samples lie one after another, dims values each. The divisor is kept at 1 or more because
  // unusable dims are turned away only afterwards, with a model that has no parts.
  const int n = static_cast<int>(samples.size() / std::max(d, 1));
  Gmm model;
  model.dims = d;
  if (n == 0 || d <= 0 || d > kMaxFeatures) return model;
  const PartLog part_log = part_log_for(d);
  int steps = settings.em_steps;
  // A warm model of another dimension count, or one without parts, cannot be continued, and the
  // fit falls back to k-means and the full em_steps.
  const bool use_warm = warm && warm->dims == d && !warm->parts.empty();
  if (use_warm) {
    model = *warm;
    steps = settings.warm_steps;
  } else {
    // No more parts than samples are asked for, since each starts from a sample.
    const int k = std::min(settings.components, n);
    const std::vector<int> label = kmeans_labels(samples, n, d, k, threads);
    model =
        parts_from(gather_moments(n, k, threads,
                                  [&](int c, Moments* m) {
                                    const int e = std::min(n, (c + 1) * kChunk);
                                    for (int i = c * kChunk; i < e; ++i)
                                      m[label[i]].add(&samples[static_cast<size_t>(i) * d], d, 1.0);
                                  }),
                   n, d, settings.ridge);
  }
  for (int step = 0; step < steps && !model.parts.empty(); ++step) {
    const int k = std::min<int>(static_cast<int>(model.parts.size()), 16);
    // E and M step in one pass: each sample's shares go straight into the
    // moments of the parts that own it.
    Gmm next = parts_from(
        gather_moments(n, k, threads,
                       [&](int c, Moments* m) {
                         const int e = std::min(n, (c + 1) * kChunk);
                         for (int i = c * kChunk; i < e; ++i) {
                           const float* xi = &samples[static_cast<size_t>(i) * d];
                           float logs[16], best = -std::numeric_limits<float>::max();
                           for (int j = 0; j < k; ++j)
                             best = std::max(best, logs[j] = part_log(model.parts[j], xi));
                           float s = 0;
                           for (int j = 0; j < k; ++j)
                             s += logs[j] =
                                 logs[j] - best > kNegligibleLog ? std::exp(logs[j] - best) : 0.f;
                           // By now logs[j] holds the relative density, not its log, and s their
                           // sum, so r is the part's share of this sample. Logs of -100 and -101
                           // give shares of 0.73 and 0.27.
                           for (int j = 0; j < k; ++j) {
                             const float r = logs[j] / s;
                             if (r > kTinyShare) m[j].add(xi, d, r);
                           }
                         }
                       }),
        n, d, settings.ridge);
    // If no part survives the step, the model from the step before is kept, so a fit that had
    // parts does not end up empty.
    if (next.parts.empty()) break;
    model = std::move(next);
  }
  return model;
}

}  // namespace vilo::object

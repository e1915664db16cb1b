#include "core/object/gmm.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vilo::object {
namespace {

constexpr float kLog2Pi = 1.8378770664093453f;

// Deterministic generator (same sequence on every platform).
struct Lcg {
  uint64_t s = 0x9E3779B97F4A7C15ull;
  double uniform() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(s >> 11) * (1.0 / 9007199254740992.0);
  }
};

// Builds a part from weight, mean and covariance (lower triangle used);
// false when the covariance is not positive definite.
bool make_part(double weight, const double* mean, const double* cov, int d, Gaussian& g) {
  double l[kMaxFeatures * kMaxFeatures] = {};
  for (int i = 0; i < d; ++i)
    for (int j = 0; j <= i; ++j) {
      double s = cov[i * d + j];
      for (int k = 0; k < j; ++k) s -= l[i * d + k] * l[j * d + k];
      if (i == j) {
        if (!(s > 0)) return false;
        l[i * d + i] = std::sqrt(s);
      } else {
        l[i * d + j] = s / l[j * d + j];
      }
    }
  double inv[kMaxFeatures * kMaxFeatures] = {};
  for (int i = 0; i < d; ++i) {
    inv[i * d + i] = 1.0 / l[i * d + i];
    for (int j = 0; j < i; ++j) {
      double s = 0;
      for (int k = j; k < i; ++k) s -= l[i * d + k] * inv[k * d + j];
      inv[i * d + j] = s / l[i * d + i];
    }
  }
  double log_det = 0;
  for (int i = 0; i < d; ++i) log_det += std::log(l[i * d + i]);
  g.log_weight_norm = static_cast<float>(std::log(weight) - log_det - 0.5 * d * kLog2Pi);
  for (int i = 0; i < d; ++i) g.mean[i] = static_cast<float>(mean[i]);
  g.inv_chol.fill(0.f);
  for (int i = 0; i < d; ++i)
    for (int j = 0; j <= i; ++j)
      g.inv_chol[i * kMaxFeatures + j] = static_cast<float>(inv[i * d + j]);
  return true;
}

float part_log(const Gaussian& g, const float* x, int d) {
  float diff[kMaxFeatures];
  for (int i = 0; i < d; ++i) diff[i] = x[i] - g.mean[i];
  float m = 0;
  for (int i = 0; i < d; ++i) {
    const float* row = &g.inv_chol[i * kMaxFeatures];
    float s = 0;
    for (int j = 0; j <= i; ++j) s += row[j] * diff[j];
    m += s * s;
  }
  return g.log_weight_norm - 0.5f * m;
}

// Initial responsibilities from k-means++ centres and a few Lloyd rounds.
std::vector<int> kmeans_labels(const std::vector<float>& x, int n, int d, int k) {
  Lcg rng;
  std::vector<float> centres;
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
    if (!(total > 0)) break;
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
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < n; ++i) {
      double bd = std::numeric_limits<double>::max();
      for (int c = 0; c < kk; ++c) {
        const double dd = dist2(i, &centres[static_cast<size_t>(c) * d]);
        if (dd < bd) bd = dd, label[i] = c;
      }
    }
    std::vector<double> sum(static_cast<size_t>(kk) * d, 0.0);
    std::vector<int> cnt(kk, 0);
    for (int i = 0; i < n; ++i) {
      ++cnt[label[i]];
      for (int j = 0; j < d; ++j)
        sum[static_cast<size_t>(label[i]) * d + j] += x[static_cast<size_t>(i) * d + j];
    }
    for (int c = 0; c < kk; ++c)
      if (cnt[c] > 0)
        for (int j = 0; j < d; ++j)
          centres[static_cast<size_t>(c) * d + j] =
              static_cast<float>(sum[static_cast<size_t>(c) * d + j] / cnt[c]);
  }
  return label;
}

// M step: parts from soft responsibilities r (n x k).
Gmm m_step(const std::vector<float>& x, int n, int d, int k, const std::vector<float>& r,
           float ridge) {
  Gmm g;
  g.dims = d;
  for (int c = 0; c < k; ++c) {
    double wsum = 0;
    double mean[kMaxFeatures] = {};
    for (int i = 0; i < n; ++i) {
      const double ri = r[static_cast<size_t>(i) * k + c];
      wsum += ri;
      for (int j = 0; j < d; ++j) mean[j] += ri * x[static_cast<size_t>(i) * d + j];
    }
    if (wsum < 1e-3 * n / k && wsum < 2.0) continue;  // a part that lost its samples
    for (int j = 0; j < d; ++j) mean[j] /= wsum;
    double cov[kMaxFeatures * kMaxFeatures] = {};
    for (int i = 0; i < n; ++i) {
      const double ri = r[static_cast<size_t>(i) * k + c];
      if (ri == 0) continue;
      double t[kMaxFeatures];
      for (int j = 0; j < d; ++j) t[j] = x[static_cast<size_t>(i) * d + j] - mean[j];
      for (int a = 0; a < d; ++a)
        for (int b = 0; b <= a; ++b) cov[a * d + b] += ri * t[a] * t[b];
    }
    for (int a = 0; a < d; ++a) {
      for (int b = 0; b <= a; ++b) cov[a * d + b] /= wsum;
      cov[a * d + a] += ridge;
    }
    Gaussian part;
    if (make_part(wsum / n, mean, cov, d, part)) g.parts.push_back(part);
  }
  return g;
}

}  // namespace

float log_density(const Gmm& model, const float* x) {
  if (model.parts.empty()) return -1e4f;
  float best = -std::numeric_limits<float>::max();
  float logs[16];
  const int k = std::min<int>(static_cast<int>(model.parts.size()), 16);
  for (int c = 0; c < k; ++c)
    best = std::max(best, logs[c] = part_log(model.parts[c], x, model.dims));
  float s = 0;
  for (int c = 0; c < k; ++c) s += std::exp(logs[c] - best);
  return best + std::log(s);
}

Gmm fit_gmm(const std::vector<float>& samples, int dims, const GmmSettings& settings,
            const Gmm* warm) {
  const int d = dims;
  const int n = static_cast<int>(samples.size() / std::max(d, 1));
  Gmm model;
  model.dims = d;
  if (n == 0 || d <= 0 || d > kMaxFeatures) return model;
  int k = std::min(settings.components, n);
  std::vector<float> r;
  int steps = settings.em_steps;
  const bool use_warm = warm && warm->dims == d && !warm->parts.empty();
  if (use_warm) {
    model = *warm;
    steps = settings.warm_steps;
  } else {
    const std::vector<int> label = kmeans_labels(samples, n, d, k);
    r.assign(static_cast<size_t>(n) * k, 0.f);
    for (int i = 0; i < n; ++i) r[static_cast<size_t>(i) * k + label[i]] = 1.f;
    model = m_step(samples, n, d, k, r, settings.ridge);
  }
  for (int step = 0; step < steps && !model.parts.empty(); ++step) {
    k = static_cast<int>(model.parts.size());
    r.assign(static_cast<size_t>(n) * k, 0.f);
    for (int i = 0; i < n; ++i) {
      const float* xi = &samples[static_cast<size_t>(i) * d];
      float logs[16], best = -std::numeric_limits<float>::max();
      for (int c = 0; c < k; ++c) best = std::max(best, logs[c] = part_log(model.parts[c], xi, d));
      float s = 0;
      for (int c = 0; c < k; ++c) s += logs[c] = std::exp(logs[c] - best);
      for (int c = 0; c < k; ++c) r[static_cast<size_t>(i) * k + c] = logs[c] / s;
    }
    Gmm next = m_step(samples, n, d, k, r, settings.ridge);
    if (next.parts.empty()) break;
    model = std::move(next);
  }
  return model;
}

}  // namespace vilo::object

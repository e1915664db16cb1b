#pragma once
// Gaussian mixtures with full covariance: the engine's model of what the
// object and its surroundings look like in feature space.

#include <array>
#include <cstdint>
#include <vector>

#include "core/object/features.h"

namespace vilo::object {

struct Gaussian {
  float log_weight_norm = 0;  // log weight - log det(L) - dims/2 log 2 pi
  std::array<float, kMaxFeatures> mean{};
  // Inverse of the covariance's Cholesky factor, lower triangle, row-major.
  std::array<float, kMaxFeatures * kMaxFeatures> inv_chol{};
};

struct Gmm {
  int dims = 0;
  std::vector<Gaussian> parts;
  bool empty() const { return parts.empty(); }
};

struct GmmSettings {
  int components = 5;
  int em_steps = 10;    // from a k-means++ start
  int warm_steps = 3;   // when refitting from an earlier model
  float ridge = 1e-2f;  // added to each covariance's diagonal
};

// Fits samples (count x dims, row-major). A warm model of the same dims
// seeds the fit; otherwise k-means++ with a fixed seed, so the same samples
// always give the same model. Fewer samples than components gives fewer
// parts; no samples gives an empty model. The model does not depend on the
// thread count.
Gmm fit_gmm(const std::vector<float>& samples, int dims, const GmmSettings& settings,
            const Gmm* warm, int threads = 1);

// log density of x (dims entries); a very low value for an empty model.
float log_density(const Gmm& model, const float* x);

}  // namespace vilo::object

#pragma once
// What the engine measures at each pixel of its working copy: colour in
// CIE Lab (intensity for grey drawables) and how grainy the neighbourhood is
// (local standard deviation of lightness at two scales, local mean
// lightness). Each plane is scaled to unit standard deviation over the copy
// so that the mixtures see colour and texture on one footing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/object/object_select.h"
#include "core/object/plane.h"

namespace vilo::object {

constexpr int kMaxFeatures = 8;

struct Features {
  int32_t width = 0, height = 0;
  std::vector<Plane> planes;  // colour planes first, then texture, then alpha
  int colour_count = 0;       // leading planes that are colour (3 or 1)
  std::vector<float> gain;    // what each plane was multiplied by (raw -> unit spread)
  int dims() const { return static_cast<int>(planes.size()); }
  // Values of pixel i into out (dims() entries).
  void gather(size_t i, float* out) const {
    for (size_t k = 0; k < planes.size(); ++k) out[k] = planes[k].v[i];
  }
};

// Lab (or intensity x 100) of one pixel value tuple of the drawable.
std::array<float, 3> to_lab(const float* px, int32_t channels, bool has_alpha);
// Alpha x 100 of one pixel value tuple that has alpha (last).
float alpha_of(const float* px, int32_t channels);

// The drawable's colour as planes: Lab (or intensity x 100) and, when it has
// one, alpha x 100. Measured once, shared by every feature set.
struct LabPlanes {
  std::vector<Plane> colour;  // 3, or 1 for grey
  Plane alpha;                // empty without alpha
};
LabPlanes lab_planes(const ObjectImage& image, int threads);

// colour_sigma smooths the colour planes; texture adds the three texture
// planes.
Features measure_features(const LabPlanes& lab, float colour_sigma, bool texture, int threads);

}  // namespace vilo::object

#pragma once
// The settings of one run. The host stores this record as an opaque block of
// bytes under SETTINGS_DATA_KEY and hands the same bytes back on a later call,
// so its layout is a stored format: do not reorder, resize or pad differently.

#include <cstddef>
#include <cstdint>

struct SnakeSettings {
  int32_t iterations;        // snake iterations; 0 or less runs none
  int32_t image_force;       // non-zero: gradient vector field; 0: 5x5 force
  int32_t gvf_iterations;    // diffusion steps of the gradient vector field
  int32_t gap_0;             // alignment before the first double; no value
  double gvf_noise;          // smoothing weight of the diffusion
  double tension;            // weight of the second difference
  double flexure;            // weight of the fourth difference (rigidity)
  double image_weight;       // weight of the image force
  int32_t stopping;          // edge-stopping weights: on only when exactly 1
  int32_t iterations_force;  // decaying step factor: on only when exactly 1
  int32_t auto_iterations;   // early stop: on only when exactly 1
  int32_t gaussian_blur;     // blur the working copy: on only when exactly 1
  double blur_radius;        // radius handed to the host's blur
  int32_t export_path;       // non-zero keeps the result path in the image
  int32_t gap_1;             // pads the record to a multiple of 8; no value
};

constexpr std::size_t SETTINGS_SIZE = 80;
constexpr const char* SETTINGS_DATA_KEY = "vilo";

static_assert(sizeof(SnakeSettings) == SETTINGS_SIZE, "stored record is 80 bytes");
static_assert(offsetof(SnakeSettings, iterations) == 0);
static_assert(offsetof(SnakeSettings, image_force) == 4);
static_assert(offsetof(SnakeSettings, gvf_iterations) == 8);
static_assert(offsetof(SnakeSettings, gap_0) == 12);
static_assert(offsetof(SnakeSettings, gvf_noise) == 16);
static_assert(offsetof(SnakeSettings, tension) == 24);
static_assert(offsetof(SnakeSettings, flexure) == 32);
static_assert(offsetof(SnakeSettings, image_weight) == 40);
static_assert(offsetof(SnakeSettings, stopping) == 48);
static_assert(offsetof(SnakeSettings, iterations_force) == 52);
static_assert(offsetof(SnakeSettings, auto_iterations) == 56);
static_assert(offsetof(SnakeSettings, gaussian_blur) == 60);
static_assert(offsetof(SnakeSettings, blur_radius) == 64);
static_assert(offsetof(SnakeSettings, export_path) == 72);
static_assert(offsetof(SnakeSettings, gap_1) == 76);

// The one defaults record, copied into the settings at the start of every call.
constexpr SnakeSettings SETTINGS_DEFAULTS = {
    /*iterations*/ 500,
    /*image_force*/ 1,
    /*gvf_iterations*/ 40,
    /*gap_0*/ 0,
    /*gvf_noise*/ 0.2,
    /*tension*/ 1.0,
    /*flexure*/ 0.7,
    /*image_weight*/ 2.0,
    /*stopping*/ 1,
    /*iterations_force*/ 1,
    /*auto_iterations*/ 1,
    /*gaussian_blur*/ 0,
    /*blur_radius*/ 5.0,
    /*export_path*/ 0,
    /*gap_1*/ 0,
};

// Flags that count as on only when they hold exactly 1.
constexpr bool flag_exactly_one(int32_t value) { return value == 1; }

// Prints the object engine's time and peak memory per drawable pixel on a
// synthetic textured scene (a blob of one grain on a ground of another) at
// 1 MP and 12 MP, from a loose elliptic start.
//   vilo_object_bench [--threads N] [--repeat R]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "core/object/object_select.h"

namespace {

using namespace vilo::object;

long peak_kib() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// Lowers the peak to what is resident now. Without it the larger size would
// start from the smaller size's peak, memory long freed, and its figures
// would leave out that much of its own input and run.
void reset_peak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

ObjectImage scene(int32_t w, int32_t h, ByteMask& start) {
  ObjectImage im{w, h, 3, false, std::vector<float>(static_cast<size_t>(w) * h * 3)};
  start = {w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h)};
  const double cx = w * 0.5, cy = h * 0.5, r = std::min(w, h) * 0.3;
  uint32_t s = 99;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const double a = std::atan2(dy, dx);
      const bool in = std::hypot(dx, dy) < r * (1 + 0.15 * std::sin(5 * a));
      s = s * 1664525u + 1013904223u;
      const float grain = static_cast<float>(s >> 8) / 16777216.f - 0.5f;
      const size_t i = (static_cast<size_t>(y) * w + x) * 3;
      const float base = in ? 0.35f : 0.6f, amp = in ? 0.15f : 0.35f;
      im.pixels[i] = base + amp * grain;
      im.pixels[i + 1] = base * (in ? 0.8f : 1.0f) + amp * grain;
      im.pixels[i + 2] = base * (in ? 0.6f : 0.9f) + amp * grain;
      const double ex = dx / (r * 1.5), ey = dy / (r * 1.4);
      start.values[static_cast<size_t>(y) * w + x] = ex * ex + ey * ey <= 1 ? 255 : 0;
    }
  return im;
}

}  // namespace

int main(int argc, char** argv) {
  int threads = 8, repeat = 3;
  // Only whole numbers from 1 up: a typo must not run with the defaults, and
  // no repeat leaves no time to report.
  for (int i = 1; i < argc; i += 2) {
    const bool known = !std::strcmp(argv[i], "--threads") || !std::strcmp(argv[i], "--repeat");
    char* end = nullptr;
    const long value = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : 0;
    if (!known || i + 1 >= argc || !*argv[i + 1] || *end || value < 1 || value > 1024) {
      std::fprintf(stderr, "usage: %s [--threads N] [--repeat R]   (N, R from 1 to 1024)\n",
                   argv[0]);
      return 2;
    }
    (!std::strcmp(argv[i], "--threads") ? threads : repeat) = static_cast<int>(value);
  }
  std::printf("%-8s %8s %8s %10s %12s %12s\n", "size", "threads", "best ms", "median ms",
              "peak B/px", "engine B/px");
  for (auto [w, h] : {std::pair<int32_t, int32_t>{1152, 864}, {4000, 3000}}) {
    ByteMask start;
    reset_peak();
    const long before_image = peak_kib();
    const ObjectImage im = scene(w, h, start);
    const long with_input = peak_kib();
    std::vector<double> ms;
    for (int k = 0; k < repeat; ++k) {
      const auto t0 = std::chrono::steady_clock::now();
      const ObjectResult r = select_object_region(im, {start, false}, nullptr, {}, threads);
      ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      if (r.status != ObjectStatus::done) return 1;
    }
    std::sort(ms.begin(), ms.end());
    const double px = static_cast<double>(w) * h;
    const long peak = peak_kib();
    std::printf("%4.1f MP %8d %8.1f %10.1f %12.1f %12.1f\n", px / 1e6, threads, ms.front(),
                ms[ms.size() / 2], (peak - before_image) * 1024.0 / px,
                (peak - with_input) * 1024.0 / px);
  }
  std::printf(
      "peak B/px counts the float RGB input (12 B/px) and start mask (1 B/px);\n"
      "engine B/px is what the run added on top of them.\n");
  return 0;
}

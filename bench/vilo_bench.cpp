// Edge map and gradient vector field on synthetic images: seconds, ratios to
// the plain transcription measured in the same run, thread speed-ups and
// peak resident memory per pixel. Every configuration runs in a child
// process of its own, so that peaks do not mix.
//
//   vilo_bench [--threads 1,2,4,8] [--sizes 512x512,2048x2048,4000x3000]
//              [--iterations 40] [--mu 0.2] [--repeat 3]
//
// Each figure is the best of --repeat runs: the machine is shared, and the
// first run after a large release of memory also pays for the system
// gathering huge pages again.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/image/edge_map.h"
#include "core/image/gvf.h"
#include "tests/reference/straightforward.h"

namespace {

struct Options {
  std::vector<int> threads = {1, 2, 4, 8};
  std::vector<std::pair<int32_t, int32_t>> sizes = {{512, 512}, {2048, 2048}, {4000, 3000}};
  int32_t iterations = 40;
  double mu = 0.2;
  int repeat = 3;
};

struct Figures {
  double edge_seconds = 0;
  double gradient_seconds = 0;  // part of gvf_seconds
  double gvf_seconds = 0;
  double peak_bytes = 0;
};

// Discs and bars of several greys over a slow ramp, with a little noise:
// edges of every direction and strength, and flat stretches between them.
uint32_t synthetic(int32_t x, int32_t y, int32_t w, int32_t h) {
  uint32_t v = static_cast<uint32_t>(40 + 60 * x / w + 40 * y / h);
  const int32_t cx = (x % 300) - 150, cy = (y % 260) - 130;
  if (cx * cx + cy * cy < 90 * 90) v += 90;
  if ((x / 97 + y / 61) % 5 == 0) v = v / 2;
  uint32_t n = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u;
  n ^= n >> 13;
  return std::min<uint32_t>(255, v + n % 7);
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double peak_resident_bytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024.0;
  }
  return 0;
}

void reset_peak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

Figures run_plain(int32_t w, int32_t h, const Options& options) {
  NoProgress quiet;
  Figures figures;
  auto* intensity = new reference::ColumnGrid<uint32_t>(w, h);
  for (int32_t x = 0; x < w; ++x)
    for (int32_t y = 0; y < h; ++y) intensity->at(x, y) = synthetic(x, y, w, h);
  reference::ColumnGrid<double> map(w, h);
  auto start = std::chrono::steady_clock::now();
  reference::edge_map(*intensity, map, quiet);
  figures.edge_seconds = seconds_since(start);
  delete intensity;

  start = std::chrono::steady_clock::now();
  auto* gradient = new reference::ColumnGrid<Vector2>(w, h);
  reference::gradient_field(map, *gradient);
  figures.gradient_seconds = seconds_since(start);
  reference::ColumnGrid<Vector2> field(w, h);
  reference::gvf_field(*gradient, field, options.iterations, options.mu, quiet);
  delete gradient;
  figures.gvf_seconds = seconds_since(start);
  return figures;
}

Figures run_fast(int32_t w, int32_t h, int threads, const Options& options) {
  NoProgress quiet;
  Figures figures;
  auto* intensity = new IntGrid(IntGrid::uninitialized(w, h));
  for (int32_t x = 0; x < w; ++x)
    for (int32_t y = 0; y < h; ++y) intensity->cell(x, y) = synthetic(x, y, w, h);
  auto start = std::chrono::steady_clock::now();
  const RealGrid map = edge_map(*intensity, quiet);
  figures.edge_seconds = seconds_since(start);
  delete intensity;

  // As the snake does it: the gradient is released right after the field.
  start = std::chrono::steady_clock::now();
  VectorGrid gradient = gradient_field(map, threads);
  figures.gradient_seconds = seconds_since(start);
  const VectorGrid field =
      gvf_field(std::move(gradient), options.iterations, options.mu, quiet, threads);
  figures.gvf_seconds = seconds_since(start);
  return figures;
}

// Runs `measure` in a child process and returns its figures.
template <typename Measure>
Figures in_one_child(Measure&& measure) {
  int channel[2];
  if (pipe(channel) != 0) std::exit(1);
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    reset_peak();
    Figures figures = measure();
    figures.peak_bytes = peak_resident_bytes();
    if (write(channel[1], &figures, sizeof figures) != sizeof figures) _exit(1);
    _exit(0);
  }
  close(channel[1]);
  Figures figures;
  if (read(channel[0], &figures, sizeof figures) != sizeof figures) {
    std::fprintf(stderr, "measurement failed\n");
    std::exit(1);
  }
  close(channel[0]);
  waitpid(child, nullptr, 0);
  return figures;
}

// The best of `repeat` children, figure by figure.
template <typename Measure>
Figures in_child(int repeat, Measure&& measure) {
  Figures best = in_one_child(measure);
  for (int i = 1; i < repeat; ++i) {
    const Figures next = in_one_child(measure);
    best.edge_seconds = std::min(best.edge_seconds, next.edge_seconds);
    best.gradient_seconds = std::min(best.gradient_seconds, next.gradient_seconds);
    best.gvf_seconds = std::min(best.gvf_seconds, next.gvf_seconds);
    best.peak_bytes = std::max(best.peak_bytes, next.peak_bytes);
  }
  return best;
}

[[noreturn]] void usage(const char* program, const std::string& why) {
  std::fprintf(stderr,
               "%s\nusage: %s [--threads 1,2,4,8] [--sizes 512x512,2048x2048,4000x3000]\n"
               "       [--iterations 40] [--mu 0.2] [--repeat 3]\n",
               why.c_str(), program);
  std::exit(2);
}

// A whole number from `low` to `high`, or nothing: a mistyped value must
// stop the bench, not run it with another one and print figures that look
// measured.
std::optional<int> whole(const std::string& text, long low, long high) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || errno != 0 || value < low || value > high) return std::nullopt;
  return static_cast<int>(value);
}

Options parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; i += 2) {
    const std::string name = argv[i];
    if (i + 1 >= argc) usage(argv[0], name + " needs a value");
    const std::string text = argv[i + 1];
    const std::string bad = name + ": bad value " + text;
    std::stringstream value(text);
    std::string item;
    if (name == "--threads") {
      options.threads.clear();
      while (std::getline(value, item, ',')) {
        const std::optional<int> threads = whole(item, 1, 1024);
        if (!threads) usage(argv[0], bad);
        options.threads.push_back(*threads);
      }
      if (options.threads.empty()) usage(argv[0], bad);
    } else if (name == "--sizes") {
      options.sizes.clear();
      while (std::getline(value, item, ',')) {
        const auto x = item.find('x');
        const std::optional<int> w = whole(item.substr(0, x), 1, 65536);
        const std::optional<int> h =
            x == std::string::npos ? std::nullopt : whole(item.substr(x + 1), 1, 65536);
        if (!w || !h) usage(argv[0], bad);
        options.sizes.emplace_back(*w, *h);
      }
      if (options.sizes.empty()) usage(argv[0], bad);
    } else if (name == "--iterations") {
      const std::optional<int> iterations = whole(text, 0, 1000000);
      if (!iterations) usage(argv[0], bad);
      options.iterations = *iterations;
    } else if (name == "--repeat") {
      const std::optional<int> repeat = whole(text, 1, 1024);
      if (!repeat) usage(argv[0], bad);
      options.repeat = *repeat;
    } else if (name == "--mu") {
      char* end = nullptr;
      options.mu = std::strtod(text.c_str(), &end);
      if (text.empty() || *end || !std::isfinite(options.mu) || options.mu < 0) usage(argv[0], bad);
    } else {
      usage(argv[0], "unknown option " + name);
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  std::printf("edge map + gradient vector field (%d iterations, mu %g)\n", options.iterations,
              options.mu);
  std::printf("%-11s %-8s %9s %9s %9s %8s %8s %9s %7s\n", "size", "version", "edge s", "grad s",
              "gvf s", "edge x", "gvf x", "threads x", "B/px");
  for (const auto& size_pair : options.sizes) {
    // Named copies: a lambda cannot capture structured bindings in C++17.
    const auto w = size_pair.first, h = size_pair.second;
    const double pixels = static_cast<double>(w) * h;
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    const Figures plain = in_child(options.repeat, [&] { return run_plain(w, h, options); });
    std::printf("%-11s %-8s %9.3f %9.3f %9.3f %8s %8s %9s %7.1f\n", size.c_str(), "plain",
                plain.edge_seconds, plain.gradient_seconds, plain.gvf_seconds, "1.0", "1.0", "",
                plain.peak_bytes / pixels);
    double single = 0;
    for (const int threads : options.threads) {
      const Figures fast =
          in_child(options.repeat, [&] { return run_fast(w, h, threads, options); });
      if (single == 0) single = fast.gvf_seconds;
      const std::string version = "fast t" + std::to_string(threads);
      std::printf("%-11s %-8s %9.3f %9.3f %9.3f %8.1f %8.1f %9.2f %7.1f\n", size.c_str(),
                  version.c_str(), fast.edge_seconds, fast.gradient_seconds, fast.gvf_seconds,
                  plain.edge_seconds / fast.edge_seconds, plain.gvf_seconds / fast.gvf_seconds,
                  single / fast.gvf_seconds, fast.peak_bytes / pixels);
    }
    std::fflush(stdout);
  }
  std::printf(
      "gvf s includes grad s (the gradient it starts from); edge x, gvf x: plain "
      "seconds / fast seconds; threads x: gvf s against the first thread count; B/px: "
      "peak resident bytes per pixel of the child process\n");
  return 0;
}

// vilo_object_cli IMAGE START OUT [--threads N] [--truth TRUTH] [--stages 1]
// Runs the object engine on a netpbm image (P6 or P5) from a start mask
// (P5, >= 128 inside; the word "frame" for a frame start) and writes the
// antialiased coverage as P5. With --truth, prints the IoU with that mask;
// with --stages 1, the milliseconds each stage took.
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/object_pnm.h"
#include "core/object/object_select.h"

namespace {

using Clock = std::chrono::steady_clock;

// Notes when each stage begins; a stage lasts until the next one begins.
class StageClock : public vilo::object::ObjectObserver {
 public:
  explicit StageClock(Clock::time_point t0) : last_(t0) {}
  void stage(vilo::object::ObjectStage s, float fraction) override {
    if (fraction != 0.f) return;
    close(Clock::now());
    current_ = static_cast<int>(s);
  }
  void close(Clock::time_point now) {
    if (current_ >= 0)
      ms_[current_] += std::chrono::duration<double, std::milli>(now - last_).count();
    last_ = now;
  }
  void print() const {
    static constexpr std::array<const char*, 5> kNames = {"features", "contour", "cut",
                                                          "full_size", "finish"};
    for (size_t k = 0; k < kNames.size(); ++k) std::printf("%s %.1f ", kNames[k], ms_[k]);
    std::printf("\n");
  }

 private:
  Clock::time_point last_;
  int current_ = -1;
  std::array<double, 5> ms_{};
};

}  // namespace

int main(int argc, char** argv) {
  using namespace vilo::object;
  const auto usage = [&] {
    std::fprintf(stderr,
                 "usage: %s IMAGE START|frame OUT [--threads N] [--truth TRUTH] [--stages 1]\n"
                 "       [--smoothness S] [--reach R] [--effort E] [--edge-pull P]\n",
                 argv[0]);
    return 2;
  };
  if (argc < 4) return usage();
  int threads = 4;
  std::string truth_path;
  bool stages = false;
  ObjectParams params;
  // A mistyped option or value must stop the run: ignored, it would leave
  // figures that look measured with settings that were never applied.
  for (int i = 4; i < argc; i += 2) {
    if (i + 1 >= argc) {
      std::fprintf(stderr, "%s needs a value\n", argv[i]);
      return usage();
    }
    const char* value = argv[i + 1];
    char* end = nullptr;
    const long number = std::strtol(value, &end, 10);
    const bool whole = *value && !*end;
    const float real = std::strtof(value, &end);
    const bool decimal = *value && !*end;
    bool ok = decimal;
    if (!std::strcmp(argv[i], "--threads")) {
      ok = whole && number >= 1 && number <= 1024;
      threads = static_cast<int>(number);
    } else if (!std::strcmp(argv[i], "--stages")) {
      ok = whole;
      stages = number != 0;
    } else if (!std::strcmp(argv[i], "--truth")) {
      ok = true;
      truth_path = value;
    } else if (!std::strcmp(argv[i], "--smoothness")) {
      params.smoothness = real;
    } else if (!std::strcmp(argv[i], "--reach")) {
      params.reach = real;
    } else if (!std::strcmp(argv[i], "--effort")) {
      params.effort = real;
    } else if (!std::strcmp(argv[i], "--edge-pull")) {
      params.edge_pull = real;
    } else {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      return usage();
    }
    if (!ok) {
      std::fprintf(stderr, "%s: bad value %s\n", argv[i], value);
      return usage();
    }
  }
  // The truth is read before the run, so a wrong path does not end in a
  // success without its IoU line.
  object_pnm::Pnm truth;
  if (!truth_path.empty() && !object_pnm::read_pnm(truth_path, truth)) {
    std::fprintf(stderr, "cannot read %s\n", truth_path.c_str());
    return 1;
  }
  object_pnm::Pnm img, st;
  if (!object_pnm::read_pnm(argv[1], img)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  ObjectStart start;
  if (!std::strcmp(argv[2], "frame")) {
    start.frame = true;
  } else if (object_pnm::read_pnm(argv[2], st)) {
    start.inside = object_pnm::to_mask(st);
  } else {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 1;
  }
  if (!truth_path.empty() && (truth.width != img.width || truth.height != img.height)) {
    std::fprintf(stderr, "%s is %dx%d, the image %dx%d\n", truth_path.c_str(), truth.width,
                 truth.height, img.width, img.height);
    return 1;
  }
  const ObjectImage image = object_pnm::to_image(img);
  const auto t0 = Clock::now();
  StageClock clock(t0);
  const ObjectResult r = select_object_region(image, start, nullptr, params, threads, clock);
  const auto t1 = Clock::now();
  clock.close(t1);
  const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
  if (stages) clock.print();
  if (r.status != ObjectStatus::done) {
    std::fprintf(stderr, "not done: %s\n", r.reason ? r.reason : "cancelled");
    return 1;
  }
  if (!object_pnm::write_pgm(argv[3], r.coverage)) {
    std::fprintf(stderr, "cannot write %s\n", argv[3]);
    return 1;
  }
  if (!truth_path.empty()) {
    const ByteMask t = object_pnm::to_mask(truth);
    int64_t in = 0, un = 0;
    for (size_t i = 0; i < t.values.size() && i < r.coverage.values.size(); ++i) {
      const bool a = t.values[i] >= 128, b = r.coverage.values[i] >= 128;
      in += a && b, un += a || b;
    }
    std::printf("iou %.4f ms %.1f\n", un ? static_cast<double>(in) / un : 1.0, ms);
  } else {
    std::printf("ms %.1f\n", ms);
  }
  return 0;
}

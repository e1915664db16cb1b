// vilo_object_cli IMAGE START OUT [--threads N] [--truth TRUTH]
// Runs the object engine on a netpbm image (P6 or P5) from a start mask
// (P5, >= 128 inside; the word "frame" for a frame start) and writes the
// antialiased coverage as P5. With --truth, prints the IoU with that mask.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/object_pnm.h"
#include "core/object/object_select.h"

int main(int argc, char** argv) {
  using namespace vilo::object;
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s IMAGE START|frame OUT [--threads N] [--truth TRUTH]\n",
                 argv[0]);
    return 2;
  }
  int threads = 4;
  std::string truth_path;
  ObjectParams params;
  for (int i = 4; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--threads"))
      threads = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--truth"))
      truth_path = argv[i + 1];
    else if (!std::strcmp(argv[i], "--smoothness"))
      params.smoothness = std::strtof(argv[i + 1], nullptr);
    else if (!std::strcmp(argv[i], "--reach"))
      params.reach = std::strtof(argv[i + 1], nullptr);
    else if (!std::strcmp(argv[i], "--effort"))
      params.effort = std::strtof(argv[i + 1], nullptr);
    else if (!std::strcmp(argv[i], "--edge-pull"))
      params.edge_pull = std::strtof(argv[i + 1], nullptr);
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
  const ObjectImage image = object_pnm::to_image(img);
  const auto t0 = std::chrono::steady_clock::now();
  const ObjectResult r = select_object_region(image, start, nullptr, params, threads);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  if (r.status != ObjectStatus::done) {
    std::fprintf(stderr, "not done: %s\n", r.reason ? r.reason : "cancelled");
    return 1;
  }
  if (!object_pnm::write_pgm(argv[3], r.coverage)) {
    std::fprintf(stderr, "cannot write %s\n", argv[3]);
    return 1;
  }
  object_pnm::Pnm truth;
  if (!truth_path.empty() && object_pnm::read_pnm(truth_path, truth)) {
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

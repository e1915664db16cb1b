/*
 * Stands in for a progress display in tests; titles and fractions go into separate lists, so their
 * interleaving is lost.
 */
#pragma once
#include <string>
#include <vector>

#include "core/image/progress.h"

// Records every progress call, in order.
struct RecordingProgress final : Progress {
  std::vector<std::string> titles;
  std::vector<double> fractions;
  void init(const char* title) override { titles.emplace_back(title); }
  void update(double fraction) override { fractions.push_back(fraction); }
};

#pragma once
// The hints a user paints in the preview, kept as the engine takes them:
// one Hint per drawable pixel, the same data a script passes through the
// hints channel argument (read_hints). Runs hold the vector they were given;
// painting after that works on a copy, so a run in flight never sees a
// stroke change under it.

#include <memory>
#include <vector>

#include "core/object/object_select.h"

class HintsBrush {
 public:
  // `initial` (null or width * height entries) is where painting starts,
  // e.g. the hints channel of a last-values call.
  HintsBrush(int width, int height, std::shared_ptr<const std::vector<vilo::object::Hint>> initial);

  // Paints a round brush of `radius` drawable pixels along the segment from
  // (x0, y0) to (x1, y1) (a dot when both ends are equal), replacing what
  // was there. Returns the drawable pixels it touched, for a redraw.
  struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // [x0, x1) x [y0, y1), may be empty
  };
  Box paint(double x0, double y0, double x1, double y1, double radius, vilo::object::Hint hint);
  // No hint anywhere.
  void clear();

  // What a run gets: null when nothing is marked.
  std::shared_ptr<const std::vector<vilo::object::Hint>> hints() const;
  vilo::object::Hint at(int x, int y) const;
  bool empty() const { return !hints_; }

 private:
  int width_, height_;
  std::shared_ptr<std::vector<vilo::object::Hint>> hints_;
};

#include "core/object/regions.h"

namespace vilo::object {
namespace {

// Labels the pixels equal to `value` by connected part; returns each part's
// size and whether it touches the border.
void label_parts(const std::vector<uint8_t>& mask, int32_t w, int32_t h, uint8_t value,
                 bool diagonal, std::vector<int32_t>& label, std::vector<int64_t>& size,
                 std::vector<uint8_t>& border) {
  label.assign(mask.size(), -1);
  size.clear();
  border.clear();
  std::vector<int32_t> stack;
  for (int32_t start = 0; start < w * h; ++start) {
    if (mask[start] != value || label[start] >= 0) continue;
    const int32_t id = static_cast<int32_t>(size.size());
    size.push_back(0);
    border.push_back(0);
    stack.push_back(start);
    label[start] = id;
    while (!stack.empty()) {
      const int32_t p = stack.back();
      stack.pop_back();
      ++size[id];
      const int32_t x = p % w, y = p / w;
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1) border[id] = 1;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          if ((dx == 0 && dy == 0) || (!diagonal && dx != 0 && dy != 0)) continue;
          const int32_t nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const int32_t q = ny * w + nx;
          if (mask[q] == value && label[q] < 0) label[q] = id, stack.push_back(q);
        }
    }
  }
}

}  // namespace

int64_t clean_mask(std::vector<uint8_t>& mask, int32_t w, int32_t h, int64_t min_part,
                   int64_t max_hole) {
  std::vector<int32_t> label;
  std::vector<int64_t> size;
  std::vector<uint8_t> border;
  label_parts(mask, w, h, 1, true, label, size, border);
  for (size_t i = 0; i < mask.size(); ++i)
    if (mask[i] == 1 && size[label[i]] < min_part) mask[i] = 0;
  label_parts(mask, w, h, 0, false, label, size, border);
  int64_t area = 0;
  for (size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] == 0 && !border[label[i]] && size[label[i]] < max_hole) mask[i] = 1;
    area += mask[i];
  }
  return area;
}

}  // namespace vilo::object

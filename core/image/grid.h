#pragma once
// Column-major grids with the drawable's width and height: cell (x, y) is
// column x, row y, rows growing downwards. Storage is one contiguous block,
// column after column, owned by the grid and released with it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

#if defined(__linux__)
#include <sys/mman.h>
#endif

struct Vector2 {
  double x;
  double y;
};

template <typename Cell>
class Grid {
 public:
  Grid() = default;
  // Every cell zero.
  Grid(int32_t width, int32_t height) : Grid(width, height, Uninitialized{}) {
    std::fill_n(cells_.get(), size(), Cell{});
  }
  // Cells left undefined, for callers that overwrite every cell anyway: the
  // pages are first touched by the real writes, not by a zero fill.
  static Grid uninitialized(int32_t width, int32_t height) {
    return Grid(width, height, Uninitialized{});
  }

  Grid(const Grid& other) : Grid(other.width_, other.height_, Uninitialized{}) {
    std::copy_n(other.cells_.get(), size(), cells_.get());
  }
  Grid& operator=(const Grid& other) {
    if (this != &other) *this = Grid(other);
    return *this;
  }
  Grid(Grid&& other) noexcept { swap(other); }
  Grid& operator=(Grid&& other) noexcept {
    Grid(std::move(other)).swap(*this);
    return *this;
  }
  ~Grid() = default;

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  bool empty() const { return size() == 0; }
  std::size_t size() const {
    return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  }

  Cell& cell(int32_t x, int32_t y) { return cells_[index(x, y)]; }
  const Cell& cell(int32_t x, int32_t y) const { return cells_[index(x, y)]; }

  // The only place where border clamping is written: a neighbour outside the
  // grid is replaced by the nearest cell, which may be the cell itself.
  const Cell& clamped(int32_t x, int32_t y) const {
    return cell(std::clamp(x, 0, width_ - 1), std::clamp(y, 0, height_ - 1));
  }

  // Column x as a contiguous run of `height` cells.
  Cell* column(int32_t x) { return cells_.get() + index(x, 0); }
  const Cell* column(int32_t x) const { return cells_.get() + index(x, 0); }

  Cell* data() { return cells_.get(); }
  const Cell* data() const { return cells_.get(); }

 private:
  struct Uninitialized {};
  Grid(int32_t width, int32_t height, Uninitialized)
      : width_(std::max<int32_t>(width, 0)), height_(std::max<int32_t>(height, 0)) {
    if (size() > 0) cells_.reset(allocate(size()));
  }

  // Large grids are asked for in huge pages where the system offers them:
  // a whole-image grid is touched once cell by cell, and faulting it in by
  // 4 KiB pages costs as much as computing it.
  static Cell* allocate(std::size_t count) {
    static_assert(std::is_trivially_copyable_v<Cell>, "cells are plain values");
    constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;
    const std::size_t bytes = count * sizeof(Cell);
    void* block = nullptr;
    if (bytes >= 4 * HUGE_PAGE) {
      const std::size_t rounded = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
      block = std::aligned_alloc(HUGE_PAGE, rounded);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
      if (block != nullptr) madvise(block, rounded, MADV_HUGEPAGE);
#endif
    } else {
      block = std::malloc(bytes);
    }
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<Cell*>(block);
  }

  struct Release {
    void operator()(Cell* cells) const { std::free(cells); }
  };

  void swap(Grid& other) noexcept {
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(cells_, other.cells_);
  }

  std::size_t index(int32_t x, int32_t y) const {
    return static_cast<std::size_t>(x) * static_cast<std::size_t>(height_) +
           static_cast<std::size_t>(y);
  }

  int32_t width_ = 0;
  int32_t height_ = 0;
  std::unique_ptr<Cell[], Release> cells_;
};

using IntGrid = Grid<uint32_t>;
using RealGrid = Grid<double>;
using VectorGrid = Grid<Vector2>;

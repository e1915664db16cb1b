/*
 * Converts between grids and rows of text, so that tests can state and compare grids as strings.
 */
#pragma once
// Small grids written as rows of text, top row first: {"0 0 255", "0 0 255"}.

#include <sstream>
#include <string>
#include <vector>

#include "core/image/grid.h"

template <typename Cell>
Grid<Cell> grid_from_rows(const std::vector<std::string>& rows) {
  std::vector<std::vector<Cell>> cells;
  for (const std::string& row : rows) {
    std::istringstream in(row);
    cells.emplace_back();
    // Reading ends at the end of the row or at the first text that is not a Cell.
    for (Cell v; in >> v;) cells.back().push_back(v);
  }
  const auto height = static_cast<int32_t>(cells.size());
  // The first row sets the width; each later row must hold at least as many values, and extra ones
  // are ignored.
  const auto width = static_cast<int32_t>(cells.empty() ? 0 : cells[0].size());
  Grid<Cell> grid(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) grid.cell(x, y) = cells[y][x];
  return grid;
}

template <typename Cell>
std::vector<std::string> rows_of(const Grid<Cell>& grid) {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < grid.height(); ++y) {
    std::ostringstream out;
    // Single spaces and none at the end, since the rows are compared as strings.
    for (int32_t x = 0; x < grid.width(); ++x) out << (x ? " " : "") << grid.cell(x, y);
    rows.push_back(out.str());
  }
  return rows;
}

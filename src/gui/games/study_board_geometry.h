#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/diagram/static_diagram.h"

namespace vemu {

// The pixel layout of a square study board of board_size pixels with 19 lines: the margin is
// max(20, board_size x 0.03 rounded down), the cell (board_size - 2 x margin) / 18 rounded down,
// and study point (x, y) is centred at (margin + x x cell, margin + y x cell).
struct StudyBoardGeometry {
  explicit StudyBoardGeometry(int size = 600)
      : board_size(size),
        margin(std::max(20, static_cast<int>(size * 0.03))),
        cell_size((size - 2 * std::max(20, static_cast<int>(size * 0.03))) / 18) {}

  int board_size;
  int margin;
  int cell_size;

  double pixel(int index) const { return margin + index * cell_size; }

  // The study point nearest to canvas pixel (px, py): each axis is rounded to the nearest line,
  // exact halves to the even neighbour, so a click up to half a cell beyond the outer lines still
  // counts. Absent when either axis falls outside 0..18 or the cell size is not positive.
  std::optional<StudyPoint> point_at(double px, double py) const {
    if (cell_size <= 0) {
      return std::nullopt;
    }
    const double fx = (px - margin) / static_cast<double>(cell_size);
    const double fy = (py - margin) / static_cast<double>(cell_size);
    // nearbyint rounds halves to even under the default rounding mode.
    const double x = std::nearbyint(fx);
    const double y = std::nearbyint(fy);
    if (x < 0 || x > 18 || y < 0 || y > 18) {
      return std::nullopt;
    }
    return StudyPoint{static_cast<int>(x), static_cast<int>(y)};
  }
};

}  // namespace vemu

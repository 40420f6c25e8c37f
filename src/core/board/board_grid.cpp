/*
 * Keeps a board as parallel arrays of stones, point kinds and markups that share one
 * column-by-column index. Stones sit in a layer of their own, so a position can be compared or
 * restored without touching the rest. Paths that may change stones advance a generation count, and
 * those that may write markup raise a flag; while it is down, clearing skips the markups.
 */
#include "core/board/board_grid.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vemu {

std::string_view point_type_text(PointType type) {
  switch (type) {
    case PointType::HandicapPoint:
      return "Handicap_Point";
    case PointType::Stone:
      return "Stone";
    // Leaves the switch for the final return, which also covers a value outside the enumerators.
    case PointType::Empty:
      break;
  }
  return "Empty";
}

PointType point_type_from_text(std::string_view text) {
  if (text == "Empty") return PointType::Empty;
  if (text == "Handicap_Point") return PointType::HandicapPoint;
  if (text == "Stone") return PointType::Stone;
  throw std::invalid_argument("unknown point type: " + std::string(text));
}

CellRef& CellRef::operator=(const Cell& cell) {
  type = cell.type;
  stone = cell.stone;
  markup = cell.markup;
  return *this;
}

CellRef& CellRef::operator=(const CellRef& other) {
  // Both references naming the same cell means nothing to copy; otherwise the fields travel
  // through a temporary Cell.
  if (&other.stone != &stone) *this = static_cast<Cell>(other);
  return *this;
}

CellRef::operator Cell() const { return Cell{type, stone, markup}; }

BoardGrid::BoardGrid(int num_x, int num_y) {
  if (num_x < 1 || num_y < 1) {
    throw std::invalid_argument("board size must be at least 1x1");
  }
  stones_.num_x = num_x;
  stones_.num_y = num_y;
  // The border ring adds two to each dimension: 19 x 19 points need 21 * 21 = 441 cells.
  const auto cells = static_cast<std::size_t>(num_x + 2) * static_cast<std::size_t>(num_y + 2);
  stones_.stones.assign(cells, Stone::none());
  types_.assign(cells, PointType::Empty);
  markups_.assign(cells, std::nullopt);
}

BoardGrid& BoardGrid::operator=(const BoardGrid& other) {
  if (this != &other) {
    // Counts 5 and 9 give 10, so a count remembered from either grid cannot match the new
    // contents.
    const std::uint64_t next = std::max(generation_, other.generation_) + 1;
    stones_ = other.stones_;
    types_ = other.types_;
    markups_ = other.markups_;
    markups_written_ = true;
    generation_ = next;
  }
  return *this;
}

BoardGrid& BoardGrid::operator=(BoardGrid&& other) noexcept {
  if (this != &other) {
    const std::uint64_t next = std::max(generation_, other.generation_) + 1;
    stones_ = std::move(other.stones_);
    types_ = std::move(other.types_);
    markups_ = std::move(other.markups_);
    markups_written_ = true;
    generation_ = next;
  }
  return *this;
}

std::size_t BoardGrid::checked_index(int x, int y) const {
  if (!contains(x, y)) {
    throw std::out_of_range("board cell (" + std::to_string(x) + ", " + std::to_string(y) +
                            ") outside the grid");
  }
  return index(x, y);
}

Cell BoardGrid::cell(int x, int y) const {
  const std::size_t i = checked_index(x, y);
  return Cell{types_[i], stones_.stones[i], markups_[i]};
}

void BoardGrid::set_cell(int x, int y, const Cell& cell) {
  // Checked before anything is written, so a throw leaves the count and the flag alone too.
  const std::size_t i = checked_index(x, y);
  ++generation_;
  types_[i] = cell.type;
  stones_.stones[i] = cell.stone;
  markups_[i] = cell.markup;
  markups_written_ = true;
}

// Even a plain read through `grid[x][y]` advances the count, since the returned references allow
// writing; `at` and `cell` do not.
CellRef BoardGrid::Column::operator[](int y) const {
  const std::size_t i = grid_.checked_index(x_, y);
  ++grid_.generation_;
  grid_.markups_written_ = true;
  return CellRef{grid_.types_[i], grid_.stones_.stones[i], grid_.markups_[i]};
}

bool BoardGrid::same_stones_as(const StoneLayer& other) const {
  if (other.num_x != num_x() || other.num_y != num_y()) return false;
  const auto rows = static_cast<std::size_t>(num_y());
  for (int x = 1; x <= num_x(); ++x) {
    // Each column is compared without its ring cells: on 19 x 19, column 1 covers elements 22 to
    // 40 and column 2 starts at 43. Comparing bytes requires equal stones to have equal bytes.
    const std::size_t start = index(x, 1);
    if (std::memcmp(stones_.stones.data() + start, other.stones.data() + start,
                    rows * sizeof(Stone)) != 0) {
      return false;
    }
  }
  return true;
}

void BoardGrid::clear_playing_points() {
  ++generation_;
  const auto rows = static_cast<std::size_t>(num_y());
  for (int x = 1; x <= num_x(); ++x) {
    const std::size_t first = index(x, 1);
    std::fill_n(stones_.stones.begin() + static_cast<std::ptrdiff_t>(first), rows, Stone::none());
    if (!markups_written_) continue;
    for (std::size_t i = first; i < first + rows; ++i) {
      if (markups_[i]) markups_[i].reset();
    }
  }
}

void BoardGrid::assign_stones(const StoneLayer& layer) {
  // The vector's length is checked as well, because a StoneLayer's fields can be set independently
  // of each other.
  if (layer.num_x != num_x() || layer.num_y != num_y() ||
      layer.stones.size() != stones_.stones.size()) {
    throw std::invalid_argument("stone layer size differs from the grid");
  }
  ++generation_;
  std::copy(layer.stones.begin(), layer.stones.end(), stones_.stones.begin());
}

}  // namespace vemu

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/board/stone.h"

namespace vemu {

// The "Type" field of a board cell.
enum class PointType : unsigned char {
  Empty,          // "Empty": an ordinary point
  HandicapPoint,  // "Handicap_Point": a star point
  Stone,          // "Stone": written by callers that write whole cells directly
};

// The text of a point kind: "Empty", "Handicap_Point" or "Stone".
std::string_view point_type_text(PointType type);
// The kind of a text above; throws std::invalid_argument for any other text.
PointType point_type_from_text(std::string_view text);

// One cell of a board grid as a value: its kind, its stone and its markup. The markup is absent
// or one of "Triangle", "Square", "Circle", "Cross", or "Label:" followed by the label text.
struct Cell {
  PointType type = PointType::Empty;
  Stone stone;
  std::optional<std::string> markup;

  bool operator==(const Cell&) const = default;
};

// The stones of a grid alone, with the grid's size: the part of a position the rules compare.
// Stones are stored column after column, border ring included, exactly as in BoardGrid.
struct StoneLayer {
  int num_x = 0;
  int num_y = 0;
  std::vector<Stone> stones;

  bool operator==(const StoneLayer&) const = default;
};

class BoardGrid;

// A reference to one cell of a BoardGrid, returned by `grid[x][y]`. Its members are references
// into the grid, so `grid[x][y].stone = Stone::black()` writes the grid. It is valid as long as
// the grid is neither resized nor destroyed.
struct CellRef {
  PointType& type;
  Stone& stone;
  std::optional<std::string>& markup;

  // Writes every field of `cell` into the referenced cell.
  CellRef& operator=(const Cell& cell);
  // Copies the fields of another cell (not the references).
  CellRef& operator=(const CellRef& other);
  // The cell as a value.
  operator Cell() const;  // NOLINT(google-explicit-constructor): a cell reference reads as a cell
};

// The grid of cell records of a board of num_x columns and num_y rows. It is indexed first by x,
// then by y, both from 0 to num_x + 1 and num_y + 1: the playing points 1..num_x × 1..num_y are
// surrounded by a one-cell border ring. A fresh grid has only "Empty" cells with no stone and
// no markup (star points are added by GoBoard).
//
// Copying a grid copies every cell (a deep copy). Accessors throw std::out_of_range outside
// 0..num_x + 1 × 0..num_y + 1.
//
// The grid counts the occasions on which its stones may have been written (stone_generation):
// every non-const access to stones and every assignment of a whole grid moves the count on. A
// reference handed out by a non-const accessor is meant for immediate use; a write through one
// kept past a later count is not seen by whoever compares counts (the board's ko tracking).
class BoardGrid {
 public:
  // A grid of num_x × num_y playing points; throws std::invalid_argument when either is below 1.
  explicit BoardGrid(int num_x = 19, int num_y = 19);

  BoardGrid(const BoardGrid&) = default;
  BoardGrid(BoardGrid&&) noexcept = default;
  // Assignment takes every cell of `other`; the stone generation moves past both grids' counts,
  // so it never returns to a value this grid had before.
  BoardGrid& operator=(const BoardGrid& other);
  BoardGrid& operator=(BoardGrid&& other) noexcept;
  ~BoardGrid() = default;

  int num_x() const { return stones_.num_x; }
  int num_y() const { return stones_.num_y; }

  // True for a cell of the grid, border ring included.
  bool contains(int x, int y) const {
    return x >= 0 && y >= 0 && x <= num_x() + 1 && y <= num_y() + 1;
  }
  // True for a playing point (1..num_x × 1..num_y).
  bool on_board(int x, int y) const { return x >= 1 && y >= 1 && x <= num_x() && y <= num_y(); }

  Stone& stone(int x, int y) {
    const std::size_t i = checked_index(x, y);
    ++generation_;
    return stones_.stones[i];
  }
  const Stone& stone(int x, int y) const { return stones_.stones[checked_index(x, y)]; }
  PointType& type(int x, int y) { return types_[checked_index(x, y)]; }
  PointType type(int x, int y) const { return types_[checked_index(x, y)]; }
  std::optional<std::string>& markup(int x, int y) {
    const std::size_t i = checked_index(x, y);
    markups_written_ = true;
    return markups_[i];
  }
  const std::optional<std::string>& markup(int x, int y) const {
    return markups_[checked_index(x, y)];
  }

  // The cell (x, y) as a value, and writing a whole cell.
  Cell cell(int x, int y) const;
  void set_cell(int x, int y, const Cell& cell);

  // `grid[x][y]`: the column proxy of x, then the reference to cell (x, y).
  class Column {
   public:
    CellRef operator[](int y) const;

   private:
    friend class BoardGrid;
    Column(BoardGrid& grid, int x) : grid_(grid), x_(x) {}
    BoardGrid& grid_;
    int x_;
  };
  Column operator[](int x) { return Column(*this, x); }
  Cell at(int x, int y) const { return cell(x, y); }

  // The stones of the whole grid, border ring included.
  const StoneLayer& stone_layer() const { return stones_; }

  // True when both grids have the same size and hold the same stone on every playing point.
  bool same_stones_as(const StoneLayer& other) const;

  // Equal size and equal cells; the stone generation is not part of the value.
  bool operator==(const BoardGrid& other) const {
    return stones_ == other.stones_ && types_ == other.types_ && markups_ == other.markups_;
  }

  // See the class comment; starts at 0 for a new grid.
  std::uint64_t stone_generation() const { return generation_; }

  // Raw access for the rule engine: cell (x, y) is element x * (num_y + 2) + y of the arrays.
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(x) * static_cast<std::size_t>(num_y() + 2) +
           static_cast<std::size_t>(y);
  }
  Stone* stone_data() {
    ++generation_;
    return stones_.stones.data();
  }
  const Stone* stone_data() const { return stones_.stones.data(); }
  // Clears stone and markup of every playing point; kinds and the border ring stay.
  void clear_playing_points();
  // Replaces every stone of the grid by those of `layer`, which must have the grid's size.
  void assign_stones(const StoneLayer& layer);
  // Copies every stone of the grid into `layer`, reusing its storage.
  void copy_stones_to(StoneLayer& layer) const { layer = stones_; }

 private:
  std::size_t checked_index(int x, int y) const;

  StoneLayer stones_;
  std::vector<PointType> types_;
  std::vector<std::optional<std::string>> markups_;
  // False while no markup can have been written (no non-const access to one, no assignment
  // from another grid): clearing the board then need not visit the markups.
  bool markups_written_ = false;
  std::uint64_t generation_ = 0;
};

}  // namespace vemu

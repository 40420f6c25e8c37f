#pragma once

// Whole-board position keys for search: a 64-bit Zobrist value of the stones, folded over the
// eight symmetries of the board (the smallest of the eight images' values), with the side to
// move mixed in. The random table is the joseki hasher's (ZobristHasher, seed 42), so both agree
// on the value of a single stone; the fold differs from the joseki hash text (which compares
// whole images cell by cell) because a search key must follow a game move by move at the cost
// of a few XORs.
//
// Positions that are images of each other under any symmetry, with the same side to move, have
// the same key, whatever the order of the moves that reached them.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/search/search_types.h"

namespace vemu::search {

// The tables a PositionBoard works with (built once).
struct PositionTables;

// A 19x19 board that plays moves with captures and keeps, for each symmetry, the Zobrist value
// of its image, so that the key of the current position costs eight comparisons. Stones are set
// on any point (an occupied point is overwritten) and remove the opponent groups left without a
// liberty; a group left without liberty by its own move stays, as in the joseki hasher. Points
// are indexed x * 19 + y.
class PositionBoard {
 public:
  static constexpr std::uint8_t kEmpty = 0;
  static constexpr std::uint8_t kBlack = 1;
  static constexpr std::uint8_t kWhite = 2;
  // The colour of the cell beyond the board's edge (cells_[kPoints]).
  static constexpr std::uint8_t kBorder = 3;

  // With `keep_keys` false the board only plays (key() is then meaningless): pattern search
  // replays whole games and needs no keys.
  explicit PositionBoard(bool keep_keys = true);

  // Stops (false) or resumes (true) keeping the keys. Resuming is only right on an empty board,
  // right before or after clear(): the keys are not brought up to date.
  void set_keep_keys(bool keep) { keep_keys_ = keep; }

  // Empties the board; Black is to move.
  void clear();
  // Plays a move (a pass only changes the side to move). Returns the number of stones captured;
  // their points are in captured() until the next call. Throws std::invalid_argument for a
  // point off the board or a colour other than 'B' or 'W'.
  int play(const SearchMove& move);
  // The same for a point index (kPoints or more: a pass) and kBlack or kWhite, unchecked.
  int play_at(int point, std::uint8_t color);
  // Puts a setup stone (no capture, the side to move stays).
  void place(int point, std::uint8_t color);
  // Sets the side to move (kBlack or kWhite).
  void set_to_move(std::uint8_t color) { to_move_ = color; }

  std::uint8_t at(int point) const { return cells_[static_cast<std::size_t>(point)]; }
  std::uint8_t at(int x, int y) const { return at(x * kBoardSize + y); }
  std::uint8_t to_move() const { return to_move_; }
  const std::vector<int>& captured() const { return captured_; }
  int stone_count() const { return stones_; }

  // The key of the position and the symmetry whose image gives it (the first on a tie).
  std::uint64_t key() const { return key_and_symmetry().first; }
  int canonical_symmetry() const { return key_and_symmetry().second; }
  std::pair<std::uint64_t, int> key_and_symmetry() const;
  // The key of the position with the colours of all stones swapped and the other side to move.
  std::uint64_t swapped_key() const { return swapped().key(); }
  // The board with the colours of all stones swapped and the other side to move.
  PositionBoard swapped() const;

 private:
  void set_cell(int point, std::uint8_t color);

  const PositionTables* tables_;
  // The points, then one border cell that every side off the board leads to.
  std::array<std::uint8_t, kPoints + 1> cells_{};
  std::array<std::uint64_t, kSymmetryCount> values_{};
  std::uint8_t to_move_ = kBlack;
  bool keep_keys_ = true;
  int stones_ = 0;
  std::vector<int> captured_;
  // Scratch space of the capture search.
  std::vector<int> stack_;
  std::vector<int> group_;
  std::array<std::uint32_t, kPoints + 1> seen_{};
  std::uint32_t generation_ = 0;
};

// The key of the position reached by playing `moves_from_empty` on an empty board (see
// PositionBoard::play; the side to move is the colour that did not play the last move, Black
// for an empty list).
std::uint64_t position_key(const std::vector<SearchMove>& moves_from_empty);
// The same with the colours swapped (and so the other side to move).
std::uint64_t swapped_position_key(const std::vector<SearchMove>& moves_from_empty);

// The point index (x * 19 + y) of an on-board point, where the stone at `point` lies on the
// image of the board under `symmetry`, and the inverse.
int map_point_index(int symmetry, int point);
int unmap_point_index(int symmetry, int point);

}  // namespace vemu::search

#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/joseki/zobrist_hasher.h"

namespace vemu {

// The board of one line of play that grows and shrinks at its end, as a reader walking a tree of
// variations needs it: play() adds a move, undo_to() takes moves back. Alongside the board it
// keeps the board's eight symmetric images and their Zobrist values, so the canonical hash of the
// position costs a few comparisons instead of a replay of the whole line. Memory grows with the
// moves of the line, a few bytes each.
class JosekiLineBoard {
 public:
  using Grid = ZobristHasher::Grid;

  JosekiLineBoard();

  // Plays a stone of the color (ZobristHasher::BLACK or WHITE) on the 1-based point, or nothing
  // for the tenuki (0, 0), exactly as ZobristHasher::board_after does: the stone is set whatever
  // lay on its point and removes the opponent groups it leaves without liberty. A point off the
  // board throws std::invalid_argument and changes nothing.
  void play(int x, int y, int color);

  // Starts again from the board given, with no move to take back.
  void reset(const Grid& board);

  // Moves played and not taken back.
  std::size_t moves() const { return move_starts_.size(); }
  // Takes moves back until `count` remain; nothing happens when no more than that were played.
  void undo_to(std::size_t count);

  // symmetric_image(board, symmetry) of the current board.
  const Grid& image(int symmetry) const { return images_[symmetry]; }
  // The symmetry whose image is ZobristHasher::canonical_image of the board (the first one on a
  // tie).
  int canonical_symmetry() const;
  // The hash text compute_position_hash gives for a line that reaches this board with that side
  // to move.
  std::string hash(int to_move) const;

 private:
  struct Change {
    std::uint16_t point;  // x * 19 + y, 0-based
    std::uint8_t previous;
  };
  // Sets a cell (x * 19 + y) on the board and its images and records the change for undo.
  void set(int point, std::uint8_t value);
  // Writes the cell on the board and its images without recording it.
  void assign(int point, std::uint8_t previous, std::uint8_t value);

  std::array<Grid, ZobristHasher::SYMMETRY_COUNT> images_{};
  std::array<std::uint64_t, ZobristHasher::SYMMETRY_COUNT> values_{};
  // Where each point lies on each image, as x * 19 + y.
  std::array<std::array<std::uint16_t, 361>, ZobristHasher::SYMMETRY_COUNT> mapped_{};
  std::vector<Change> changes_;
  // For each move, the number of changes before it.
  std::vector<std::uint32_t> move_starts_;
};

}  // namespace vemu

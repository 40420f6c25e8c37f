#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vemu {

// Zobrist hashing of 19x19 joseki positions, folded over the eight symmetries of the board so that
// every rotation and reflection of a position has the same hash. The hash is written as 16
// lower-case hexadecimal digits; joseki databases store that text, so the random table, the choice
// of the canonical image and the text form never change.
class ZobristHasher {
 public:
  static constexpr int BOARD_SIZE = 19;
  static constexpr int EMPTY = 0;
  static constexpr int BLACK = 1;
  static constexpr int WHITE = 2;

  // A board indexed [x][y], both 0..18; each cell is EMPTY, BLACK or WHITE.
  using Grid = std::array<std::array<std::uint8_t, BOARD_SIZE>, BOARD_SIZE>;
  // For every point the triple (0, black value, white value).
  using Table = std::array<std::array<std::array<std::uint64_t, 3>, BOARD_SIZE>, BOARD_SIZE>;

  // One entry of a move list: x and y 1-based (1..19), or (0, 0) for tenuki; color BLACK or WHITE.
  struct Move {
    int x = 0;
    int y = 0;
    int color = BLACK;
  };

  // Fills the table from MT19937 seeded by the reference array seeding with the key [seed]:
  // for x 0..18, y 0..18 the black then the white value, then the black-to-move value. Each value
  // is two outputs, the first one the low word.
  explicit ZobristHasher(std::uint32_t seed = 42);

  // Hash text of the board with the given side to move. With canonical set the board is first
  // replaced by its canonical image (see canonical_image).
  std::string hash_position(const Grid& board, int to_move = BLACK, bool canonical = true) const;

  // Hash text of the position reached by playing the moves on an empty board. Each stone is set
  // whatever lay on its point and removes the opponent groups it leaves without liberty; tenuki
  // places nothing. White is to move after an odd number of entries, Black after an even one.
  // Throws std::invalid_argument for coordinates outside 1..19 (other than tenuki) or an unknown
  // color.
  std::string compute_hash_from_moves(const std::vector<Move>& moves, bool canonical = true) const;

  const Table& zobrist_table() const { return table_; }
  std::uint64_t black_to_move_hash() const { return black_to_move_; }

  // The smallest of the eight symmetric images of the board (identity, rotations by 90, 180 and
  // 270, flips horizontal, vertical, diagonal and anti-diagonal), compared cell by cell in x-major
  // order with EMPTY < BLACK < WHITE; on a tie the earlier image in that list wins.
  static Grid canonical_image(const Grid& board);

  // Number of symmetries of the board, and the image of the board under one of them (0..7 in the
  // order listed at canonical_image): r[x][y] = b[f(x, y)] for that symmetry's index map f.
  static constexpr int SYMMETRY_COUNT = 8;
  static Grid symmetric_image(const Grid& board, int symmetry);

  // Where a stone on the 1-based point (x, y) lies on symmetric_image(board, symmetry); the
  // tenuki (0, 0) stays (0, 0).
  static std::pair<int, int> map_point(int symmetry, int x, int y);

  // The board reached by playing the moves on an empty board, as compute_hash_from_moves plays
  // them (captures, tenuki); throws like it.
  static Grid board_after(const std::vector<Move>& moves);

  // The stones a stone just set on the 0-based point (x, y) of `board` captures: the points of
  // the opponent groups beside it left without liberty, each once.
  static std::vector<std::pair<int, int>> captured_by(const Grid& board, int x, int y);

  // The 16-digit lower-case hexadecimal form of a hash value.
  static std::string hash_text(std::uint64_t value);

 private:
  Table table_{};
  std::uint64_t black_to_move_ = 0;
};

// The process-wide hasher with seed 42, created on the first call and kept for the process life.
const ZobristHasher& get_hasher();

// Canonical hash text of a move list on the shared hasher; the hash that joseki trees store.
std::string compute_position_hash(const std::vector<ZobristHasher::Move>& moves);

}  // namespace vemu

#pragma once

// Games in the compact form that search replays, and the positions of a game that the position
// index keeps.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/search/search_types.h"

namespace vemu::search {

// One move or setup stone in 16 bits: bits 0-8 the point index x * 19 + y (361 for a pass),
// bit 9 the colour (0 Black, 1 White), bit 10 set for a setup stone (placed before the first
// move, no capture, not counted as a move).
using PackedMove = std::uint16_t;
constexpr std::uint16_t kPassPoint = 361;
constexpr std::uint16_t kWhiteBit = 1u << 9;
constexpr std::uint16_t kSetupBit = 1u << 10;

PackedMove pack_move(const SearchMove& move, bool setup = false);
SearchMove unpack_move(PackedMove packed);
inline int packed_point(PackedMove packed) { return packed & 0x1ff; }
inline bool is_setup(PackedMove packed) { return (packed & kSetupBit) != 0; }

// The setup stones of the root node (AB and AW, compressed rectangles "aa:cc" expanded) followed
// by the moves of `main_line` (";B[pd];W[dd]..." as the games store keeps it). Absent when the
// game is not on a 19x19 board (`board_size`) or holds a point that is not on that board.
std::optional<std::vector<PackedMove>> pack_game(std::string_view sgf, std::string_view main_line,
                                                 int board_size);
// The same into `out` (its memory reused); false where the above gives nothing.
bool pack_game(std::string_view sgf, std::string_view main_line, int board_size,
               std::vector<PackedMove>& out);

// Moves whose positions the index keeps: the positions after 0, 1, ..., kIndexedMoves moves.
constexpr int kIndexedMoves = 80;

// One position of a game: its key (see position_key.h), the number of moves played, the
// symmetry that maps the game onto the canonical image of the position, and the move that
// followed it in the game's own orientation (absent at the end of the game).
struct GamePosition {
  std::uint64_t key = 0;
  int move_number = 0;
  int symmetry = 0;
  std::optional<PackedMove> next;
};

// A set of points (bit x * 19 + y).
using PointSet = std::array<std::uint64_t, 6>;
inline void add_point(PointSet& set, int point) {
  set[static_cast<std::size_t>(point) / 64] |= std::uint64_t{1} << (point % 64);
}
// Whether every point of `part` is in `whole`.
inline bool contains(const PointSet& whole, const PointSet& part) {
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if ((part[i] & ~whole[i]) != 0) return false;
  }
  return true;
}

// Whether `point` is in `set`.
inline bool has_point(const PointSet& set, int point) {
  return (set[static_cast<std::size_t>(point) / 64] >> (point % 64) & 1) != 0;
}
inline bool intersects(const PointSet& a, const PointSet& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if ((a[i] & b[i]) != 0) return true;
  }
  return false;
}

// What the index keeps of one game: the positions of its first kIndexedMoves moves (captures
// applied), the points each colour ever occupies in the whole game (the pre-filter of pattern
// search) and the unstable points: those whose stone is ever removed by a capture or replaced
// by another stone (a move or setup stone on an occupied point). A point outside the unstable
// set keeps the first stone put on it to the end of the game, so pattern search can follow a
// region free of unstable points from the move list alone, without replaying the game.
struct GamePositions {
  std::vector<GamePosition> positions;
  PointSet black_points{};
  PointSet white_points{};
  PointSet unstable_points{};
};

// Replays the whole game once (keys only for the indexed moves). The side to move before the
// first move is the colour of the first move (Black for a game without moves); after a move,
// the other colour.
GamePositions index_positions(const std::vector<PackedMove>& moves);
// The same into `out` (its memory reused).
void index_positions(const std::vector<PackedMove>& moves, GamePositions& out);

// The compact form of a packed game that the position index stores: a stream of 9-bit codes
// (little-endian bit order, the last byte padded with zero bits). Codes 0..360 are a move on
// that point and 361 a pass, each by the colour expected next (Black at the start, the other
// colour after every move); 362 flips the expected colour for the next move; 363 and 364 put a
// black or white setup stone on the point of the code that follows; after 365 the remaining
// codes are the unstable points of the game. The order of moves and setup stones is kept.
std::vector<unsigned char> encode_game(const std::vector<PackedMove>& moves,
                                       const PointSet& unstable_points);
// Reads the compact form back into `moves` (its memory reused) and `unstable_points`; false
// for a stream that encode_game cannot have written.
bool decode_game(const unsigned char* data, std::size_t bytes, std::vector<PackedMove>& moves,
                 PointSet& unstable_points);

}  // namespace vemu::search

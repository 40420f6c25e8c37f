#pragma once

// Pattern search: a rectangular region of black, white, empty and "any" points, matched under
// the eight symmetries of the board (and optionally with the colours swapped) against every
// position of a game, move by move.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/search/game_moves.h"
#include "core/search/search_types.h"

namespace vemu::search {

// A region of the board with a requirement on each point. `cells` is row-major (height rows of
// width cells); each cell is 'X' (a black stone), 'O' (a white stone), '.' (empty) or '?' (any).
// The region sits on the query board with its top-left point at the zero-based (x, y); with
// `anywhere` it may sit at any offset (and in any orientation), otherwise only at the images of
// that placement under the eight symmetries of the board.
struct Pattern {
  int width = 0;
  int height = 0;
  int x = 0;
  int y = 0;
  bool anywhere = false;
  std::vector<char> cells;

  char at(int column, int row) const {
    return cells[static_cast<std::size_t>(row * width + column)];
  }
};

// A pattern text that cannot be read; the message names the line and the fault.
class PatternError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Reads the text form of a pattern:
//
//   # a 4-4 stone and a knight's approach in the upper right corner
//   at m a
//   ? ? ? . . . .
//   ...
//
// Lines starting with '#' and blank lines are skipped. "at PT" (an SGF point such as "ma") or
// "at X Y" (zero-based numbers) places the grid's top-left point on the board (default "aa");
// "anywhere" lets the region sit at any offset. Every other line is a row of the grid: the signs
// X (black), O (white), . (empty) and ? (any), spaces between them ignored. Throws PatternError
// for a ragged grid, an unknown sign, an empty grid or a region that does not fit on the board
// at its placement.
Pattern parse_pattern(std::string_view text);

// The text form of a pattern, as parse_pattern reads it.
std::string format_pattern(const Pattern& pattern);

// Matches one pattern against games. Built once per search; match() may run on several threads
// at once.
//
// A placement (an image of the pattern at one offset, with or without swapped colours) is
// followed in two steps: the stones it needs are counted on every change of their points, and
// only the placements that match are kept in a list, which a stone on one of their empty points
// leaves. A placement whose stones all stand but whose empty points are not all empty is looked
// at again only when a capture empties one of those points. So a move costs a look at the
// placements that need a stone on its point, not at every placement that mentions the point.
class PatternMatcher {
 public:
  PatternMatcher(const Pattern& pattern, bool swap_colours);

  // A cheap test on the points each colour ever occupies in a game: false when no placement of
  // the pattern can match in that game.
  bool may_match(const PointSet& black_points, const PointSet& white_points) const;

  // Replays the game (setup stones and moves) and appends a hit for every move after which the
  // pattern appears (it matches in some placement and matched in none before that move; the
  // position after the setup is move 0). The next move is mapped back into the orientation of
  // the pattern's own placement, absent when the game ends or it falls off the board.
  //
  // With the game's unstable points (see GamePositions), a game whose possible placements avoid
  // them is followed on the move list alone, without replaying captures; the hits are the same.
  void match(std::int64_t game_id, Winner winner, const std::vector<PackedMove>& moves,
             const PointSet& black_points, const PointSet& white_points, std::vector<RawHit>& out,
             const PointSet* unstable_points = nullptr) const;

  std::size_t placement_count() const { return placements_.size(); }

 private:
  struct Placement {
    int symmetry = 0;
    int dx = 0;
    int dy = 0;
    bool swapped = false;
    int stones = 0;  // cells that need a stone
    PointSet black{};
    PointSet white{};
    PointSet empty{};
    // Its empty cells: empty_cells_[empty_begin, empty_end).
    std::uint32_t empty_begin = 0;
    std::uint32_t empty_end = 0;
  };
  struct Requirement {
    std::uint32_t placement;
    std::uint8_t color;  // PositionBoard colour the point must hold
  };
  class Run;

  // The query point of a board point under a placement, or -1 when it falls off the board.
  int to_query(const Placement& placement, int point) const;

  std::vector<Placement> placements_;
  std::vector<std::uint16_t> empty_cells_;
  // For each point, the placements that need a stone of colour c (1 Black, 2 White) on point p:
  // stone_list_[stone_begin_[3 * p + c], stone_begin_[3 * p + c + 1]); and, as a bit set of
  // placement numbers (words_ words from p * words_ on), those that need it empty.
  std::vector<std::uint32_t> stone_begin_;
  std::vector<std::uint32_t> stone_list_;
  std::size_t words_ = 0;
  std::vector<std::uint64_t> empty_at_;
  // The placements that need no stone at all (they stand from the start).
  std::vector<std::uint32_t> stoneless_;
  // Patterns with at most this many placements try the move-list path of match().
  static constexpr std::size_t kMoveListPlacements = 64;
};

}  // namespace vemu::search

#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemu {
class GoBoard;
}

namespace vemu::fuseki {

// The board the fuseki mode works on: 19 lines.
inline constexpr int kBoardSize = 19;

// A move of an opening: colour 'B' or 'W' and a zero-based study point (x the column from the
// left, y the row from the top), both 0..18. Passes are not moves of an opening.
struct Move {
  char color = 'B';
  int x = 0;
  int y = 0;

  friend bool operator==(const Move&, const Move&) = default;
  friend auto operator<=>(const Move&, const Move&) = default;
};

using Line = std::vector<Move>;

// The image of (x, y) under symmetry `s` (0..7): bit 2 transposes, then bit 0 mirrors the
// columns and bit 1 the rows. 0 is the identity; every symmetry is its own inverse except the
// transposed rotations, whose inverse inverse_symmetry gives.
Move transform(const Move& move, int s);
int inverse_symmetry(int s);
Line transform(const Line& line, int s);

// "pd" for (15, 3); empty for a point off the board.
std::string sgf_point(int x, int y);
// The moves of a compact main line (";B[pd];W[dd]...", or without the semicolons): passes, moves
// off a 19-line board and unreadable nodes end the line. At most `limit` moves.
Line parse_main_line(std::string_view main_line, std::size_t limit = 1000);
// "B[pd];W[dd]" — the inverse of parse_main_line.
std::string format_line(const Line& line);

// Clears `board` (a 19-line GoBoard) and plays `line` on it under the rules, captures applied.
// Returns the number of moves accepted; a rejected move (occupied point, suicide, ko) stops there.
std::size_t replay(const Line& line, GoBoard& board);

// "Q16" style label of a point as the board's coordinates show it (columns A..T without I, rows
// counted from the bottom).
std::string display_point(int x, int y);

}  // namespace vemu::fuseki

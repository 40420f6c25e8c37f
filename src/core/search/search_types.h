#pragma once

// The value types of position and pattern search, shared by the search core, the position index
// of the games store, the command line and the windows.
//
// Points are zero-based SGF coordinates: x is the column from the left ("a" = 0), y the row from
// the top, both 0..18 on the 19x19 board that search knows. A pass is (-1, -1).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vemu::search {

constexpr int kBoardSize = 19;
constexpr int kPoints = kBoardSize * kBoardSize;

// One move: colour 'B' or 'W' and a zero-based point, or the pass (-1, -1).
struct SearchMove {
  char color = 'B';
  int x = -1;
  int y = -1;

  bool is_pass() const { return x < 0 || y < 0; }
  friend bool operator==(const SearchMove&, const SearchMove&) = default;
};

// The eight symmetries of the board, numbered as ZobristHasher numbers them: 0 identity, 1..3
// rotations by 90, 180 and 270 degrees, 4 and 5 the horizontal and vertical flips, 6 the
// transpose and 7 the anti-transpose.
constexpr int kSymmetryCount = 8;

// Where the zero-based point (x, y) lies on the image of the board under `symmetry` (a pass
// stays a pass).
SearchMove map_move(int symmetry, const SearchMove& move);
// The symmetry that undoes `symmetry`: map_move(inverse_symmetry(s), map_move(s, m)) == m.
int inverse_symmetry(int symmetry);

// The SGF point of a move ("pd"); the empty text for a pass.
std::string to_sgf_point(const SearchMove& move);
// The zero-based point of a two-letter SGF point on the 19x19 board; "" and "tt" give the pass.
// Absent for anything else (wrong length, a letter past "s").
std::optional<SearchMove> parse_sgf_point(const std::string& text, char color);

// Options of a search.
struct SearchOptions {
  // Also find the position (or pattern) with the colours of every stone swapped and the other
  // side to move; such hits report their next move and winner in the query's colours.
  bool swap_colours = false;
  // At most this many hits are listed (0: all); games and continuations always count every hit.
  std::size_t limit = 0;
};

// One place where a game matches: the game, the number of moves played when it matched (0 for
// the position before the first move) and the move that followed, mapped into the orientation
// (and, for a colour-swapped hit, the colours) of the query. Absent when the game ends there or
// its next move maps off the board (a pattern matched away from its own placement).
struct SearchHit {
  std::int64_t game_id = 0;
  int move_number = 0;
  std::optional<SearchMove> next_move;
  // The hit matched the query with its colours swapped.
  bool swapped = false;
};

// One next move of the hits: lettered 'A', 'B', ... by falling count ('a'.. after 'Z', then
// '*'), with the number of hits that played it and how many of those games Black and White won
// (from RE, counted in the query's colours).
struct Continuation {
  char letter = 'A';
  SearchMove move;
  int count = 0;
  int black_wins = 0;
  int white_wins = 0;
};

// The answer of a search: the number of distinct games that match, the hits (game order, then
// move order; cut at SearchOptions::limit) and the continuations of all hits.
struct SearchResult {
  std::size_t games = 0;
  std::vector<SearchHit> hits;
  std::vector<Continuation> continuations;
  // The number of hits before the limit cut the list.
  std::size_t total_hits = 0;
};

// Who won a game: 0 unknown or drawn, 1 Black, 2 White.
enum Winner : std::uint8_t { kNoWinner = 0, kBlackWon = 1, kWhiteWon = 2 };
// The winner an SGF result text gives: "B+..." Black, "W+..." White, anything else none.
Winner winner_from_result(const std::string& result);

// A hit while it is summed up: its winner in the query's colours.
struct RawHit {
  SearchHit hit;
  Winner winner = kNoWinner;
};

// Builds the result from every hit found: sorts the hits, counts the distinct games, letters the
// continuations (ties by point order, passes last) and cuts the hit list at options.limit.
SearchResult summarise(std::vector<RawHit> hits, const SearchOptions& options);

}  // namespace vemu::search

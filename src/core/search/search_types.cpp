/*
 * Maps moves between board symmetries and SGF text, reads winners from result text, and turns raw
 * hits into a search result. Points become the index x * 19 + y both when a symmetry is applied
 * and when continuations are counted. The summary depends on its order: sort the hits, count games
 * and next moves in one pass, letter the continuations, and only then cut the hit list.
 */
#include "core/search/search_types.h"

#include <algorithm>
#include <tuple>

#include "core/search/position_key.h"

namespace vemu::search {

SearchMove map_move(int symmetry, const SearchMove& move) {
  if (move.is_pass()) return SearchMove{move.color, -1, -1};
  // Point (15, 3) becomes 15 * 19 + 3 = 288; dividing the mapped index by 19 gives back a column,
  // and the remainder a row.
  const int m = map_point_index(symmetry, move.x * kBoardSize + move.y);
  return SearchMove{move.color, m / kBoardSize, m % kBoardSize};
}

int inverse_symmetry(int symmetry) {
  // Rotations by 90 and 270 degrees undo each other; every other symmetry is its own inverse.
  if (symmetry == 1) return 3;
  if (symmetry == 3) return 1;
  return symmetry;
}

std::string to_sgf_point(const SearchMove& move) {
  if (move.is_pass()) return "";
  return std::string{static_cast<char>('a' + move.x), static_cast<char>('a' + move.y)};
}

std::optional<SearchMove> parse_sgf_point(const std::string& text, char color) {
  if (text.empty() || text == "tt") return SearchMove{color, -1, -1};
  if (text.size() != 2) return std::nullopt;
  const int x = text[0] - 'a';
  const int y = text[1] - 'a';
  if (x < 0 || x >= kBoardSize || y < 0 || y >= kBoardSize) return std::nullopt;
  return SearchMove{color, x, y};
}

Winner winner_from_result(const std::string& result) {
  const auto start = result.find_first_not_of(" \t\r\n");
  // The second character after leading blanks must be '+', so "B+R" counts, while "Draw", a lone
  // "B" and blank text name no winner.
  if (start == std::string::npos || start + 1 >= result.size() || result[start + 1] != '+') {
    return kNoWinner;
  }
  const char c = result[start];
  if (c == 'B' || c == 'b') return kBlackWon;
  if (c == 'W' || c == 'w') return kWhiteWon;
  return kNoWinner;
}

SearchResult summarise(std::vector<RawHit> hits, const SearchOptions& options) {
  SearchResult result;
  std::sort(hits.begin(), hits.end(), [](const RawHit& a, const RawHit& b) {
    return std::tie(a.hit.game_id, a.hit.move_number, a.hit.swapped) <
           std::tie(b.hit.game_id, b.hit.move_number, b.hit.swapped);
  });
  // Continuations counted per (colour, point), the pass after the points of its colour; listed
  // in that order before the stable sort by count.
  constexpr std::size_t kSlots = kPoints + 1;
  std::vector<Continuation> slots(2 * kSlots);
  std::int64_t last_game = -1;
  for (const RawHit& raw : hits) {
    // Sorting has put the hits of one game side by side, so a change of id marks a new game;
    // unsorted hits could count a game repeatedly.
    if (raw.hit.game_id != last_game) {
      ++result.games;
      last_game = raw.hit.game_id;
    }
    if (!raw.hit.next_move) continue;
    const SearchMove& m = *raw.hit.next_move;
    const std::size_t point =
        m.is_pass() ? kPoints : static_cast<std::size_t>(m.x * kBoardSize + m.y);
    // White's half starts at slot 362: White at (3, 2) lands in 362 + 59 = 421, and Black's pass
    // in slot 361.
    Continuation& c = slots[(m.color == 'W' ? kSlots : 0) + point];
    c.move = m;
    ++c.count;
    if (raw.winner == kBlackWon) ++c.black_wins;
    if (raw.winner == kWhiteWon) ++c.white_wins;
  }
  for (const Continuation& c : slots) {
    if (c.count > 0) result.continuations.push_back(c);
  }
  std::stable_sort(result.continuations.begin(), result.continuations.end(),
                   [](const Continuation& a, const Continuation& b) { return a.count > b.count; });
  for (std::size_t i = 0; i < result.continuations.size(); ++i) {
    char letter = '*';
    if (i < 26) {
      letter = static_cast<char>('A' + i);
    } else if (i < 52) {
      letter = static_cast<char>('a' + (i - 26));
    }
    result.continuations[i].letter = letter;
  }
  result.total_hits = hits.size();
  // The cut comes after all counting, so the limit shortens only the listed hits.
  const std::size_t keep = options.limit == 0 ? hits.size() : std::min(options.limit, hits.size());
  result.hits.reserve(keep);
  for (std::size_t i = 0; i < keep; ++i) result.hits.push_back(hits[i].hit);
  return result;
}

}  // namespace vemu::search

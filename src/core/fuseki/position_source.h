#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/fuseki/fuseki_move.h"

namespace vemu::fuseki {

// A next move of the collection from one position, in the orientation of the query.
struct Continuation {
  char letter = 'A';
  Move move;
  int count = 0;
  int black_wins = 0;
  int white_wins = 0;
};

// A game that reaches the position: at `move_number` (the number of moves played, 0 for the
// empty board), with the move it played next when it went on.
struct GameHit {
  std::int64_t game_id = 0;
  int move_number = 0;
  std::optional<Move> next_move;
};

// What the collection says about one position.
struct PositionSummary {
  // The distinct games that reach the position.
  std::size_t games = 0;
  // The next moves by count, most played first, lettered A, B, C...
  std::vector<Continuation> continuations;
  // The hits, at most the limit the source was asked for.
  std::vector<GameHit> hits;
};

// The fuseki mode's view of a whole-board position search: the games of the collection that
// reach the position of `moves` (played from the empty board, under any of the eight symmetries,
// whatever the move order) and what they played next. Implementations read the collection's
// position index; tests hand-make one.
class PositionSource {
 public:
  virtual ~PositionSource() = default;
  // `hit_limit` bounds `hits` only; `games` and the continuations count every game.
  virtual PositionSummary summarize(const Line& moves, std::size_t hit_limit) = 0;
};

}  // namespace vemu::fuseki

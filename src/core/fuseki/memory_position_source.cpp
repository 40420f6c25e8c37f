/*
 * Answers position queries by comparing sorted stone lists, so move order drops out, and by trying
 * the eight images of each game, so orientation drops out. summarize collects the next moves in
 * the query's orientation, then passes them through fold_symmetric, which merges moves the
 * position itself cannot tell apart and has letter_continuations sort and letter them. The same
 * helpers serve callers that need the symmetries of a position.
 */
#include "core/fuseki/memory_position_source.h"

#include <algorithm>
#include <map>

namespace vemu::fuseki {
namespace {

// The stones of the first `n` moves, sorted, as one comparable list.
std::vector<Move> stones(const Line& line, std::size_t n) {
  // Requires n to be at most line.size(). Sorting is by colour, then x, then y, so two lists are
  // equal exactly when the same stones were played.
  std::vector<Move> result(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(n));
  std::sort(result.begin(), result.end());
  return result;
}

// The order that picks the representative of equivalent moves: upper rows first, then the
// right-most column.
bool nearer_upper_right(const Move& a, const Move& b) {
  if (a.y != b.y) return a.y < b.y;
  return a.x > b.x;
}

}  // namespace

std::vector<int> self_symmetries(const Line& moves) {
  const std::vector<Move> position = stones(moves, moves.size());
  std::vector<int> result;
  for (int s = 0; s < 8; ++s) {
    // The identity matches first, so 0 leads the result. An empty line keeps all eight; a lone
    // stone at (15, 3) keeps 0 and 7.
    if (stones(transform(moves, s), moves.size()) == position) {
      result.push_back(s);
    }
  }
  return result;
}

void fold_symmetric(const Line& moves, std::vector<Continuation>& continuations) {
  const std::vector<int> symmetries = self_symmetries(moves);
  if (symmetries.size() > 1) {
    std::map<Move, Continuation> merged;
    for (const Continuation& c : continuations) {
      Move representative = c.move;
      // The self-symmetries form a group, so equivalent moves see the same set of images and
      // settle on the same representative. On the empty board, Black at (3, 3) with count 5 and at
      // (15, 15) with count 7 merge into (15, 3) with count 12.
      for (int s : symmetries) {
        const Move image = transform(c.move, s);
        if (nearer_upper_right(image, representative)) {
          representative = image;
        }
      }
      Continuation& target = merged[representative];
      target.move = representative;
      target.count += c.count;
      target.black_wins += c.black_wins;
      target.white_wins += c.white_wins;
    }
    // Clearing has to wait until here, since the loop above reads the old entries by reference.
    continuations.clear();
    for (const auto& [move, c] : merged) {
      continuations.push_back(c);
    }
  }
  letter_continuations(continuations);
}

void letter_continuations(std::vector<Continuation>& continuations) {
  std::stable_sort(continuations.begin(), continuations.end(),
                   [](const Continuation& a, const Continuation& b) {
                     if (a.count != b.count) return a.count > b.count;
                     return a.move < b.move;
                   });
  // Letters follow the sorted order, so they must be given after the sort; entries past the 26th
  // share '?'.
  for (std::size_t i = 0; i < continuations.size(); ++i) {
    continuations[i].letter = i < 26 ? static_cast<char>('A' + i) : '?';
  }
}

PositionSummary MemoryPositionSource::summarize(const Line& moves, std::size_t hit_limit) {
  PositionSummary summary;
  const std::size_t n = moves.size();
  const std::vector<Move> wanted = stones(moves, n);
  std::map<Move, Continuation> next;
  for (const MemoryGame& game : games_) {
    if (game.moves.size() < n) {
      continue;
    }
    for (int s = 0; s < 8; ++s) {
      // The image of the game under s that shows the query's position.
      const Line image = transform(
          Line(game.moves.begin(), game.moves.begin() + static_cast<std::ptrdiff_t>(
                                                            std::min(game.moves.size(), n + 1))),
          s);
      if (stones(image, n) != wanted) {
        continue;
      }
      ++summary.games;
      GameHit hit{game.game_id, static_cast<int>(n), std::nullopt};
      // A game that ends exactly at this position counts in games but adds no continuation, so the
      // continuation counts may sum to less than games.
      if (image.size() > n) {
        const Move move = image[n];
        hit.next_move = move;
        Continuation& c = next[move];
        c.move = move;
        ++c.count;
        if (game.winner == 'B') ++c.black_wins;
        if (game.winner == 'W') ++c.white_wins;
      }
      if (summary.hits.size() < hit_limit) {
        summary.hits.push_back(hit);
      }
      // Stopping at the first matching image counts a game once even when the position is
      // symmetric. Which image matched is then arbitrary, and fold_symmetric below evens that out.
      break;
    }
  }
  for (const auto& [move, c] : next) {
    summary.continuations.push_back(c);
  }
  fold_symmetric(moves, summary.continuations);
  return summary;
}

}  // namespace vemu::fuseki

#pragma once

#include <cstdint>
#include <vector>

#include "core/fuseki/position_source.h"

namespace vemu::fuseki {

// One game as MemoryPositionSource holds it: its id, its winner ('B', 'W' or 0 for none or
// unknown) and its first moves.
struct MemoryGame {
  std::int64_t game_id = 0;
  char winner = 0;
  Line moves;
};

// A PositionSource over games held in memory: a game reaches the queried position when its
// first n stones (n the length of the query) form the same position under one of the eight
// symmetries, whatever their order (captures are not applied, so it serves openings). Meant for
// small collections; every query looks at every game.
class MemoryPositionSource final : public PositionSource {
 public:
  explicit MemoryPositionSource(std::vector<MemoryGame> games) : games_(std::move(games)) {}
  PositionSummary summarize(const Line& moves, std::size_t hit_limit) override;

 private:
  std::vector<MemoryGame> games_;
};

// The symmetries that map the position of `moves` onto itself (always holding 0).
std::vector<int> self_symmetries(const Line& moves);

// Merges the continuations that are images of each other under a self-symmetry of the position
// of `moves` (from the empty board, the four 4-4 points are one move), keeping the image nearest
// the upper right, and letters the result with letter_continuations.
void fold_symmetric(const Line& moves, std::vector<Continuation>& continuations);

// Sorts continuations by count (then by point, for a stable order) and letters them A, B, C...
void letter_continuations(std::vector<Continuation>& continuations);

}  // namespace vemu::fuseki

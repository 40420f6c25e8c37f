#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/joseki/joseki_move.h"
#include "storage/joseki/joseki_database.h"

// Positions that the joseki tree knows from another move order.
//
// The tree keeps each position once, under its canonical hash (the same for all eight symmetric
// images): a line that reaches a known position by another order is not linked under its own
// last move but recorded as a further parent of the known move (joseki_transpositions). These
// helpers let the screen follow such a line without changing a row of the tree: they find the
// tree move whose position is the screen's, in whatever corner and orientation the tree stores
// it, and map its points onto the screen's stored points; and they list the moves by which the
// current tree move reaches a known position.
//
// Moves are the screen's (colour, x, y) in stored points; the colours of a line alternate from
// Black, the tree's tenuki (0, 0) and the screen's pass (−1, −1) both count as a move without a
// stone. Database errors reach the caller.
namespace vemu::joseki_transpositions {

// A tree move whose position is the one the screen's moves reach.
struct KnownPosition {
  JosekiDatabaseV2::MoveId move_id = 0;
  // The move order by which the tree knows the position, mapped onto the screen's points.
  std::vector<JosekiMove> line;
  // The continuations of that move in chain order, mapped onto the screen's points.
  std::vector<JosekiMove> continuations;
};

// The first tree move, in ascending id, other than `own` (the tree move the screen stands on,
// when it stands on one) whose stones are the stones of `moves` up to a symmetry, with the same
// side to move. Absent for the empty list and when no other move holds the position.
std::optional<KnownPosition> find_known_position(JosekiDatabaseV2& db,
                                                 const std::vector<JosekiMove>& moves,
                                                 std::optional<JosekiDatabaseV2::MoveId> own);

// The moves that lead from the position of `moves`, which is the tree move `node`, into a known
// position that the tree records with `node` as an alternative parent, in the order the
// transpositions were recorded; each is the one point (or the tenuki) that turns the position
// into the known one. These are not linked under `node`, so they are not among its children.
std::vector<JosekiMove> transposed_continuations(JosekiDatabaseV2& db,
                                                 const std::vector<JosekiMove>& moves,
                                                 JosekiDatabaseV2::MoveId node);

// A point as the board's coordinate labels name it, column then row ("G-4" for (16, 4)); the
// labels run 1 to 9, then A to J.
std::string point_label(int x, int y);

}  // namespace vemu::joseki_transpositions

#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "core/board/go_board.h"
#include "core/joseki/joseki_move.h"
#include "gui/joseki/joseki_transpositions.h"
#include "storage/joseki/joseki_database.h"

namespace vemu {

// Where a move of the joseki screen was matched: the continuation and the symmetry to show the
// position in from now on.
struct SymmetricMatch {
  JosekiMove move;
  int symmetry = 0;
};

// The position of the joseki screen and the way through the joseki tree: the moves played from
// the start (stored, not displayed, coordinates), the board as shown, the continuations of the
// position, the symmetry in force, and the session's record of viewed variations.
//
// Moves are (colour, x, y). The tree's tenuki is (colour, 0, 0) and has no stone; the screen's own
// pass is (colour, −1, −1). The navigator keeps the facade in step with the moves: the facade
// follows the leading moves that it found in the tree and is never moved by a move that comes
// after a move it did not find (or after a pass, or a continuation offered by a transposition),
// so it never drifts from the board; such moves are "out of the tree". Off the tree a position
// has continuations only when the tree knows it from another move order. Prev takes the facade
// back only for moves that moved it.
//
// The navigator draws nothing and holds no widgets; the screen redraws after each change.
class JosekiNavigator {
 public:
  // `db` may be null (no database: no continuations). It must outlive the navigator.
  explicit JosekiNavigator(JosekiDatabaseV2* db);

  JosekiDatabaseV2* db() const { return db_; }
  // Replaces the database (may be null) and goes back to the start.
  void set_database(JosekiDatabaseV2* db) {
    db_ = db;
    reset();
  }
  GoBoard& board() { return board_; }
  const GoBoard& board() const { return board_; }

  const std::vector<JosekiMove>& current_moves() const { return current_moves_; }
  const std::vector<JosekiMove>& available_next_moves() const { return available_next_moves_; }
  int current_symmetry() const { return current_symmetry_; }
  // Sets the symmetry in force (0..7) for the stones played from now on.
  void set_current_symmetry(int symmetry) { current_symmetry_ = symmetry; }
  int tenuki_count() const { return tenuki_count_; }
  const std::map<std::vector<JosekiMove>, JosekiMove>& viewed_variations() const {
    return viewed_variations_;
  }
  const std::set<std::vector<JosekiMove>>& session_history() const { return session_history_; }
  int total_moves() const { return total_moves_; }
  // Grows with every change of the position (move, pass, Prev, reset); a delayed action compares
  // it to see whether the position it was meant for still stands.
  std::uint64_t position_version() const { return position_version_; }
  // True when every move played so far is in the tree (the facade followed all of them).
  bool in_tree() const { return facade_depth_ == current_moves_.size(); }

  // Reloads the continuations of the position: the root moves at the start, otherwise those of
  // the move found by looking the played points up from the root (a failed lookup is logged
  // "Position not found in database: ..."). Transpositions add to them, after the linked ones and
  // without repeating a point: the moves by which the tree move reaches a position known from
  // another order, and, when the position itself is known from another order (known_position),
  // the continuations of that known move mapped onto the current orientation; so a line that
  // transposes into a known position goes on with its continuations even off the tree's links.
  // Empty without a database; a database error is logged ("Failed to load next layer: ...") and
  // empties the list.
  void load_next_layer();

  // The tree move with the same position reached by another move order, when there is one; set
  // by load_next_layer.
  const std::optional<joseki_transpositions::KnownPosition>& known_position() const {
    return known_position_;
  }

  // The continuation that a click on the display point means. The symmetry in force is tried
  // first; then, for k = 0..7, the image of the point under k is compared with the stored points
  // of the continuations, and the first k that finds one gives the new symmetry, the inverse of
  // k. Once stones are on the board only symmetries that show every played stone where it
  // already stands are tried, so a later click never turns the position under the stones. At the
  // start this is the plain search: a stored point equal to the click wins with symmetry 0.
  std::optional<SymmetricMatch> find_move_with_symmetry(BoardPoint click) const;

  // Plays a move (stored coordinates): shows its stone at the image under the symmetry in force
  // (nothing for a tenuki or a move the board refuses), appends it, moves the facade when the move
  // is in the tree (a move it does not find is logged and leaves the rest out of the tree), counts
  // it, records the viewed variation and reloads the continuations.
  void play_move(const JosekiMove& move);

  // The continuation Next plays: the one recorded for the current moves when it is among the
  // continuations, else the first; absent without continuations.
  std::optional<JosekiMove> next_move() const;
  // The continuation recorded in the session for the current moves, when it is among the
  // continuations.
  std::optional<JosekiMove> recorded_continuation() const;

  // Takes back the last move and shows the rest in the stored orientation (symmetry 0). False,
  // logged "No moves to undo", when no move was played.
  bool prev();
  // Back to the empty start (symmetry 0) with the root moves as continuations.
  void reset();

  // What the Tenuki button did.
  enum class TenukiResult { Refused, FollowTree, Passed };
  // The Tenuki button: refused (logged "Two consecutive tenuki not allowed in joseki") right after
  // another tenuki. When the position has a tree tenuki among its continuations, returns
  // FollowTree with that move in `tree_move` and changes nothing (the caller plays it and then
  // calls mark_tenuki()). Otherwise appends the pass (colour, −1, −1) of the side to move; the line
  // is then out of the tree and has no continuations.
  TenukiResult tenuki(JosekiMove& tree_move);
  // Marks that the last move was a tenuki, so that the next Tenuki press is refused.
  void mark_tenuki() { tenuki_count_ = 1; }

  // True when the continuation counts as viewed: the current moves followed by it were played in
  // this session, or it is the move recorded for the current moves.
  bool is_viewed(const JosekiMove& continuation) const;

  // The display point of a stored point under the symmetry in force; absent for a tenuki.
  std::optional<BoardPoint> display_point(int x, int y) const;

 private:
  void record_viewed_variation();
  // Puts the stone of a move at its display point under the symmetry in force.
  void show_stone(const JosekiMove& move);
  bool consistent_with_stones(int symmetry) const;
  // Adds the continuations that transpositions give (see load_next_layer); `node` is the tree
  // move of the position, when the facade stands on it.
  void add_transpositions(std::optional<JosekiDatabaseV2::MoveId> node);

  JosekiDatabaseV2* db_;
  GoBoard board_;
  std::vector<JosekiMove> current_moves_;
  std::vector<JosekiMove> available_next_moves_;
  int current_symmetry_ = 0;
  int tenuki_count_ = 0;
  std::map<std::vector<JosekiMove>, JosekiMove> viewed_variations_;
  std::set<std::vector<JosekiMove>> session_history_;
  int total_moves_ = 0;
  std::size_t facade_depth_ = 0;
  std::optional<joseki_transpositions::KnownPosition> known_position_;
  // The continuations from available_next_moves_ on this index come from transpositions; the
  // facade, which follows links only, does not follow them.
  std::size_t linked_continuations_ = 0;
  std::uint64_t position_version_ = 0;
};

// Two SGF letters for a board point ("a" is 1), as the screen logs clicked points.
std::string sgf_letters(BoardPoint point);

}  // namespace vemu

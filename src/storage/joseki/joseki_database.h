#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/joseki/joseki_move.h"
#include "core/util/clock.h"
#include "storage/joseki/vemu_joseki_tree.h"
#include "storage/sqlite_row.h"

namespace vemu {

// The joseki mode's view of the joseki tree: it opens one VemuJosekiTree, keeps the current
// position (the last move played, absent at the start, and the points played since the start)
// and answers in the mode's terms. The current position is changed only by make_move, undo_move,
// reset_position, and by delete_variation when the deleted move lies on the current line.
// Database errors from the store reach the caller, except those of the view counts (make_move).
//
// The facade serves the interface thread, so it never waits long for another program's lock:
// an operation waits at most kBusyTimeoutMs, and a view count not at all.
class JosekiDatabaseV2 {
 public:
  using MoveId = VemuJosekiTree::MoveId;

  static constexpr int kBusyTimeoutMs = 250;

  // Whether the view counts of make_move reach the tree: Saved, or why the last one did not.
  enum class ViewCounts { Saved, ReadOnly, Busy, Failed };

  // Opens the store at the path, or at the default location when no path is given.
  explicit JosekiDatabaseV2(std::optional<std::filesystem::path> db_path = std::nullopt,
                            const Clock& clock = default_clock());
  JosekiDatabaseV2(const JosekiDatabaseV2&) = delete;
  JosekiDatabaseV2& operator=(const JosekiDatabaseV2&) = delete;

  // The store this facade opened; the teacher's fields use it directly.
  VemuJosekiTree& tree() { return tree_; }

  // total_patterns and total_moves (both the number of moves), root_positions, version "2.0".
  Row get_database_info();

  // Continuations (colour, x, y) of the position in chain order; absent: the current position,
  // which at the start gives the root moves. Root moves are "B"; below a move the colour is "B"
  // when the move's path to the root has even length and "W" otherwise.
  std::vector<JosekiMove> get_next_moves(std::optional<MoveId> position_id = std::nullopt);
  // The continuation at (x, y) under the parent (absent: among the root moves), or absent.
  std::optional<MoveId> find_move_at_position(std::optional<MoveId> parent_id, int x, int y);

  // Plays the continuation at (x, y) of the current position and counts a view of it; false,
  // with a warning listing the available continuations, when there is none. A view count that
  // cannot be written (a read-only tree, another program's lock, any database failure) changes
  // nothing of the move: it is logged once and shown by view_counts().
  bool make_move(int x, int y);
  // Saved while the last view count was written (and before any), else why it was not.
  ViewCounts view_counts() const { return view_counts_; }
  // Takes back the last move; false when no move was played.
  bool undo_move();
  void reset_position();
  std::optional<MoveId> get_current_position() const { return current_position_id_; }
  std::vector<std::pair<int, int>> get_move_sequence() const { return current_moves_; }
  // "B" for an even 0-based move number, "W" for odd; absent: the last move played (-1, "W",
  // when none was played).
  std::string get_move_color(std::optional<int> move_number = std::nullopt) const;

  // Full and short comment texts; empty when the move, its key or the comment is missing.
  // Absent id: the current move (empty at the start).
  std::string get_move_comment(std::optional<MoveId> move_id = std::nullopt,
                               const std::string& language = "EN");
  std::string get_move_short_comment(std::optional<MoveId> move_id = std::nullopt,
                                     const std::string& language = "EN");
  // The move's quality, "norm" at the start or for a missing move. Absent id: the current move.
  std::string get_move_quality(std::optional<MoveId> move_id = std::nullopt);
  // The move's evaluation, "even" at the start or for a missing move. Absent id: current move.
  std::string get_position_eval(std::optional<MoveId> move_id = std::nullopt);

  // The id reached from the root moves along the points; absent for an empty list or when a
  // point has no continuation. The current position is not changed.
  std::optional<MoveId> search_position(const std::vector<std::pair<int, int>>& moves);
  // The store's continuations of the parent; absent: the root moves (not the current position).
  std::vector<Row> get_all_variations(std::optional<MoveId> parent_id = std::nullopt);
  // The statistics row of the move; absent id: the current move (absent at the start).
  std::optional<Row> get_statistics(std::optional<MoveId> move_id = std::nullopt);

  // Adds (x, y) as the last continuation of the current position and returns its id. A
  // non-empty comment is stored first as the full comment of the key
  // "teacher_<current id or 0>_<x>_<y>" in the language. The current position does not move.
  MoveId add_variation(int x, int y, const std::string& move_quality = "norm",
                       const std::string& position_eval = "even",
                       const std::optional<std::string>& comment = std::nullopt,
                       const std::string& language = "EN");
  // Writes the quality and evaluation when given non-empty; writes a given comment (even empty)
  // as the full comment of the move's key in the language, with an empty short comment, giving
  // the move the key "update_<id>" when it has none. A missing move throws invalid_argument.
  void update_variation(MoveId move_id, const std::optional<std::string>& move_quality,
                        const std::optional<std::string>& position_eval,
                        const std::optional<std::string>& comment,
                        const std::string& language = "EN");
  // Removes the move and its subtree. When the move lies on the current line, the current
  // position goes back to the move's parent.
  void delete_variation(MoveId move_id);

  // Closes the store; the destructor does the same.
  void close() { tree_.close(); }

 private:
  std::optional<Row> move_or_current(std::optional<MoveId> move_id);

  void count_view(MoveId move_id);

  VemuJosekiTree tree_;
  ViewCounts view_counts_ = ViewCounts::Saved;
  std::optional<MoveId> current_position_id_;
  std::vector<std::pair<int, int>> current_moves_;
};

// The joseki mode knows the facade under this name.
using JosekiDatabase = JosekiDatabaseV2;

}  // namespace vemu

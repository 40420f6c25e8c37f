/*
 * Follows a line of play through a joseki tree and passes lookups and edits on to the store. The
 * position is held twice, as the id of the last move and as the list of points played, and
 * playing, undoing, resetting and deleting have to change both together. Most queries take an
 * optional id and fall back to the current move. Playing a move also writes a view count, whose
 * failure is kept apart from the move itself.
 */
#include "storage/joseki/joseki_database.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "core/util/logging.h"

namespace vemu {

namespace {

spdlog::logger& logger() { return log("joseki_database"); }

int coordinate(const Row& row, std::string_view column) {
  return static_cast<int>(row.int_or(column, 0));
}

}  // namespace

JosekiDatabaseV2::JosekiDatabaseV2(std::optional<std::filesystem::path> db_path, const Clock& clock)
    : tree_(std::move(db_path), clock) {
  tree_.set_busy_timeout(kBusyTimeoutMs);
}

// Drops the busy timeout to zero for one write and then restores it. Database exceptions end here
// and become the new view_counts_ value, so make_move still succeeds.
void JosekiDatabaseV2::count_view(MoveId move_id) {
  // Waiting for a lock here would freeze the board at every move; the count is left out instead.
  tree_.set_busy_timeout(0);
  ViewCounts outcome = ViewCounts::Saved;
  try {
    tree_.increment_view_count(move_id);
  } catch (const SQLite::Exception& e) {
    // The low byte is the primary SQLite result code; extended codes carry detail above it.
    // SQLITE_BUSY_SNAPSHOT, 517, is reduced to 5, which is SQLITE_BUSY.
    switch (e.getErrorCode() & 0xff) {
      case SQLITE_READONLY:
        outcome = ViewCounts::ReadOnly;
        break;
      case SQLITE_BUSY:
      case SQLITE_LOCKED:
        outcome = ViewCounts::Busy;
        break;
      default:
        outcome = ViewCounts::Failed;
    }
    // Compares with the outcome of the previous count, so only the first failure in a row is
    // logged. A change from Busy to Failed stays silent.
    if (view_counts_ == ViewCounts::Saved) {
      logger().warn("The view counts of '{}' are not saved: {}", tree_.db_path().string(),
                    e.what());
    }
  }
  // Reached after success and after a caught database error alike, so the other operations get
  // their normal wait back.
  tree_.set_busy_timeout(kBusyTimeoutMs);
  if (outcome == ViewCounts::Saved && view_counts_ != ViewCounts::Saved) {
    logger().info("The view counts of '{}' are saved again", tree_.db_path().string());
  }
  view_counts_ = outcome;
}

Row JosekiDatabaseV2::get_database_info() {
  const std::int64_t total = tree_.get_total_moves();
  const auto roots = static_cast<std::int64_t>(tree_.get_children(std::nullopt).size());
  return Row({{"total_patterns", total},
              {"total_moves", total},
              {"root_positions", roots},
              {"version", std::string("2.0")}});
}

std::vector<JosekiMove> JosekiDatabaseV2::get_next_moves(std::optional<MoveId> position_id) {
  const std::optional<MoveId> position = position_id ? position_id : current_position_id_;
  // Root moves are Black; below a move the colour follows the length of its path to the root.
  const bool black = !position || tree_.get_path_to_root(*position).size() % 2 == 0;
  const std::string color(black ? "B" : "W");
  std::vector<JosekiMove> moves;
  for (const Row& child : tree_.get_children(position)) {
    moves.push_back({color, coordinate(child, "x"), coordinate(child, "y")});
  }
  return moves;
}

std::optional<JosekiDatabaseV2::MoveId> JosekiDatabaseV2::find_move_at_position(
    std::optional<MoveId> parent_id, int x, int y) {
  return tree_.find_child_at_position(parent_id, x, y);
}

bool JosekiDatabaseV2::make_move(int x, int y) {
  const auto child = tree_.find_child_at_position(current_position_id_, x, y);
  if (!child) {
    std::string available;
    for (const Row& row : tree_.get_children(current_position_id_)) {
      if (!available.empty()) available += ", ";
      available += fmt::format("({}, {}, {})", row.int_or("move_id", 0), coordinate(row, "x"),
                               coordinate(row, "y"));
    }
    logger().warn("Move ({}, {}) not found. Available: [{}]", x, y, available);
    return false;
  }
  // The id and the point are both recorded before the view is counted, so the position is complete
  // whatever becomes of the count.
  current_position_id_ = child;
  current_moves_.emplace_back(x, y);
  count_view(*child);
  return true;
}

// The list of points decides whether there is anything to undo. The new position is the parent_id
// of the current row, which is absent for a root move and so leads back to the start.
bool JosekiDatabaseV2::undo_move() {
  if (current_moves_.empty()) return false;
  current_moves_.pop_back();
  const auto current = current_position_id_ ? tree_.get_move(*current_position_id_) : std::nullopt;
  if (current) {
    current_position_id_ = current->get_int("parent_id");
  } else {
    // The row went away under us: find the position again from the moves that remain.
    current_position_id_ = search_position(current_moves_);
  }
  return true;
}

void JosekiDatabaseV2::reset_position() {
  current_position_id_.reset();
  current_moves_.clear();
}

std::string JosekiDatabaseV2::get_move_color(std::optional<int> move_number) const {
  // The default is the index of the last move played: with three moves it is 2, giving "B". With
  // none it is -1, and since -1 % 2 is -1 in C++, the result is "W".
  const int number = move_number ? *move_number : static_cast<int>(current_moves_.size()) - 1;
  return number % 2 == 0 ? "B" : "W";
}

std::optional<Row> JosekiDatabaseV2::move_or_current(std::optional<MoveId> move_id) {
  const std::optional<MoveId> id = move_id ? move_id : current_position_id_;
  if (!id) return std::nullopt;
  return tree_.get_move(*id);
}

std::string JosekiDatabaseV2::get_move_comment(std::optional<MoveId> move_id,
                                               const std::string& language) {
  const std::optional<MoveId> id = move_id ? move_id : current_position_id_;
  if (!id) return "";
  const auto move = tree_.get_move_with_comment(*id, language);
  return move ? move->text_or("full_comment", "") : "";
}

std::string JosekiDatabaseV2::get_move_short_comment(std::optional<MoveId> move_id,
                                                     const std::string& language) {
  const std::optional<MoveId> id = move_id ? move_id : current_position_id_;
  if (!id) return "";
  const auto move = tree_.get_move_with_comment(*id, language);
  return move ? move->text_or("short_comment", "") : "";
}

std::string JosekiDatabaseV2::get_move_quality(std::optional<MoveId> move_id) {
  const auto move = move_or_current(move_id);
  return move ? move->text_or("move_quality", "norm") : "norm";
}

std::string JosekiDatabaseV2::get_position_eval(std::optional<MoveId> move_id) {
  const auto move = move_or_current(move_id);
  return move ? move->text_or("position_eval", "even") : "even";
}

// Starts with no parent, which means the root moves, and uses each move found as the parent for
// the next point. An absent result stands for both an empty list and a broken line, so a caller
// that must tell them apart has to check the list first.
std::optional<JosekiDatabaseV2::MoveId> JosekiDatabaseV2::search_position(
    const std::vector<std::pair<int, int>>& moves) {
  std::optional<MoveId> current;
  for (const auto& [x, y] : moves) {
    current = tree_.find_child_at_position(current, x, y);
    if (!current) return std::nullopt;
  }
  return current;
}

std::vector<Row> JosekiDatabaseV2::get_all_variations(std::optional<MoveId> parent_id) {
  return tree_.get_children(parent_id);
}

std::optional<Row> JosekiDatabaseV2::get_statistics(std::optional<MoveId> move_id) {
  const std::optional<MoveId> id = move_id ? move_id : current_position_id_;
  if (!id) return std::nullopt;
  return tree_.get_statistics(*id);
}

JosekiDatabaseV2::MoveId JosekiDatabaseV2::add_variation(int x, int y,
                                                         const std::string& move_quality,
                                                         const std::string& position_eval,
                                                         const std::optional<std::string>& comment,
                                                         const std::string& language) {
  // Stays absent without a comment text, and the move is then added without a comment key. With
  // current move 12 and the point (3, 4) the key is "teacher_12_3_4"; at the start the id part is
  // 0.
  std::optional<std::string> key;
  if (comment && !comment->empty()) {
    key = fmt::format("teacher_{}_{}_{}", current_position_id_.value_or(0), x, y);
    tree_.add_comment(*key, language, "", *comment);
  }
  return tree_.add_child(current_position_id_, x, y, move_quality, position_eval, key, "end");
}

void JosekiDatabaseV2::update_variation(MoveId move_id,
                                        const std::optional<std::string>& move_quality,
                                        const std::optional<std::string>& position_eval,
                                        const std::optional<std::string>& comment,
                                        const std::string& language) {
  // Looked up before anything is written, so an unknown id leaves no comment behind. The row also
  // supplies the existing comment key.
  const auto move = tree_.get_move(move_id);
  if (!move) throw std::invalid_argument(fmt::format("Move not found: {}", move_id));
  VemuJosekiTree::MoveUpdate update;
  if (move_quality && !move_quality->empty()) update.move_quality = move_quality;
  if (position_eval && !position_eval->empty()) update.position_eval = position_eval;
  // Unlike quality and evaluation, an empty comment is written too, which is how a text is
  // cleared. The key goes into the update only when it is new; otherwise the move already points
  // to it.
  if (comment) {
    const auto existing_key = move->get_text("comment_key");
    const std::string key = existing_key ? *existing_key : fmt::format("update_{}", move_id);
    tree_.add_comment(key, language, "", *comment);
    if (!existing_key) update.comment_key = key;
  }
  tree_.update_move(move_id, update);
}

// The current position is moved off the doomed subtree first, because the path to the root can
// only be read while its rows still exist.
void JosekiDatabaseV2::delete_variation(MoveId move_id) {
  if (current_position_id_) {
    const auto path = tree_.get_path_to_root(*current_position_id_);
    const auto on_line = std::find_if(path.begin(), path.end(), [&](const Row& row) {
      return row.get_int("move_id") == move_id;
    });
    if (on_line != path.end()) {
      // Step back to the deleted move's parent: drop it and everything after it.
      const auto keep = path.end() - on_line - 1;
      current_moves_.resize(std::min<std::size_t>(current_moves_.size(), keep));
      current_position_id_ = on_line->get_int("parent_id");
    }
  }
  tree_.delete_move(move_id);
}

}  // namespace vemu

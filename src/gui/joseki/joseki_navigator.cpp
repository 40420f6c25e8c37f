/*
 * Keeps the line of played moves, the displayed board and the list of continuations in step with a
 * database facade that can follow only part of the line. Playing a move draws its stone, appends
 * it, advances the facade where possible, records the line and reloads the continuations; taking
 * one back rebuilds the board from the remaining moves. facade_depth_ counts the leading moves the
 * facade has followed, and comparing it with the length of the line tells whether the position is
 * in the tree. linked_continuations_ splits the continuations into tree links and transpositions,
 * so it must be read before a reload replaces both.
 */
#include "gui/joseki/joseki_navigator.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "core/util/logging.h"
#include "gui/joseki/joseki_symmetry.h"

namespace vemu {

namespace {

spdlog::logger& nav_log() { return log("joseki_mode"); }

// False for the tree's tenuki (0, 0) as well as the screen's pass (−1, −1), neither of which has a
// stone.
bool is_point(const JosekiMove& move) { return move.x >= 1 && move.y >= 1; }

}  // namespace

// The point (4, 16) gives "dp". Coordinates must lie in 1..26 to give lower-case letters, so a
// tenuki must not be passed in.
std::string sgf_letters(BoardPoint point) {
  std::string text;
  text += static_cast<char>('a' + point.x - 1);
  text += static_cast<char>('a' + point.y - 1);
  return text;
}

// The root moves are not loaded here; the continuations stay empty until load_next_layer() or
// reset() runs.
JosekiNavigator::JosekiNavigator(JosekiDatabaseV2* db) : db_(db), board_(19, 19) {}

void JosekiNavigator::load_next_layer() {
  // Results are cleared first, so that an early return cannot leave the continuations of the
  // previous position.
  available_next_moves_.clear();
  known_position_.reset();
  linked_continuations_ = 0;
  if (db_ == nullptr) {
    nav_log().warn("Joseki database not initialized");
    return;
  }
  try {
    if (current_moves_.empty()) {
      available_next_moves_ = db_->get_next_moves(std::nullopt);
      linked_continuations_ = available_next_moves_.size();
      return;
    }
    std::optional<JosekiDatabaseV2::MoveId> node;
    // Off the tree there is no node to look up. It stays empty, and continuations can then come
    // only from a position known in another move order.
    if (in_tree()) {
      std::vector<std::pair<int, int>> points;
      points.reserve(current_moves_.size());
      for (const JosekiMove& move : current_moves_) {
        points.emplace_back(move.x, move.y);
      }
      node = db_->search_position(points);
      if (!node) {
        std::string pairs;
        for (const auto& [x, y] : points) {
          pairs += (pairs.empty() ? "" : ", ") + std::string("(") + std::to_string(x) + ", " +
                   std::to_string(y) + ")";
        }
        nav_log().warn("Position not found in database: [{}]", pairs);
      } else {
        available_next_moves_ = db_->get_next_moves(*node);
      }
    }
    // This boundary has to be set before transpositions are appended. With three linked moves and
    // two added ones it stays 3, and indices 3 and 4 are the moves the facade cannot follow.
    linked_continuations_ = available_next_moves_.size();
    add_transpositions(node);
  } catch (const std::exception& e) {
    // The error may come after part of the list was filled, so the partial results are dropped as
    // well.
    available_next_moves_.clear();
    known_position_.reset();
    linked_continuations_ = 0;
    nav_log().error("Failed to load next layer: {}", e.what());
  }
}

void JosekiNavigator::add_transpositions(std::optional<JosekiDatabaseV2::MoveId> node) {
  // Points are compared without the colour, and the first entry for a point wins. Linked moves are
  // already in the list, so a transposition cannot replace one.
  auto add = [this](const JosekiMove& move) {
    for (const JosekiMove& known : available_next_moves_) {
      if (known.x == move.x && known.y == move.y) return;
    }
    available_next_moves_.push_back(move);
  };
  // A pass of the screen has no place in the tree's lines.
  if (std::any_of(current_moves_.begin(), current_moves_.end(),
                  [](const JosekiMove& move) { return move.x < 0; })) {
    return;
  }
  if (node) {
    for (const JosekiMove& move :
         joseki_transpositions::transposed_continuations(*db_, current_moves_, *node)) {
      add(move);
    }
  }
  known_position_ = joseki_transpositions::find_known_position(*db_, current_moves_, node);
  if (known_position_) {
    // The known line is the very line that was played, so it is no transposition and has nothing
    // to add.
    if (known_position_->line == current_moves_) {
      known_position_.reset();
      return;
    }
    nav_log().info("Position known from another move order: move {}", known_position_->move_id);
    for (const JosekiMove& move : known_position_->continuations) add(move);
  }
}

// Compares where each played stone would appear under the candidate with where it appears now.
// Stones lying on an axis of the board can fit more than one symmetry, so a position may still
// leave a choice.
bool JosekiNavigator::consistent_with_stones(int symmetry) const {
  for (const JosekiMove& move : current_moves_) {
    if (is_point(move) && joseki_symmetry::apply(symmetry, move.x, move.y) !=
                              joseki_symmetry::apply(current_symmetry_, move.x, move.y)) {
      return false;
    }
  }
  return true;
}

std::optional<SymmetricMatch> JosekiNavigator::find_move_with_symmetry(BoardPoint click) const {
  // Tries the display symmetry s: the stored point is the image of the click under its inverse.
  auto match = [&](int s) -> std::optional<SymmetricMatch> {
    const auto stored = joseki_symmetry::apply(joseki_symmetry::inverse(s), click.x, click.y);
    if (!stored) return std::nullopt;
    for (const JosekiMove& move : available_next_moves_) {
      if (move.x == stored->x && move.y == stored->y) {
        return SymmetricMatch{move, s};
      }
    }
    return std::nullopt;
  };
  const bool stones_shown = std::any_of(current_moves_.begin(), current_moves_.end(), is_point);
  // With no stones shown, the symmetry in force has nothing to preserve, so it gets no preference
  // and the search starts at k = 0.
  if (stones_shown) {
    if (auto found = match(current_symmetry_)) return found;
  }
  for (int k = 0; k < 8; ++k) {
    // match() inverts s again, so the stored points are compared with the image of the click under
    // k, while the result carries s, the symmetry for display.
    const int s = joseki_symmetry::inverse(k);
    if (stones_shown && !consistent_with_stones(s)) continue;
    if (auto found = match(s)) return found;
  }
  return std::nullopt;
}

std::optional<BoardPoint> JosekiNavigator::display_point(int x, int y) const {
  return joseki_symmetry::apply(current_symmetry_, x, y);
}

void JosekiNavigator::show_stone(const JosekiMove& move) {
  if (const auto point = display_point(move.x, move.y)) {
    board_.set_stone(point->x, point->y, move.color == "W" ? Stone::white() : Stone::black());
  }
}

void JosekiNavigator::play_move(const JosekiMove& move) {
  show_stone(move);
  // Looks for the move in the transposed part of the list, before the reload replaces it. The
  // std::min keeps the start inside the list, because tenuki() empties the list without resetting
  // linked_continuations_.
  const bool from_transposition =
      std::find(
          available_next_moves_.begin() + static_cast<std::ptrdiff_t>(std::min(
                                              linked_continuations_, available_next_moves_.size())),
          available_next_moves_.end(), move) != available_next_moves_.end();
  // A continuation from a transposition is not linked under the facade's move: the line leaves
  // the tree's links there and goes on through the positions the tree knows from another order.
  const bool facade_follows = in_tree() && move.x >= 0 && !from_transposition;
  // in_tree() had to be read before this push: with two moves followed out of two it is true, and
  // after the push it would compare 2 with 3.
  current_moves_.push_back(move);
  tenuki_count_ = 0;
  ++position_version_;
  if (facade_follows && db_ != nullptr) {
    bool found = false;
    try {
      found = db_->make_move(move.x, move.y);
    } catch (const std::exception& e) {
      nav_log().error("Failed to play move in database: {}", e.what());
    }
    // When the move is not found, facade_depth_ stays behind the line, so later moves do not reach
    // the facade either until Prev has taken this one back.
    if (found) {
      ++facade_depth_;
    } else {
      nav_log().warn("⚠️ Move ({},{}) not found in database, position may be out of sync",
                     move.x, move.y);
    }
  }
  ++total_moves_;
  record_viewed_variation();
  load_next_layer();
}

void JosekiNavigator::record_viewed_variation() {
  // A first move is not recorded. From two moves on, the line before the last move is the key and
  // the last move the value: after A, B, C the entry is [A, B] → C, and playing D there later
  // replaces C.
  if (current_moves_.size() < 2) return;
  std::vector<JosekiMove> before(current_moves_.begin(), current_moves_.end() - 1);
  viewed_variations_[std::move(before)] = current_moves_.back();
  session_history_.insert(current_moves_);
}

std::optional<JosekiMove> JosekiNavigator::recorded_continuation() const {
  const auto it = viewed_variations_.find(current_moves_);
  if (it == viewed_variations_.end()) return std::nullopt;
  // The record outlives the reloads, so the move has to be checked against the present
  // continuations before Next may play it.
  if (std::find(available_next_moves_.begin(), available_next_moves_.end(), it->second) ==
      available_next_moves_.end()) {
    return std::nullopt;
  }
  return it->second;
}

std::optional<JosekiMove> JosekiNavigator::next_move() const {
  if (available_next_moves_.empty()) return std::nullopt;
  if (auto recorded = recorded_continuation()) return recorded;
  return available_next_moves_.front();
}

bool JosekiNavigator::is_viewed(const JosekiMove& continuation) const {
  std::vector<JosekiMove> line = current_moves_;
  line.push_back(continuation);
  if (session_history_.count(line) > 0) return true;
  const auto it = viewed_variations_.find(current_moves_);
  return it != viewed_variations_.end() && it->second == continuation;
}

bool JosekiNavigator::prev() {
  if (current_moves_.empty()) {
    nav_log().info("No moves to undo");
    return false;
  }
  current_moves_.pop_back();
  ++position_version_;
  // With five moves played and three followed, going back to four and then three moves leaves the
  // facade alone; going back to two undoes its third move.
  if (facade_depth_ > current_moves_.size()) {
    facade_depth_ = current_moves_.size();
    if (db_ != nullptr) {
      try {
        db_->undo_move();
      } catch (const std::exception& e) {
        nav_log().error("Failed to undo move in database: {}", e.what());
      }
    }
  }
  // The stones are replayed on an empty board. The symmetry is set to 0 before that, because
  // show_stone places them by it.
  board_.clear_board();
  current_symmetry_ = 0;
  for (const JosekiMove& move : current_moves_) {
    show_stone(move);
  }
  // If the line now ends in a tenuki or pass, the next Tenuki press must be refused again.
  tenuki_count_ = !current_moves_.empty() && !is_point(current_moves_.back()) ? 1 : 0;
  load_next_layer();
  return true;
}

// The viewed variations, the session history and the move total survive, so Next can still follow
// recorded choices. The version grows instead of restarting, so a delayed action from before the
// reset sees that its position is gone.
void JosekiNavigator::reset() {
  board_.clear_board();
  current_moves_.clear();
  tenuki_count_ = 0;
  available_next_moves_.clear();
  current_symmetry_ = 0;
  facade_depth_ = 0;
  ++position_version_;
  if (db_ != nullptr) {
    db_->reset_position();
  }
  load_next_layer();
}

JosekiNavigator::TenukiResult JosekiNavigator::tenuki(JosekiMove& tree_move) {
  if (tenuki_count_ == 1) {
    nav_log().info("Two consecutive tenuki not allowed in joseki");
    return TenukiResult::Refused;
  }
  for (const JosekiMove& move : available_next_moves_) {
    if (move.x == 0 && move.y == 0) {
      tree_move = move;
      return TenukiResult::FollowTree;
    }
  }
  const std::string color = current_moves_.size() % 2 == 0 ? "B" : "W";
  // The line grows while facade_depth_ stays, which takes it out of the tree. The facade is not
  // told, and Prev will not undo a move there for this pass.
  current_moves_.push_back({color, -1, -1});
  tenuki_count_ = 1;
  ++position_version_;
  available_next_moves_.clear();
  return TenukiResult::Passed;
}

}  // namespace vemu

/*
 * Runs two exercises on the joseki board. In guess mode a click is looked up among the known
 * continuations and either played or marked wrong. In replay mode a line is chosen as the target,
 * and step_ walks along it while clicks are compared with the next move's point under the chosen
 * symmetry. When the other side is to move, a delayed task plays the reply. Such a task may
 * outlive its position, so it checks that this object still exists and that the position and mode
 * still fit before it plays.
 */
#include "gui/joseki/joseki_training.h"

#include <QPointer>
#include <exception>
#include <utility>

#include "core/util/logging.h"
#include "core/util/random.h"
#include "gui/joseki/joseki_board_view.h"
#include "gui/joseki/joseki_loading_window.h"
#include "gui/joseki/joseki_navigator.h"
#include "gui/joseki/joseki_settings.h"
#include "gui/joseki/joseki_symmetry.h"
#include "gui/toolkit/prompts.h"
#include "gui/toolkit/scheduler.h"

namespace vemu {

namespace {

spdlog::logger& training_log() { return log("joseki_mode"); }

constexpr int kReplyDelayMs = 500;
constexpr int kWrongMarkMs = 1000;

// Moves stored as (0, 0) count as tenuki; they have no point on the board.
bool is_tenuki(const JosekiMove& move) { return move.x < 1 || move.y < 1; }

}  // namespace

JosekiTraining::JosekiTraining(JosekiSettings& settings, JosekiNavigator& navigator,
                               JosekiBoardView& view, Host host)
    : settings_(settings), navigator_(navigator), view_(view), host_(std::move(host)) {}

bool JosekiTraining::guess_active() const { return settings_.get_bool("guess_mode"); }
bool JosekiTraining::replay_active() const { return settings_.get_bool("replay_mode"); }

void JosekiTraining::set_guess_mode(bool on) {
  settings_.set("guess_mode", on);
  settings_.save();
  host_.refresh();
  if (on) {
    prompts().show_info("Guess Mode Enabled",
                        "Guess Next Move mode is now active!\n\n"
                        "Click on the board to guess the next joseki move.\n"
                        "Correct moves will continue the sequence.\n"
                        "Incorrect moves will show a hint.");
  }
}

void JosekiTraining::set_replay_mode(bool on) {
  settings_.set("replay_mode", on);
  settings_.save();
  if (!on) {
    // Clearing first empties the target, so the refresh below has no replay hints to draw again.
    clear_replay();
    view_.delete_tag("replay_hint");
    view_.delete_tag("exact_hint");
    view_.delete_tag("wrong_replay_click");
    host_.refresh();
    return;
  }
  JosekiLoadingWindow::open(host_.window ? host_.window() : nullptr);
  // The start message reads the corner, side and line length, so the line must be chosen before it
  // is built.
  choose_replay_variation();
  prompts().show_info("Replay Mode Started", replay_start_message());
}

// --- Guess mode ---

void JosekiTraining::guess_click(BoardPoint point) {
  if (const auto found = navigator_.find_move_with_symmetry(point)) {
    // The symmetry in which the click matched is put in force before the move is played.
    navigator_.set_current_symmetry(found->symmetry);
    host_.play_move(found->move);
    schedule_guess_answer();
    return;
  }
  training_log().info("Wrong guess at {}", sgf_letters(point));
  for (const ItemId item : view_.draw_cross(point)) {
    remove_later(item);
  }
  if (settings_.get_bool("guess_hint_region")) {
    JosekiBoardPicture hint;
    hint.labels = LabelKind::GreyDots;
    hint.continuations = navigator_.available_next_moves();
    hint.symmetry = navigator_.current_symmetry();
    view_.draw_move_labels(hint);
  }
}

void JosekiTraining::schedule_guess_answer() {
  const std::string play_as = settings_.get_string("guess_play_as");
  if (play_as == "both" || navigator_.available_next_moves().empty()) {
    return;
  }
  // Black moves first, so an even count means Black is to move. After one move it is White's turn,
  // and a student who plays "black" gets an answer.
  const bool black_to_move = navigator_.current_moves().size() % 2 == 0;
  const bool answer =
      (!black_to_move && play_as == "black") || (black_to_move && play_as == "white");
  if (!answer) {
    return;
  }
  // The argument of value_or() is evaluated even when a recorded continuation exists, so the list
  // must not be empty; the check at the top sees to that.
  const JosekiMove reply = navigator_.recorded_continuation().value_or(
      uniform_choice(navigator_.available_next_moves()));
  const auto version = navigator_.position_version();
  scheduler().after(kReplyDelayMs, [this, alive = std::weak_ptr<char>(alive_), reply, version] {
    // This must come before any use of a member, as the object may be gone when the delay ends.
    if (alive.expired()) return;
    if (navigator_.position_version() != version || !guess_active() || replay_active()) {
      return;
    }
    host_.play_move(reply);
  });
}

// --- Replay mode ---

void JosekiTraining::clear_replay() {
  target_.clear();
  step_ = 0;
  attempts_ = 0;
  // A new generation makes replies scheduled for the old line drop themselves, even if the
  // position version is unchanged.
  ++replay_generation_;
}

void JosekiTraining::choose_side() {
  std::string play_as = settings_.get_string("replay_play_as");
  if (play_as == "random") {
    static const std::vector<std::string> sides{"black", "white", "both"};
    play_as = uniform_choice(sides);
  }
  if (play_as == "black") {
    play_as_color_ = "B";
  } else if (play_as == "white") {
    play_as_color_ = "W";
  } else {
    // No colour means the student plays both sides, so no replies are scheduled.
    play_as_color_.reset();
  }
}

// Takes a line from the session history, or walks a random one from the database when there is
// none. Without a database the target stays empty, and replay_click() then ignores clicks.
void JosekiTraining::choose_replay_variation() {
  clear_replay();
  const auto& history = navigator_.session_history();
  if (history.empty()) {
    std::vector<JosekiMove> line = random_line();
    if (navigator_.db() == nullptr) {
      set_up_replay({}, std::nullopt);
      return;
    }
    set_up_replay(std::move(line), randint(0, 7));
    return;
  }
  const std::vector<std::vector<JosekiMove>> pool(history.begin(), history.end());
  std::vector<JosekiMove> line = uniform_choice(pool);
  const std::string corner = settings_.get_string("replay_corner");
  // The index is a symmetry number, and 0 also serves "top-left". For "top-right" it is 1, which
  // shows a stored (4, 3) at (16, 3).
  int index = 0;
  if (corner == "random") {
    index = randint(0, 7);
  } else if (corner == "top-right") {
    index = 1;
  } else if (corner == "bottom-left") {
    index = 2;
  } else if (corner == "bottom-right") {
    index = 3;
  }
  set_up_replay(std::move(line), index);
}

void JosekiTraining::set_up_replay(std::vector<JosekiMove> line, std::optional<int> corner) {
  choose_side();
  target_ = std::move(line);
  step_ = 0;
  attempts_ = 0;
  corner_ = corner;
  host_.reset();
  // Set after the reset, so the reset cannot undo it, and before the refresh, so the redraw uses
  // it.
  navigator_.set_current_symmetry(corner.value_or(0));
  host_.refresh();
}

// Walks down the move tree one random child at a time, with Black first and colours alternating.
// The line may end up shorter than the drawn length if the tree runs out, and an exception keeps
// the moves found so far.
std::vector<JosekiMove> JosekiTraining::random_line() {
  std::vector<JosekiMove> line;
  JosekiDatabaseV2* db = navigator_.db();
  if (db == nullptr) {
    return line;
  }
  try {
    const int length = randint(5, 10);
    std::optional<JosekiDatabaseV2::MoveId> parent;
    for (int i = 0; i < length; ++i) {
      std::vector<std::pair<int, int>> choices;
      if (!parent) {
        for (const Row& row : db->get_all_variations(std::nullopt)) {
          choices.emplace_back(static_cast<int>(row.int_or("x", 0)),
                               static_cast<int>(row.int_or("y", 0)));
        }
      } else {
        for (const JosekiMove& move : db->get_next_moves(parent)) {
          choices.emplace_back(move.x, move.y);
        }
      }
      if (choices.empty()) break;
      const auto [x, y] = uniform_choice(choices);
      line.push_back({i % 2 == 0 ? "B" : "W", x, y});
      const auto next = db->find_move_at_position(parent, x, y);
      if (!next) break;
      parent = next;
    }
  } catch (const std::exception& e) {
    training_log().error("Failed to build a random joseki line: {}", e.what());
  }
  return line;
}

std::string JosekiTraining::replay_start_message() const {
  static const char* const kCorners[] = {"Top-Left", "Top-Right", "Bottom-Left", "Bottom-Right"};
  // Symmetries 4 to 7 reach the same corners as 0 to 3 with the axes swapped. Number 6 takes (4,
  // 3) to (3, 16), and 6 % 4 = 2 gives "Bottom-Left".
  const std::string corner = corner_ ? kCorners[*corner_ % 4] : "Random";
  const std::string side = play_as_color_ ? *play_as_color_ : "Both";
  return "Replay Joseki mode is now active!\n\nCorner: " + corner + "\nPlaying as: " + side +
         "\nMoves to replay: " + std::to_string(target_.size()) +
         "\n\nClick on the board to replay the joseki sequence.\nYou have " +
         std::to_string(settings_.replay_max_attempts()) + " attempts per move.";
}

bool JosekiTraining::student_to_move() const {
  if (step_ >= target_.size()) return false;
  // The first move is the student's whatever the colour. Playing "W" in a line B, W, B, the
  // student makes the first two moves and the program the third.
  return step_ == 0 || !play_as_color_ || target_[step_].color == *play_as_color_;
}

std::optional<BoardPoint> JosekiTraining::target_point() const {
  if (step_ >= target_.size()) return std::nullopt;
  const JosekiMove& target = target_[step_];
  return joseki_symmetry::apply(corner_.value_or(0), target.x, target.y);
}

void JosekiTraining::replay_click(std::optional<BoardPoint> point) {
  if (target_.empty()) {
    return;
  }
  if (step_ >= target_.size()) {
    // A click after the last move starts a new replay.
    set_replay_mode(true);
    return;
  }
  if (!point) {
    return;
  }
  const auto expected = target_point();
  if (!student_to_move()) {
    // The program's reply is pending. A click on its point plays it at once (the pending reply
    // then finds the position changed and is dropped); any other click is ignored, never held
    // against the student.
    if (expected && *expected == *point) {
      const JosekiMove move = target_[step_];
      ++step_;
      attempts_ = 0;
      host_.play_move(move);
      schedule_replay_reply();
    }
    return;
  }
  if (expected && *expected == *point) {
    replay_right();
  } else {
    replay_wrong(point);
  }
}

void JosekiTraining::replay_tenuki() {
  // A pass is right only if the line itself has a tenuki next and the student is to move.
  if (step_ < target_.size() && is_tenuki(target_[step_]) && student_to_move()) {
    replay_right();
  } else if (!target_.empty() && step_ < target_.size()) {
    replay_wrong(std::nullopt);
  }
}

void JosekiTraining::replay_right() {
  const JosekiMove move = target_[step_];
  // The step advances before the move is played, so an overlay drawn meanwhile already belongs to
  // the next move.
  ++step_;
  attempts_ = 0;
  view_.delete_tag("replay_hint");
  view_.delete_tag("exact_hint");
  host_.play_move(move);
  schedule_replay_reply();
}

void JosekiTraining::replay_wrong(std::optional<BoardPoint> point) {
  ++attempts_;
  if (point && settings_.get_bool("replay_show_wrong_click")) {
    remove_later(view_.draw_ring(*point, 0.3, "red", 3, "wrong_replay_click"));
  }
  // With a limit of 3 the third miss shows the exact point. The old ring is deleted first, so
  // further misses do not stack rings, and a tenuki has no point to show.
  if (attempts_ >= settings_.replay_max_attempts()) {
    view_.delete_tag("exact_hint");
    if (const auto exact = target_point()) {
      view_.draw_ring(*exact, 0.4, "#00FF00", 2, "exact_hint");
    }
  }
}

void JosekiTraining::schedule_replay_reply() {
  if (!play_as_color_ || step_ >= target_.size() || target_[step_].color == *play_as_color_) {
    return;
  }
  const auto generation = replay_generation_;
  const auto version = navigator_.position_version();
  scheduler().after(
      kReplyDelayMs, [this, alive = std::weak_ptr<char>(alive_), generation, version] {
        if (alive.expired()) return;
        // The generation catches a newly chosen line and the version a changed position, such as
        // the student having played the reply by a click.
        if (generation != replay_generation_ || version != navigator_.position_version() ||
            !replay_active() || step_ >= target_.size()) {
          return;
        }
        const JosekiMove move = target_[step_];
        ++step_;
        attempts_ = 0;
        host_.play_move(move);
      });
}

void JosekiTraining::draw_overlay() {
  if (!replay_active() || target_.empty() || step_ >= target_.size()) {
    return;
  }
  const auto point = target_point();
  // A tenuki has no point, so no hint is drawn for it.
  if (!point) return;
  if (settings_.get_bool("replay_hint_region") && student_to_move()) {
    view_.draw_ring(*point, 1.5, "#808080", 2, "replay_hint");
  }
  if (attempts_ >= settings_.replay_max_attempts()) {
    view_.draw_ring(*point, 0.4, "#00FF00", 2, "exact_hint");
  }
}

void JosekiTraining::remove_later(ItemId item) {
  if (item == 0) return;
  // The guarded pointer turns null when the canvas is destroyed. The task uses nothing else of
  // this object, so it needs no alive check.
  QPointer<Canvas> canvas(view_.canvas());
  scheduler().after(kWrongMarkMs, [canvas, item] {
    if (canvas) canvas->delete_item(item);
  });
}

}  // namespace vemu

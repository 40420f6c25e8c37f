/*
 * Replays a stored game on the second board, letting the user guess each next move or have the
 * moves play by themselves. Opening a game starts an ordinary study session, then fills the
 * controller's move list from the SGF text and takes over the board's click handler. The board's
 * navigation index is the shared position: it names the next move to guess, and both clicks and
 * automatic steps push it forward. Job ids of zero mean that nothing is scheduled.
 */
#include <cmath>

#include <fmt/format.h>

#include "core/sgf/sgf_parser.h"
#include "core/util/logging.h"
#include "gui/games/study_session.h"
#include "gui/toolkit/prompts.h"

namespace vemu {

bool GameStudySession::view_game(std::optional<std::int64_t> game_id,
                             const StudyGamesSettings& settings) {
  // A failed start returns before any view state or button is touched.
  if (!start_study(game_id, settings, std::string("guess_next_move"))) {
    return false;
  }
  view_mode_ = true;
  view_correct_count_ = 0;
  view_total_count_ = 0;
  load_view_moves();

  if (panel_.auto_button) {
    panel_.auto_button->setText("▶ Auto");
    panel_.auto_button->setEnabled(true);
    connect_button(panel_.auto_button, [this] { view_toggle_auto(); });
  }
  if (panel_.back_button) {
    panel_.back_button->setText("◀ Back");
    panel_.back_button->setEnabled(true);
    connect_button(panel_.back_button, [this] { exit_view_mode(); });
  }
  board2_->enable_navigation();
  board2_->nav_goto_start();
  board2_->on_click = [this](int x, int y) { view_on_board_click(x, y); };
  return true;
}

void GameStudySession::load_view_moves() {
  const SGFSummary summary = SGFParser().parse(game_->text_or("SGF", ""));
  std::size_t count = summary.moves.size();
  // The limit counts SGF moves before filtering: 0 keeps the whole game, while 50 on a 200-move
  // game reads the first 50, passes among them included.
  const int limit = setting_int("view_moves_limit", 0);
  if (limit > 0 && static_cast<std::size_t>(limit) < count) {
    count = static_cast<std::size_t>(limit);
  }
  controller_->played_moves.clear();
  controller_->board_stones.clear();
  for (std::size_t i = 0; i < count; ++i) {
    const SGFMove& move = summary.moves[i];
    if (move.point.size() != 2) {
      continue;
    }
    // SGF letters become zero-based coordinates, so "dd" gives (3, 3) and "tt" gives (19, 19),
    // which the range check drops. Dropped moves take no place in played_moves, so its indexes
    // count stones, not SGF moves.
    const int x = move.point[0] - 'a';
    const int y = move.point[1] - 'a';
    if (x < 0 || x > 18 || y < 0 || y > 18) {
      continue;  // a pass, or a point off the 19x19 board
    }
    const StoneColor color = move.color == "B" ? StoneColor::BLACK : StoneColor::WHITE;
    controller_->played_moves.push_back({x, y, color});
    controller_->board_stones[StudyPoint{x, y}] = color;
  }
}

void GameStudySession::view_on_board_click(int x, int y) {
  if (!controller_ || !board2_) {
    return;
  }
  // The answer to the previous click is still on its way; one click shows one move.
  if (view_advance_job_ != 0) {
    return;
  }
  const int index = board2_->navigation_move_index;
  const auto& moves = controller_->played_moves;
  if (index >= static_cast<int>(moves.size())) {
    prompts().show_info("End", "No more moves to guess!");
    return;
  }
  const DiagramMove& move = moves[static_cast<std::size_t>(index)];
  const bool correct = move.x == x && move.y == y;
  // With the hint switched off, a wrong click skips the 500 ms pause and is counted at once below.
  if (!correct && setting_flag("show_wrong_click_hint", true)) {
    board2_->show_wrong_click_hint(x, y);
    view_advance_job_ = scheduler().after(500, [this] {
      view_advance_job_ = 0;
      view_advance_after_click(false);
    });
    return;
  }
  view_advance_after_click(correct);
}

void GameStudySession::view_advance_after_click(bool is_correct) {
  if (!board2_) {
    return;
  }
  board2_->nav_forward_1();
  // Counting before the division keeps the divisor at 1 or more. Two correct out of three gives
  // 66.67, shown as 67%.
  ++view_total_count_;
  if (is_correct) {
    ++view_correct_count_;
  }
  const double accuracy = static_cast<double>(view_correct_count_) / view_total_count_ * 100.0;
  if (panel_.attempts_label) {
    panel_.attempts_label->setText(QString::fromStdString(
        fmt::format("Correct: {}/{} ({}%)", view_correct_count_, view_total_count_,
                    static_cast<int>(std::nearbyint(accuracy)))));
  }
}

void GameStudySession::view_toggle_auto() {
  if (!board2_) {
    return;
  }
  view_auto_delay_ = setting_int("view_auto_delay", 1000);
  view_auto_playing_ = !view_auto_playing_;
  if (view_auto_playing_) {
    if (panel_.auto_button) {
      panel_.auto_button->setText("⏸ Pause");
    }
    view_auto_step();
  } else {
    stop_auto_play();
  }
}

void GameStudySession::view_auto_step() {
  // This job has just fired, so its id is cleared before stop_auto_play could try to cancel it.
  view_auto_job_ = 0;
  if (!view_auto_playing_ || !board2_) {
    return;
  }
  board2_->nav_forward_1();
  // Playback ends as soon as the last move is shown, without waiting for one more delay.
  if (board2_->navigation_move_index >= static_cast<int>(controller_->played_moves.size())) {
    stop_auto_play();
    return;
  }
  view_auto_job_ = scheduler().after(view_auto_delay_, [this] { view_auto_step(); });
}

void GameStudySession::stop_auto_play() {
  view_auto_playing_ = false;
  cancel(view_auto_job_);
  if (panel_.auto_button && view_mode_) {
    panel_.auto_button->setText("▶ Auto");
  }
}

void GameStudySession::exit_view_mode() {
  stop_auto_play();
  view_mode_ = false;
  if (panel_.auto_button) {
    panel_.auto_button->setText("▶ Auto");
    panel_.auto_button->setEnabled(false);
  }
  if (panel_.back_button) {
    panel_.back_button->setEnabled(false);
  }
  finish_session();
}

}  // namespace vemu

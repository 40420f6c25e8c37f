// GameStudyBoardWidget: loading a game, judging guesses, hints, showing the correct move and
// moving on to the next diagram.
#include <QLabel>

#include <algorithm>
#include <chrono>

#include "core/util/logging.h"
#include "gui/games/game_study_board_widget.h"
#include "gui/shell/shell_widgets.h"
#include "gui/study/hint_canvas.h"
#include "gui/toolkit/canvas.h"

namespace vemu {

namespace {

// Coordinates on both boards run from 0 to 18; guess() refuses the rest, and the hint squares are
// drawn against the same line count.
constexpr int kLines = 19;
// Time between the out-of-attempts message and the stone appearing. Guesses are still accepted
// during it, so the reveal has to check that its move is still open.
constexpr int kRevealDelayMs = 1000;

spdlog::logger& logger() { return log("game_study_window"); }

}  // namespace

// Replaces all state of the previous game before drawing, then draws the boards and adds the hint
// square last, because a board redraw would remove it. The move clock starts at the end, so
// loading time is not charged to the first move.
void GameStudyBoardWidget::load_game(const std::string& sgf_text,
                                     const GameStudyOptions& new_options) {
  try {
    // A reveal left over from the previous game would otherwise fire into the new one; with both
    // games at the same move index, its own check would not stop it.
    cancel_pending_reveal();
    renderer_.emplace(sgf_text);
    total_moves = renderer_->total_moves;
    options = new_options;
    diagrams = renderer_->generate_diagrams(options.diagram_mode, options.moves_per_diagram);
    current_diagram.reset();
    if (!diagrams.empty()) current_diagram = diagrams.front();
    diagram_index = 0;
    current_move_index = 0;
    board_stones.clear();
    played_moves.clear();
    move_guesser = MoveGuesser(options.max_attempts);
    hint_system = HintSystem();
    board2_hint_shown_ = false;
    draw_board1();
    draw_board2();
    show_next_move_hints();
    update_labels();
    move_start_time = clock_.now();
  } catch (const std::exception& e) {
    logger().error("Failed to load game: {}", e.what());
    // An empty renderer_ is what marks "no game": next_move() then yields nothing and guess()
    // returns at once, so a half-loaded game cannot be played. The rethrow lets the caller give up
    // as well.
    renderer_.reset();
    throw;
  }
}

bool GameStudyBoardWidget::is_game_completed() const {
  // current_move_index counts the moves already placed, so a game of 200 moves is complete at 200,
  // while the move to guess is always number index + 1.
  return renderer_.has_value() && current_move_index >= total_moves;
}

std::optional<DiagramMove> GameStudyBoardWidget::next_move() const {
  if (!renderer_) return std::nullopt;
  return renderer_->get_move_at(current_move_index + 1);
}

void GameStudyBoardWidget::_on_board1_click(int px, int py) {
  if (const auto point = board1_geometry.point_at(px, py)) {
    guess(point->x, point->y);
  }
}

void GameStudyBoardWidget::_on_board2_click(int px, int py) {
  if (const auto point = board2_geometry.point_at(px, py)) {
    guess(point->x, point->y);
  }
}

void GameStudyBoardWidget::guess(int x, int y) {
  if (!renderer_ || is_game_completed()) return;
  // Checked before check_guess(), so a point off the board does not use up an attempt.
  if (x < 0 || y < 0 || x >= kLines || y >= kLines) return;
  const auto target = next_move();
  if (!target) return;
  const auto [correct, distance] = move_guesser.check_guess(x, y, target->x, target->y);
  if (correct) {
    on_correct_guess();
  } else {
    on_wrong_guess(distance);
  }
}

void GameStudyBoardWidget::place_next_move() {
  const auto move = next_move();
  if (!move) return;
  board_stones[StudyPoint{move->x, move->y}] = move->color;
  played_moves.push_back(*move);
  // Advanced last, since next_move() is derived from it; from here on it names the following move.
  ++current_move_index;
}

void GameStudyBoardWidget::clear_hints() {
  clear_hint_from_canvas(*board1_canvas_);
  clear_hint_from_canvas(*board2_canvas_);
  // Without a region, show_board2_hint() stops early instead of drawing the square of a move that
  // has already been placed.
  hint_system.hint_region.reset();
  board2_hint_shown_ = false;
}

void GameStudyBoardWidget::on_correct_guess() {
  cancel_pending_reveal();
  const auto now = clock_.now();
  const double spent =
      move_start_time ? std::chrono::duration<double>(now - *move_start_time).count() : 0.0;
  place_next_move();
  clear_hints();
  draw_board2();
  update_labels();
  if (options.hide_move_numbers) draw_board1();

  // Copied before reset_attempts(), because both the feedback and the on_move_completed callback
  // need the attempt count of the move just guessed.
  const GuessStatistics statistics = move_guesser.get_statistics();
  if (statistics.current_attempts == 1) {
    set_feedback(QStringLiteral("✓ Correct! First try!"), QStringLiteral("green"));
  } else {
    set_feedback(QStringLiteral("✓ Correct! (%1 attempts)").arg(statistics.current_attempts),
                 QStringLiteral("green"));
  }
  move_guesser.reset_attempts();
  move_start_time = now;
  // Must follow place_next_move(), as the choice of diagram depends on the advanced move index.
  change_diagram_if_needed();
  // After every redraw above, so that none of them removes the new square.
  show_next_move_hints();
  update_labels();
  if (on_move_completed) on_move_completed(spent, statistics);
  // Comes last so that it replaces the "Correct!" message after the final move.
  if (is_game_completed()) set_feedback(QStringLiteral("Game completed!"), QStringLiteral("blue"));
}

void GameStudyBoardWidget::on_wrong_guess(int distance) {
  set_feedback(shell::qs(MoveGuesser::get_feedback_message(distance)), QStringLiteral("red"));
  update_labels();
  const int attempts = move_guesser.current_attempts;
  // The count includes the guess just judged: with hint_board2_after at 2, the third wrong guess
  // brings up the square. If max_attempts is 3, that same guess also runs out of attempts, and the
  // message below replaces the hint's.
  if (options.hint_board2_enabled && attempts > options.hint_board2_after) show_board2_hint();
  if (attempts >= move_guesser.max_attempts) {
    set_feedback(QStringLiteral("Out of attempts! Showing correct move..."), QStringLiteral("red"));
    // One pending reveal at a time; it shows the move only if that move is still the one to
    // guess (a late right guess or Skip Move may have placed it meanwhile).
    cancel_pending_reveal();
    const int move_index = current_move_index;
    pending_reveal_ = scheduler_.after(kRevealDelayMs, [this, move_index] {
      // The timer has fired, so its handle is dropped first; show_correct_move() calls
      // cancel_pending_reveal(), which would otherwise cancel a job that is already running.
      pending_reveal_ = 0;
      if (current_move_index == move_index) show_correct_move();
    });
  }
}

void GameStudyBoardWidget::cancel_pending_reveal() {
  if (pending_reveal_ != 0) {
    scheduler_.cancel(pending_reveal_);
    pending_reveal_ = 0;
  }
}

// Both boards share one region, sized for the larger enabled setting: sizes 5 and 7 give a square
// of 7 on each. A disabled board counts as 0, and with both at 0 no region is created.
void GameStudyBoardWidget::show_next_move_hints() {
  const auto target = next_move();
  if (!target) return;
  const int size1 = options.hint_board1_enabled ? options.hint_board1_size : 0;
  const int size2 = options.hint_board2_enabled ? options.hint_board2_size : 0;
  const int size = std::max(size1, size2);
  if (size <= 0) return;
  const HintRegion region = hint_system.create_hint(target->x, target->y, size);
  if (size1 > 0) {
    draw_hint_on_canvas(*board1_canvas_, region, board1_geometry.size, kLines,
                        board1_geometry.margin, board1_geometry.cell);
  }
  // Only a delay of 0 draws on Board 2 right away; otherwise the region waits in hint_system until
  // show_board2_hint() is called.
  if (size2 > 0 && options.hint_board2_after == 0) {
    draw_hint_on_canvas(*board2_canvas_, region, board2_geometry.size, kLines,
                        board2_geometry.margin, board2_geometry.cell);
    board2_hint_shown_ = true;
  }
}

void GameStudyBoardWidget::show_board2_hint() {
  if (!renderer_ || !options.hint_board2_enabled) {
    logger().info("Board 2 hint not available");
    return;
  }
  if (options.hint_board2_size == 0) {
    set_feedback(QStringLiteral("Hints are disabled (hint size = 0)"), QStringLiteral("gray"));
    return;
  }
  if (!hint_system.hint_region) {
    logger().info("No hint region for the current move");
    return;
  }
  const HintRegion& region = *hint_system.hint_region;
  // Removes a square drawn earlier for this move, so repeated calls do not stack several on the
  // canvas.
  clear_hint_from_canvas(*board2_canvas_);
  draw_hint_on_canvas(*board2_canvas_, region, board2_geometry.size, kLines, board2_geometry.margin,
                      board2_geometry.cell);
  board2_hint_shown_ = true;
  // The side of the square actually drawn, which is the larger of the two boards' sizes.
  set_feedback(QStringLiteral("Hint shown! Move is in %1×%1 gray region").arg(region.size),
               QStringLiteral("orange"));
}

void GameStudyBoardWidget::show_correct_move() {
  if (!renderer_ || is_game_completed()) return;
  const auto move = next_move();
  if (!move) return;
  cancel_pending_reveal();
  place_next_move();
  clear_hints();
  draw_board2();
  if (options.hide_move_numbers) draw_board1();
  update_labels();
  set_feedback(QStringLiteral("Correct move was at (%1, %2)").arg(move->x).arg(move->y),
               QStringLiteral("blue"));
  move_guesser.reset_attempts();
  move_start_time = clock_.now();
  change_diagram_if_needed();
  show_next_move_hints();
  update_labels();
}

// Moves on once the next move lies past the current diagram. If that diagram ends at move 25,
// placing move 25 makes wanted 26 and selects the diagram whose range holds 26. When none does, as
// after the last move, the current diagram stays.
void GameStudyBoardWidget::change_diagram_if_needed() {
  if (!current_diagram) return;
  const int wanted = current_move_index + 1;
  if (wanted <= current_diagram->end_move) return;
  const auto found = std::find_if(diagrams.begin(), diagrams.end(), [wanted](const auto& d) {
    return d.start_move <= wanted && wanted <= d.end_move;
  });
  if (found == diagrams.end()) return;
  diagram_index = static_cast<int>(found - diagrams.begin());
  current_diagram = *found;
  draw_board1();
  draw_board2();
  update_labels();
}

}  // namespace vemu

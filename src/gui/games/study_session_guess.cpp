/*
 * Judges guesses and shows their outcome. A click from either board enters on_board_click, which
 * asks the controller; a correct guess goes on to advance_move, which calls back into
 * on_move_completed to redraw, report and, after the last move, schedule the end. A wrong guess
 * goes to on_wrong_guess, which shows a hint or, after enough attempts, places the move through
 * the same advance_move path. The sequential methods at the end take chunks back and share the
 * redraw step. The controller holds the position throughout; the session adds the counters and
 * feedback.
 */
#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "core/util/logging.h"
#include "gui/games/study_session.h"

namespace vemu {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Needs a running study, as controller_ is not checked. The time runs on the injected clock_, not
// on the ticks of the session clock.
double GameStudySession::seconds_on_move() const {
  const auto elapsed = clock_.now() - controller_->move_start_time;
  return std::chrono::duration<double>(elapsed).count();
}

void GameStudySession::on_board_click(int x, int y) {
  if (!controller_) {
    return;
  }
  if (is_paused_) {
    set_feedback("Game is paused - Resume to continue guessing", "orange");
    return;
  }
  try {
    const GuessResult result = controller_->check_guess(x, y);
    // Counted after check_guess has returned, so a guess that throws is not counted. Both counters
    // must be raised before advance_move, because on_move_completed shows them from within that
    // call.
    ++total_attempts_;
    if (result.is_correct) {
      // A chunk placed again after "◀ Prev Chunk" is practice: its moves were counted already.
      if (!result.is_repeat) {
        ++successful_moves_;
      }
      clear_hints();
      const int attempts = controller_->move_guesser.current_attempts;
      controller_->advance_move(result.x, result.y, result.color, attempts, seconds_on_move());
    } else {
      on_wrong_guess(x, y, result);
    }
  } catch (const std::exception& e) {
    set_feedback(q(std::string("Error: ") + e.what()), "red");
  }
}

void GameStudySession::on_wrong_guess(int x, int y, const GuessResult& result) {
  const int attempts = controller_->move_guesser.current_attempts;
  if (setting_flag("show_wrong_click_hint", true)) {
    board2_->show_wrong_click_hint(x, y);
    // Without this, an earlier click's job would wipe the new mark too soon: with wrong clicks at
    // 0 and 300 ms, the mark now goes at 800 ms and not at 500.
    cancel(wrong_click_job_);
    wrong_click_job_ = scheduler().after(500, [this] {
      wrong_click_job_ = 0;
      if (board2_) {
        board2_->clear_wrong_click_hint();
      }
    });
  }

  const bool guess_mode = controller_->game_mode == "guess_next_move";
  const int auto_after = settings_.guess_auto_place_after;
  // 0 turns automatic placing off. With a value of 3, the move is placed when the attempts on it
  // reach 3. The wrong guess was already counted as an attempt, and the placed move does not count
  // as a success.
  if (guess_mode && auto_after > 0 && attempts >= auto_after) {
    const double time_taken = seconds_on_move();
    const auto move =
        controller_->diagram_renderer->get_move_at(controller_->current_move_index + 1);
    if (move) {
      controller_->advance_move(move->x, move->y, move->color, attempts, time_taken);
    }
    // advance_move runs on_move_completed and the window's move_completed hook, so the controller
    // is tested again before it is used further.
    if (!controller_) {
      return;
    }
    clear_hints();
    // The completion message of the last move stays; otherwise say why the move appeared.
    if (!controller_->is_game_completed()) {
      set_feedback(
          q(fmt::format("Max attempts reached ({}). Correct move placed automatically.", attempts)),
          "orange");
    }
    update_attempt_stats();
    return;
  }

  const double distance = result.distance;
  const int initial = settings_.guess_initial_hint_size;
  // The hint shrinks with each attempt and max keeps it from going negative. Starting at 5 and
  // reduced by 2, attempts 1 to 4 give 5, 3, 1 and 0; at 0 the message says there are no more
  // hints.
  if (guess_mode && initial > 0) {
    const int reduced =
        std::max(0, initial - (attempts - 1) * settings_.guess_hint_reduce_per_attempt);
    if (reduced > 0) {
      show_guess_hint(reduced);
      // Board 2 draws the region of side 2 x size + 1 around the move (at most 10): name that one.
      const int side = HintRegion(0, 0, 2 * reduced + 1).size;
      set_feedback(q(fmt::format("Wrong! Distance: {:.1f} - Hint: {}x{} region (Attempt {})",
                                 distance, side, side, attempts)),
                   "red");
    } else {
      set_feedback(q(fmt::format("Wrong! Distance: {:.1f} - No more hints (Attempt {})", distance,
                                 attempts)),
                   "red");
    }
  } else {
    set_feedback(
        q(fmt::format("Wrong! Distance: {:.1f} - Try again (Attempt {})", distance, attempts)),
        "red");
  }
  if (attempts >= controller_->hint_board2_after && controller_->hint_board2_enabled) {
    show_hints();
  }
  update_attempt_stats();
}

void GameStudySession::redraw_after_placed_moves_changed() {
  if (diagram_window_) {
    diagram_window_->render_diagram();
  }
  // The index is set before render_board so that the board is drawn with the new last move. With
  // navigation off it stays untouched. Taking a chunk back uses the same step, where the number of
  // played moves may drop.
  if (board2_->navigation_enabled) {
    board2_->navigation_move_index = static_cast<int>(controller_->played_moves.size());
  }
  board2_->render_board();
  board2_->show_hint();
}

void GameStudySession::on_move_completed(int move_num, int /*x*/, int /*y*/, StoneColor /*color*/,
                                         int attempts, double time_taken) {
  redraw_after_placed_moves_changed();

  if (const auto chunk = controller_->get_current_sequential_chunk()) {
    // A move was just placed, so a count of 0 means that the controller has already gone on to the
    // next chunk; chunk_size is then the size of that new chunk.
    if (chunk->placed_count == 0) {
      set_feedback(q(fmt::format("Chunk completed! Move {} placed. Memorize next {} moves",
                                 move_num, chunk->chunk_size)),
                   "blue");
    } else {
      set_feedback(q(fmt::format("Correct! Move {} placed. {}/{} moves in chunk.", move_num,
                                 chunk->placed_count, chunk->chunk_size)),
                   "green");
    }
  } else {
    set_feedback(
        q(fmt::format("Correct! Move {} in {} attempts ({:.1f}s)", move_num, attempts, time_taken)),
        "green");
  }
  update_attempt_stats();
  show_hints();

  const bool completed = controller_->is_game_completed();
  // The hook is called for each placed move, not just the last. Its result matters only for a
  // completed game, as nothing else follows here otherwise.
  if (hooks_.move_completed && hooks_.move_completed(move_num, completed)) {
    return;
  }
  if (completed) {
    set_feedback("Game completed! Well done!", "blue");
    cancel(finish_job_);
    // Finishing at once would destroy the controller while its advance_move is still running. The
    // delay also leaves the message readable for two seconds.
    finish_job_ = scheduler().after(2000, [this] {
      finish_job_ = 0;
      finish_session();
    });
  }
}

void GameStudySession::on_diagram_changed(int /*diagram_index*/, int /*total_diagrams*/) {
  if (diagram_window_) {
    diagram_window_->render_diagram();
  }
}

void GameStudySession::show_hints() {
  if (!controller_) {
    return;
  }
  // Board 1 gets no hint in sequential mode, where the moves are placed from memory on Board 2.
  if (controller_->game_mode != "sequential_memorization" && diagram_window_) {
    diagram_window_->show_hint();
  }
  if (board2_) {
    board2_->show_hint();
  }
}

void GameStudySession::clear_hints() {
  if (diagram_window_) {
    diagram_window_->clear_hint();
  }
  if (board2_) {
    board2_->clear_hint();
  }
}

void GameStudySession::show_guess_hint(int hint_size) {
  // This clears the hints on both boards, although a positive size draws on Board 2 alone.
  if (hint_size <= 0) {
    clear_hints();
    return;
  }
  if (!controller_ || !controller_->diagram_renderer || !board2_) {
    return;
  }
  // current_move_index + 1 is the move to be guessed next; after the last move there is none and
  // nothing is drawn.
  const auto move = controller_->diagram_renderer->get_move_at(controller_->current_move_index + 1);
  if (move) {
    board2_->show_hint_at(move->x, move->y, hint_size);
  }
}

// ---- Sequential memorisation --------------------------------------------------------------------

void GameStudySession::sequential_back_chunk() {
  if (!controller_) {
    return;
  }
  controller_->sequential_go_back_chunk();
  redraw_after_placed_moves_changed();
  if (const auto chunk = controller_->get_current_sequential_chunk()) {
    // chunk_start counts the moves before the chunk, so 1 is added for display: a start of 10 with
    // size 5 reads "11-15".
    set_feedback(q(fmt::format("Returned to chunk {}-{}. {}/{} moves placed.",
                               chunk->chunk_start + 1, chunk->chunk_start + chunk->chunk_size,
                               chunk->placed_count, chunk->chunk_size)),
                 "blue");
  }
}

void GameStudySession::sequential_nav_back_10() {
  if (!controller_ || !board2_) {
    return;
  }
  const auto chunk = controller_->get_current_sequential_chunk();
  // If ten steps back would reach or pass the start of the chunk, the whole chunk is taken back
  // instead. With a chunk starting at 20, index 28 gives 18 and takes it back, while index 35
  // gives 25 and just browses.
  if (chunk && board2_->navigation_move_index - 10 <= chunk->chunk_start) {
    sequential_back_chunk();
  } else {
    board2_->nav_back_10();
  }
}

}  // namespace vemu

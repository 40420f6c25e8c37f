// The problems mode: solving the problem shown — the student's moves, the program's answers, the
// hint, the check, the solution, starting over, and recording each try.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>

#include "core/util/logging.h"
#include "gui/problems/problem_board_view.h"
#include "gui/problems/problems_mode.h"
#include "gui/shell/shell_widgets.h"
#include "gui/toolkit/prompts.h"

namespace vemu {

using shell::qs;

namespace {

spdlog::logger& logger() { return log("problems_mode"); }

// Shared by a click that solves the problem, by the program's reply and by _check(), so the three
// report a solved problem in the same words.
const char* kSolvedText = "✓ Correct! Problem solved.";

// Any character other than 'B' counts as White.
std::string colour_name(char c) { return c == 'B' ? "Black" : "White"; }

}  // namespace

// Clearing the list matters as much as cancelling: a non-empty timers_ is what makes
// _on_board_click() and _hint() ignore the student, so handles left behind would lock the board.
void ProblemsMode::_cancel_timers() {
  for (TimerHandle handle : timers_) scheduler().cancel(handle);
  timers_.clear();
}

void ProblemsMode::_redraw() {
  if (!solver_ || board_view_ == nullptr) return;
  std::optional<std::pair<int, int>> last;
  // The newest move is passed separately so that the view can mark it; on an untouched position
  // `last` stays empty.
  if (!solver_->moves().empty()) {
    const auto& [c, x, y] = solver_->moves().back();
    last = std::make_pair(x, y);
  }
  board_view_->show(solver_->board(), last);
}

// The feedback is set even when no problem is shown; the description is then left as it is. Index
// 2 of 10 problems reads "Problem 3 of 10", or "Review: problem 3 of 10 due" while reviewing.
void ProblemsMode::_update_texts() {
  if (feedback_ != nullptr) feedback_->setText(qs(feedback_text_));
  if (description_ == nullptr || !current_problem_ || !current_index_) return;
  std::string text = current_problem_->question.empty()
                         ? colour_name(current_problem_->to_play) + " to play."
                         : current_problem_->question;
  const std::string comment = solver_ ? solver_->current_comment() : std::string();
  if (!comment.empty()) text += "\n\n" + comment;
  text += "\n\n" + current_problem_->level + " · " + current_problem_->type + "\n" +
          (reviewing_ ? "Review: problem " : "Problem ") + std::to_string(*current_index_ + 1) +
          " of " + std::to_string(problems_.size()) + (reviewing_ ? " due" : "");
  description_->setPlainText(qs(text));
}

void ProblemsMode::_on_board_click(int x, int y) {
  // Pending timers mean that a reply or a solution step is still to come, and a move played in
  // between would put the solver on another line. After the solution has been shown the board
  // stays closed until _reset() clears the flag.
  if (!solver_ || !timers_.empty() || solution_shown_) return;
  const ProblemSolver::PlayResult result = solver_->play(x, y);
  if (!result.played) return;
  // Tested before the verdict, so a move outside the tree gets its own message whatever the
  // verdict is.
  if (!result.on_tree) {
    feedback_text_ = "✗ Wrong: that move is not among the answers.";
  } else if (solver_->verdict() == ProblemVerdict::Right) {
    feedback_text_ = kSolvedText;
  } else if (solver_->verdict() == ProblemVerdict::Wrong) {
    feedback_text_ = "✗ Wrong.";
  } else {
    feedback_text_ =
        "Good. " + colour_name(current_problem_->to_play == 'B' ? 'W' : 'B') + " answers...";
  }
  _redraw();
  _update_texts();
  _after_student_move();
}

void ProblemsMode::_after_student_move() {
  // The try is recorded before a reply is scheduled, so a move that already decides the problem
  // counts at once and does not wait for the timer.
  _end_try_if_decided();
  if (!solver_->pending_reply()) return;
  // The timer may fire after the mode is gone, so the callback holds a guarded pointer and does
  // nothing once that is null.
  QPointer<ProblemsMode> self(this);
  timers_.push_back(scheduler().after(kReplyDelayMs, [self] {
    if (self) self->_play_reply();
  }));
}

void ProblemsMode::_play_reply() {
  // The timer has fired, so its handle goes first. Every path out of this method then leaves the
  // board open to the student again, even when there is no reply to play.
  timers_.clear();
  if (!solver_ || !solver_->play_reply()) return;
  switch (solver_->verdict()) {
    case ProblemVerdict::Right:
      feedback_text_ = kSolvedText;
      break;
    case ProblemVerdict::Wrong:
      feedback_text_ = "✗ Wrong: see the answer on the board.";
      break;
    case ProblemVerdict::Open:
      feedback_text_ = "Good so far. " + colour_name(current_problem_->to_play) + " to play.";
      break;
  }
  _redraw();
  _update_texts();
  _end_try_if_decided();
}

void ProblemsMode::_end_try_if_decided() {
  // Called after the student's move and again after the reply; try_recorded_ lets only the first
  // decision count until _reset() starts a new try. Solving after two hints, for example, is
  // stored as SolvedWithHint and adds one to both session counters.
  if (!solver_ || try_recorded_) return;
  if (solver_->verdict() == ProblemVerdict::Right) {
    _record(hints_used_ > 0 ? ProblemOutcome::SolvedWithHint : ProblemOutcome::Solved, true);
  } else if (solver_->verdict() == ProblemVerdict::Wrong) {
    _record(ProblemOutcome::Failed, false);
  }
}

void ProblemsMode::_record(ProblemOutcome outcome, bool solved) {
  // Set before the database is touched, so a failed write is reported once and the same try is not
  // counted again. The session counters grow even without a database.
  try_recorded_ = true;
  ++attempts_;
  if (solved) ++solved_count_;
  _update_statistics();
  if (!db_ || !current_index_) return;
  try {
    db_->record_try(problems_[*current_index_], outcome, _today());
  } catch (const std::exception& e) {
    logger().error("Failed to record the try: {}", e.what());
    prompts().show_error("Error", std::string("Failed to record the try: ") + e.what());
  }
  _update_review_button();
}

void ProblemsMode::_hint() {
  if (!solver_ || !timers_.empty()) return;
  const auto target = solver_->next_right_move();
  // A negative coordinate is no point on the board, so no square can be drawn around it and it is
  // treated like a missing answer.
  if (!target || target->first < 0) {
    feedback_text_ = solver_->verdict() == ProblemVerdict::Open
                         ? "No hint here."
                         : "No hint: press 🔄 Reset to try again.";
    _update_texts();
    return;
  }
  // Presses one to four give sides 7, 5, 3 and 1; the index is capped at the last entry, so later
  // presses stay at 1.
  const int size = kHintSizes[std::min<std::size_t>(static_cast<std::size_t>(hints_used_),
                                                    std::size(kHintSizes) - 1)];
  ++hints_used_;
  _redraw();
  board_view_->show_hint(hints_.create_hint(target->first, target->second, size));
  feedback_text_ = "💡 The answer lies in the grey square.";
  _update_texts();
}

// Only reads the verdict and changes the message: checking neither records the try nor counts as a
// hint.
void ProblemsMode::_check() {
  if (!solver_) return;
  switch (solver_->verdict()) {
    case ProblemVerdict::Right:
      feedback_text_ = kSolvedText;
      break;
    case ProblemVerdict::Wrong:
      feedback_text_ = "✗ This line does not work. Press 🔄 Reset to try again.";
      break;
    case ProblemVerdict::Open:
      feedback_text_ = solver_->moves().empty() ? "Play a move on the board first."
                                                : "✓ So far so good: keep going.";
      break;
  }
  _update_texts();
}

void ProblemsMode::_solution() {
  if (!solver_) return;
  // A reply still waiting would otherwise be played into the solver that is reset below.
  _cancel_timers();
  // Looking at the solution counts as a failure only while the try is undecided; a problem already
  // solved keeps its result.
  if (!try_recorded_) _record(ProblemOutcome::Failed, false);
  solution_shown_ = true;
  solver_->reset();
  _redraw();
  feedback_text_ = "👁️ Solution:";
  _update_texts();
  const std::vector<int> line = solver_->solution_line();
  QPointer<ProblemsMode> self(this);
  for (std::size_t step = 0; step < line.size(); ++step) {
    const bool last = step + 1 == line.size();
    // All steps are scheduled now at growing delays: a line of three moves plays at 700, 1400 and
    // 2100 ms. Their handles keep clicks and hints blocked meanwhile.
    timers_.push_back(scheduler().after(static_cast<int>(step + 1) * kSolutionStepMs, [self, step,
                                                                                       last] {
      if (!self || !self->solver_) return;
      const std::vector<int> moves = self->solver_->solution_line();
      const std::size_t played = self->solver_->moves().size();
      // A step plays only if exactly the moves before it are on the board, so one move that fails
      // stops the rest from being played out of order.
      if (played == step && step < moves.size()) {
        const ProblemNode& n = self->current_problem_->nodes[static_cast<std::size_t>(moves[step])];
        if (n.color == self->current_problem_->to_play) {
          self->solver_->play(n.x, n.y);
        } else {
          self->solver_->play_reply();
        }
      }
      self->feedback_text_ = last ? "👁️ Solution shown. Press 🔄 Reset to try it yourself."
                                  : "👁️ Solution:";
      self->_redraw();
      self->_update_texts();
      if (last) self->timers_.clear();
    }));
  }
}

void ProblemsMode::_reset() {
  if (!solver_) return;
  // Must precede the solver's reset, or a delayed reply or solution step would play into the new
  // try.
  _cancel_timers();
  solver_->reset();
  hints_used_ = 0;
  solution_shown_ = false;
  try_recorded_ = false;
  feedback_text_ = colour_name(current_problem_->to_play) + " to play.";
  _redraw();
  _update_texts();
}

}  // namespace vemu

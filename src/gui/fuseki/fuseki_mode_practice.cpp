// The fuseki mode's practice against the professionals' replies and its SM-2 quiz.

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <fmt/format.h>

#include "core/util/logging.h"
#include "gui/fuseki/fuseki_mode.h"
#include "gui/shell/shell_widgets.h"

namespace vemu {

using shell::qs;

namespace {

// How long a quiz answer stays on the board before the next position.
constexpr int kQuizNextDelayMs = 2500;

// Any character other than 'W' reads as Black.
const char* side_name(char color) { return color == 'W' ? "White" : "Black"; }

std::string judged_text(const fuseki::Judgement& j) {
  return fuseki::display_point(j.move.x, j.move.y) + ": " + j.text;
}

}  // namespace

// Leaves practice or quiz but keeps line_ and current_index_, so the position on the board can be
// explored further. Cancelling the timer stops a pending _next_quiz_card from replacing it.
void FusekiMode::_start_study_mode() {
  scheduler().cancel(quiz_timer_);
  quiz_timer_ = 0;
  mode_ = Mode::Study;
  practice_.reset();
  quiz_answered_ = false;
  _set_mode_buttons();
  _show_position();
}

// Practice starts from the shown position, not the end of line_, and the student takes the side to
// move: after five moves that is White. While the collection is not ready, only the buttons are
// refreshed and the mode stays as it was.
void FusekiMode::_start_practice() {
  if (!ready_ || !source_) {
    _set_mode_buttons();
    return;
  }
  scheduler().cancel(quiz_timer_);
  quiz_timer_ = 0;
  const fuseki::Line start = shown_moves();
  const char student = start.size() % 2 == 0 ? 'B' : 'W';
  practice_ = std::make_unique<fuseki::PracticeSession>(*source_, student, start,
                                                        options_.practice_min_games);
  practice_->begin();
  mode_ = Mode::Practice;
  ring_.reset();
  // From here the session owns the course of the game; line_ is copied from it after begin() and
  // after each judged move.
  line_ = practice_->line();
  current_index_ = static_cast<int>(line_.size());
  _set_mode_buttons();
  log("fuseki_mode")
      .info("Practice started as {} after {} moves", side_name(student), start.size());
  // The session can be over at once, for instance when too few games reach the start, and then the
  // summary replaces the invitation to play.
  if (practice_->finished()) {
    _finish_practice();
    return;
  }
  _show_position();
  _set_feedback(
      fmt::format("Practice: you play {}. Place your stone; the collection judges it "
                  "and answers with the professionals' replies.",
                  side_name(student)));
  description_->setPlainText(qs(fmt::format(
      "🎯 Practice\n\nYou play {} from {}. Each of your moves is judged by the games of the "
      "collection; the program answers with the moves the professionals chose, as often as "
      "they chose them. The practice ends when fewer than {} games remain.\n\nPositions you "
      "answer poorly come back in 🎓 Quiz.",
      side_name(student), start.empty() ? "the empty board" : "the chosen opening",
      options_.practice_min_games)));
}

// The click supplies only the point; the colour is the student's, whatever the number of moves on
// the board.
void FusekiMode::_practice_click(const fuseki::Move& clicked) {
  if (!practice_ || practice_->finished()) {
    return;
  }
  const fuseki::Move move{practice_->student(), clicked.x, clicked.y};
  const std::optional<fuseki::Judgement> judgement = practice_->play(move);
  // Without a judgement the move was not taken, so the ring, the line and the quiz store stay
  // untouched.
  if (!judgement) {
    return;
  }
  ring_ = move;
  ring_good_ = judgement->quality >= FusekiQuizStore::kQuizThreshold;
  if (quiz_store_) {
    try {
      // The stored position is the one before the student's move, which is what a quiz card has to
      // ask about. A failure to store it is logged and the practice goes on.
      quiz_store_->record_practice_answer(practice_->judged_positions().back(),
                                          practice_->student(), judgement->quality);
    } catch (const std::exception& e) {
      log("fuseki_mode").error("Could not store the quiz position: {}", e.what());
    }
  }
  line_ = practice_->line();
  current_index_ = static_cast<int>(line_.size());
  std::string text = judged_text(*judgement);
  // The judged position plus one is the line with just the student's move. If six moves were
  // judged, a line of seven has no reply yet and a line of eight ends with one.
  if (line_.size() > practice_->judged_positions().back().size() + 1) {
    const fuseki::Move& reply = line_.back();
    text += fmt::format(". {} answered {}.", side_name(reply.color),
                        fuseki::display_point(reply.x, reply.y));
  }
  if (practice_->finished()) {
    _finish_practice();
    return;
  }
  _show_position();
  _set_feedback(text, ring_good_ ? "#27ae60" : "#c0392b");
}

void FusekiMode::_finish_practice() {
  std::string text;
  std::string moves;
  for (const fuseki::Judgement& j : practice_->judgements()) {
    moves += "• " + judged_text(j) + "\n";
  }
  const std::string summary = practice_->summary_text();
  if (!practice_->judgements().empty()) {
    text = judged_text(practice_->judgements().back()) + ". ";
  }
  // The finished line stays on the board with the professionals' letters.
  mode_ = Mode::Study;
  _set_mode_buttons();
  _show_position();
  _update_quiz_button();
  _set_feedback(text + summary, "#2c3e50");
  description_->setPlainText(qs("🎯 Practice\n\n" + summary + "\n\n" + moves));
}

// Takes the due cards as a list that stays fixed for the whole round. A failed read is logged and
// treated like an empty list, which returns to Study Mode with a message.
void FusekiMode::_start_quiz() {
  if (!quiz_store_ || !ready_) {
    _set_mode_buttons();
    return;
  }
  try {
    quiz_cards_ = quiz_store_->due_cards();
  } catch (const std::exception& e) {
    log("fuseki_mode").error("Could not read the quiz: {}", e.what());
    quiz_cards_.clear();
  }
  if (quiz_cards_.empty()) {
    mode_ = Mode::Study;
    _set_mode_buttons();
    _set_feedback(
        "No quiz positions are due today. Positions you answer poorly in 🎯 Practice come back "
        "here on a spaced-repetition schedule.");
    return;
  }
  practice_.reset();
  mode_ = Mode::Quiz;
  quiz_index_ = 0;
  _set_mode_buttons();
  _next_quiz_card();
}

// Runs for the first card and then from the timer after each answer, so the handle is cleared
// first as already used. Past the last card it ends the round and returns to Study Mode.
void FusekiMode::_next_quiz_card() {
  quiz_timer_ = 0;
  ring_.reset();
  if (quiz_index_ >= quiz_cards_.size()) {
    // The count is taken before the cards are cleared, as the closing message needs it.
    const std::size_t reviewed = quiz_cards_.size();
    quiz_cards_.clear();
    mode_ = Mode::Study;
    quiz_answered_ = false;
    _set_mode_buttons();
    _update_quiz_button();
    _show_position();
    _set_feedback(fmt::format("Quiz finished: {} {} reviewed.", reviewed,
                              reviewed == 1 ? "position" : "positions"));
    return;
  }
  const FusekiQuizCard& card = quiz_cards_[quiz_index_];
  line_ = card.position;
  current_index_ = static_cast<int>(line_.size());
  // Must be false before _show_position, or the new card would appear with its continuations
  // already visible.
  quiz_answered_ = false;
  _show_position();
  const std::string prompt =
      fmt::format("Quiz {} of {}: {} to play. What did the professionals play here?",
                  quiz_index_ + 1, quiz_cards_.size(), side_name(card.student));
  _set_feedback(prompt);
  description_->setPlainText(qs(fmt::format(
      "🎓 Quiz\n\n{}\n\nClick your move on the board. The positions come back on the SM-2 "
      "schedule: a good answer sends a position further away (1 day, 6 days, then longer), a "
      "poor one brings it back tomorrow.\n\nReviewed {} {} before; last answer {} of 5.",
      prompt, card.reviews, card.reviews == 1 ? "time" : "times", card.last_quality)));
}

// Clicks during the pause after an answer are ignored, so a card is graded once per round.
void FusekiMode::_quiz_click(const fuseki::Move& clicked) {
  if (quiz_answered_ || quiz_index_ >= quiz_cards_.size()) {
    return;
  }
  const FusekiQuizCard& card = quiz_cards_[quiz_index_];
  const fuseki::Move move{card.student, clicked.x, clicked.y};
  // Uses the continuations found when the card was shown, which are in position_ although the
  // board hides them.
  const fuseki::Judgement judgement =
      fuseki::judge_in_position(shown_moves(), move, position_.continuations);
  std::string next_review;
  try {
    // The store returns the card with its new due date. If it throws, next_review stays empty and
    // the feedback omits the date, but the round continues.
    const FusekiQuizCard reviewed = quiz_store_->answer(card.card_id, judgement.quality);
    next_review = reviewed.review.due_date;
  } catch (const std::exception& e) {
    log("fuseki_mode").error("Could not store the quiz answer: {}", e.what());
  }
  // Set before the redraw, so that _show_position now reveals the letters and games along with the
  // ring.
  quiz_answered_ = true;
  ring_ = move;
  ring_good_ = judgement.quality >= FusekiQuizStore::kQuizThreshold;
  _show_position();
  _set_feedback(
      judged_text(judgement) + (next_review.empty() ? "" : " — next review on " + next_review),
      ring_good_ ? "#27ae60" : "#c0392b");
  ++quiz_index_;
  // The handle is kept so that switching to study or practice can cancel the move to the next
  // card.
  quiz_timer_ = scheduler().after(kQuizNextDelayMs, [this] { _next_quiz_card(); });
}

}  // namespace vemu

// The stage plan of the lessons mode: the show and practice stages, navigation, the transitions
// between stages and variations, and the finish of a lesson.
#include <fmt/format.h>

#include <exception>

#include "core/util/logging.h"
#include "gui/lessons/lessons_mode.h"

namespace vemu {

namespace {

// Takes a lesson through its variations one at a time: a timer plays the moves out, practice lets
// the learner step through them, and the play stages follow. _next_stage and _prev_stage pick the
// neighbouring stage from current_stage_, while current_variation_index_ selects the moves and
// current_move_ says how many of them practice shows. Once the index passes the last variation, a
// lesson with several goes on to the random stages and any other finishes. _finish_lesson reports
// and stores the figures that _record_variation gathered on the way.
spdlog::logger& mode_log() { return log("lessons_mode"); }

// Minutes are not split into hours, so 3725 seconds gives 62:05.
std::string two_digit_time(std::int64_t seconds) {
  return fmt::format("{:02d}:{:02d}", seconds / 60, seconds % 60);
}

}  // namespace

// Stores the timer's handle in the given list so that it can be cancelled later. The QPointer
// check makes a timer that fires after the mode is gone do nothing, which callbacks capturing this
// rely on.
void LessonsMode::_after(int ms, std::function<void()> callback, std::vector<TimerHandle>& into) {
  QPointer<LessonsMode> self(this);
  into.push_back(scheduler().after(ms, [self, callback = std::move(callback)] {
    if (self) {
      callback();
    }
  }));
}

void LessonsMode::_cancel_stage_timers() {
  Scheduler& timers = scheduler();
  for (TimerHandle handle : stage_timers_) {
    timers.cancel(handle);
  }
  stage_timers_.clear();
}

void LessonsMode::_enter_stage(const char* stage) {
  // Timers go first, or a show step still pending would put its stone on the board of the new
  // stage.
  _cancel_stage_timers();
  current_stage_ = stage;
  guess_mode_active_ = false;
  practice_stones_.clear();
  practice_stone_count_ = 0;
}

// Any colour other than exactly "W" counts as black. A refused move is logged but still joins
// current_moves_.
void LessonsMode::_place(const VariationMove& move) {
  const Stone stone = move.color == "W" ? Stone::white() : Stone::black();
  if (!board_.set_stone(move.x, move.y, stone)) {
    mode_log().warn("Move {} ({}, {}) refused by the board", move.color, move.x, move.y);
  }
  current_moves_.push_back(move);
}

// --- Show stage ---

void LessonsMode::_start_variation_stage() {
  if (!current_lesson_) {
    return;
  }
  const int count = static_cast<int>(current_lesson_->variations.size());
  // A lesson without variations also lands here, with index 0 against count 0, and finishes at
  // once.
  if (current_variation_index_ >= count) {
    if (count > 1) {
      _random_black_stage();
    } else {
      _finish_lesson();
    }
    return;
  }
  // Time and errors restart here, also when _prev_stage returns to the show stage, so the recorded
  // figures cover only the run since the latest showing.
  variation_start_time_ = clock_.now();
  variation_errors_count_ = 0;
  L1_counter_ = 0;
  L1_current_ = L1_;

  _enter_stage(STAGE_SHOW_VARIATION);
  target_variation_index_ = current_variation_index_;
  _show_comments(current_variation_index_);
  _show_message(fmt::format("Варіант {}", current_variation_index_ + 1));
  board_.clear_board();
  current_moves_.clear();
  _refresh_board();
  _show_next_move(0);
}

// Places one move and schedules itself for the next: of 3 moves, move 0 appears at once, moves 1
// and 2 after one and two steps of kShowStepMs, and the closing message together with move 2. An
// empty variation goes straight to the message.
void LessonsMode::_show_next_move(int index) {
  const auto& moves =
      current_lesson_->variations[static_cast<std::size_t>(current_variation_index_)].moves;
  if (index < static_cast<int>(moves.size())) {
    _place(moves[static_cast<std::size_t>(index)]);
    _refresh_board();
  }
  if (index + 1 < static_cast<int>(moves.size())) {
    _after(
        kShowStepMs, [this, index] { _show_next_move(index + 1); }, stage_timers_);
    return;
  }
  _show_message(
      fmt::format("Варіант {}\n\nВаріант показано.\nНатисніть '⏭ Наступний крок' для продовження.",
                  current_variation_index_ + 1));
}

// --- Practice stage ---

void LessonsMode::_practice_moves_stage() {
  _enter_stage(STAGE_PRACTICE_MOVES);
  target_variation_index_ = current_variation_index_;
  _show_comments(current_variation_index_);
  board_.clear_board();
  current_move_ = 0;
  current_moves_.clear();
  _refresh_board();
  _show_message(fmt::format(
      "Варіант {}\n\nПройдіть декілька разів по ходах варіанту самостійно.\n\nКлікайте на "
      "дошці для розміщення каменів.\n\nПісля завершення натисніть '⏭ Наступний крок'.",
      current_variation_index_ + 1));
}

// Builds the position from nothing: the first current_move_ moves, then the learner's own stones.
// With current_move_ at 3, moves 0, 1 and 2 are placed.
void LessonsMode::_rebuild_practice_board() {
  board_.clear_board();
  current_moves_.clear();
  const auto& moves =
      current_lesson_->variations[static_cast<std::size_t>(current_variation_index_)].moves;
  for (int i = 0; i < current_move_ && i < static_cast<int>(moves.size()); ++i) {
    _place(moves[static_cast<std::size_t>(i)]);
  }
  for (const VariationMove& stone : practice_stones_) {
    board_.set_stone(stone.x, stone.y, stone.color == "W" ? Stone::white() : Stone::black());
  }
}

void LessonsMode::_practice_click(int x, int y) {
  if (!current_lesson_) {
    return;
  }
  // Stones 0, 2, 4 and so on, counted since the stage was entered, are black and the others white.
  practice_stones_.push_back({practice_stone_count_ % 2 == 0 ? "B" : "W", x, y});
  ++practice_stone_count_;
  _refresh_board();
}

void LessonsMode::_show_position_message() {
  const auto total =
      current_lesson_->variations[static_cast<std::size_t>(current_variation_index_)].moves.size();
  _show_message(fmt::format("Хід {} з {}", current_move_, total));
}

void LessonsMode::_nav_start() {
  if (!current_lesson_ || current_stage_ != STAGE_PRACTICE_MOVES) {
    return;
  }
  current_move_ = 0;
  practice_stones_.clear();
  _refresh_board();
  _show_message("Повернулися на початок варіанту");
}

void LessonsMode::_nav_back() {
  if (!current_lesson_ || current_stage_ != STAGE_PRACTICE_MOVES) {
    return;
  }
  // The learner's stones are dropped even at move 0, where the step itself changes nothing and
  // shows no message.
  practice_stones_.clear();
  if (current_move_ > 0) {
    --current_move_;
    _show_position_message();
  }
  _refresh_board();
}

void LessonsMode::_nav_forward() {
  if (!current_lesson_ || current_stage_ != STAGE_PRACTICE_MOVES) {
    return;
  }
  practice_stones_.clear();
  const int total = static_cast<int>(
      current_lesson_->variations[static_cast<std::size_t>(current_variation_index_)].moves.size());
  if (current_move_ < total) {
    ++current_move_;
    _show_position_message();
  }
  _refresh_board();
}

void LessonsMode::_nav_end() {
  if (!current_lesson_ || current_stage_ != STAGE_PRACTICE_MOVES) {
    return;
  }
  practice_stones_.clear();
  // current_move_ is a count of moves shown, not an index, so the full size is valid and includes
  // the last move.
  current_move_ = static_cast<int>(
      current_lesson_->variations[static_cast<std::size_t>(current_variation_index_)].moves.size());
  _refresh_board();
  _show_message("Перейшли в кінець варіанту");
}

// --- Transitions ---

void LessonsMode::_next_stage() {
  if (!current_lesson_ || lesson_finished_ || !current_stage_) {
    return;
  }
  const std::string stage = *current_stage_;
  if (stage == STAGE_SHOW_VARIATION) {
    _practice_moves_stage();
  } else if (stage == STAGE_PRACTICE_MOVES) {
    _play_black_stage();
  } else if (stage == STAGE_PLAY_BLACK) {
    _play_white_stage();
  } else if (stage == STAGE_PLAY_WHITE) {
    _play_both_stage();
  } else if (stage == STAGE_PLAY_BOTH) {
    _next_variation();
  } else if (stage == STAGE_RANDOM_BLACK) {
    _random_white_stage();
  } else if (stage == STAGE_RANDOM_WHITE) {
    _random_both_stage();
  } else if (stage == STAGE_RANDOM_BOTH) {
    _finish_lesson();
  }
}

void LessonsMode::_prev_stage() {
  if (!current_lesson_ || lesson_finished_ || !current_stage_) {
    return;
  }
  // The show stage and the random stages have no branch here, so a step back from them does
  // nothing.
  const std::string stage = *current_stage_;
  if (stage == STAGE_PRACTICE_MOVES) {
    _start_variation_stage();
  } else if (stage == STAGE_PLAY_BLACK) {
    _practice_moves_stage();
  } else if (stage == STAGE_PLAY_WHITE) {
    _play_black_stage();
  } else if (stage == STAGE_PLAY_BOTH) {
    _play_white_stage();
  }
}

void LessonsMode::_record_variation() {
  if (variation_start_time_) {
    variation_times_.push_back(static_cast<int>(_seconds_since(*variation_start_time_)));
    variation_errors_.push_back(variation_errors_count_);
    // Without a start time a second call adds nothing, so a variation is not recorded twice. Times
    // and errors are pushed as a pair, which lets _finish_lesson index both lists together.
    variation_start_time_.reset();
  }
}

void LessonsMode::_next_variation() {
  _record_variation();
  ++current_variation_index_;
  _start_variation_stage();
}

void LessonsMode::_finish_lesson() {
  if (!current_lesson_) {
    return;
  }
  _cancel_stage_timers();
  guess_mode_active_ = false;
  _stop_timer();
  // Only a lesson that ends inside a variation still has one to record; after the last one the
  // index equals the count and its figures are already stored.
  if (current_variation_index_ < static_cast<int>(current_lesson_->variations.size())) {
    _record_variation();
  }
  lesson_finished_ = true;
  const std::int64_t total = std::max<std::int64_t>(0, _seconds_since(lesson_start_time_));
  _update_clock_label();

  std::string text = fmt::format(
      "✅ Урок закінчено!\n\n⏱ Загальний час: {}\n❌ Всього помилок: {}\n\nСтатистика по "
      "варіантах:\n",
      two_digit_time(total), errors_count_);
  for (std::size_t i = 0; i < variation_times_.size(); ++i) {
    text += fmt::format("  {}. {} - {} помилок\n", i + 1, two_digit_time(variation_times_[i]),
                        variation_errors_[i]);
  }
  text += "\n🎉 Вітаємо!";
  _show_message(text);

  const int recorded = static_cast<int>(variation_times_.size());
  // The result is already on screen, so a failing database loses only the stored record and the
  // lesson stays finished.
  try {
    lessons_db_.save_lesson_statistics(current_lesson_->lesson.int_or("id", 0), "Student",
                                       errors_count_, L1_ * recorded, static_cast<int>(total),
                                       recorded);
  } catch (const std::exception& e) {
    mode_log().error("Failed to save statistics: {}", e.what());
  }
  mode_log().info("Lesson finished: {} s, {} errors", total, errors_count_);
}

}  // namespace vemu

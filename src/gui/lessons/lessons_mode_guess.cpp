// The guess stages of the lessons mode: repetitions in a random corner and orientation, the
// opponent's automatic replies, judging a click, penalties and the pauses between repetitions.
#include <fmt/format.h>

#include "core/util/random.h"
#include "gui/lessons/lessons_mode.h"

namespace vemu {

// On the 1-based 19x19 board, 20 - v mirrors a coordinate: 1 becomes 19 and 10 stays 10. For (4,
// 3), symmetry 5 gives (17, 4), 6 gives (3, 16) and 7 gives (17, 16). A value outside 1..7 leaves
// the point unchanged.
BoardPoint LessonsMode::_apply_symmetry(int x, int y, int symmetry) {
  switch (symmetry) {
    case 1: return {20 - x, y};
    case 2: return {x, 20 - y};
    case 3: return {20 - x, 20 - y};
    case 4: return {y, x};
    case 5: return {20 - y, x};
    case 6: return {y, 20 - x};
    case 7: return {20 - y, 20 - x};
    default: return {x, y};
  }
}

// The symmetry is applied first and the corner flips act on its result, so the order matters for
// transposed images: (4, 3) under symmetry 4 is (3, 4), and corner 1 then makes it (17, 4).
// Different pairs can give the same image; symmetry 5 with corner 0 also yields (17, 4).
std::vector<VariationMove> LessonsMode::_transform_variation(
    const std::vector<VariationMove>& moves, int symmetry, int corner) {
  std::vector<VariationMove> out;
  out.reserve(moves.size());
  for (const VariationMove& move : moves) {
    BoardPoint p = _apply_symmetry(move.x, move.y, symmetry);
    if (corner == 1 || corner == 3) {
      p.x = 20 - p.x;
    }
    if (corner == 2 || corner == 3) {
      p.y = 20 - p.y;
    }
    out.push_back({move.color, p.x, p.y});
  }
  return out;
}

bool LessonsMode::_is_guess_stage() const {
  if (!current_stage_) {
    return false;
  }
  for (const char* stage : {STAGE_PLAY_BLACK, STAGE_PLAY_WHITE, STAGE_PLAY_BOTH,
                            STAGE_RANDOM_BLACK, STAGE_RANDOM_WHITE, STAGE_RANDOM_BOTH}) {
    if (*current_stage_ == stage) {
      return true;
    }
  }
  return false;
}

// Derives expected_moves_ from target_variation_, so the target must be set first. Stones already
// on the board are not moved.
void LessonsMode::set_orientation(int corner, int symmetry) {
  guess_corner_ = corner;
  guess_symmetry_ = symmetry;
  expected_moves_ = _transform_variation(target_variation_, guess_symmetry_, guess_corner_);
}

// --- Entering a guess stage ---

void LessonsMode::_enter_guess_stage(const char* stage, const std::string& color,
                                     int variation_index) {
  if (!current_lesson_) {
    return;
  }
  // Must precede the setup below, because entering a stage cancels the callbacks of the previous
  // one. The repetition counter restarts here while the required count is left alone, which
  // carries earlier penalties into this stage.
  _enter_stage(stage);
  L1_counter_ = 0;
  guess_mode_active_ = true;
  guess_color_to_play_ = color;
  target_variation_index_ = variation_index;
  // The index must be valid for the lesson's variations.
  target_variation_ = current_lesson_->variations[static_cast<std::size_t>(variation_index)].moves;
  _show_comments(variation_index);
  _start_guess_repetition();
}

void LessonsMode::_play_black_stage() {
  _enter_guess_stage(STAGE_PLAY_BLACK, "B", current_variation_index_);
}

void LessonsMode::_play_white_stage() {
  _enter_guess_stage(STAGE_PLAY_WHITE, "W", current_variation_index_);
}

void LessonsMode::_play_both_stage() {
  _enter_guess_stage(STAGE_PLAY_BOTH, "both", current_variation_index_);
}

namespace {

// Runs as an argument, before _enter_guess_stage checks for a lesson, hence its own test. The 0
// returned without a lesson is never used as an index, since that check returns first.
int random_variation(const std::optional<LessonRecord>& lesson) {
  return lesson ? randint(0, static_cast<int>(lesson->variations.size()) - 1) : 0;
}

}  // namespace

void LessonsMode::_random_black_stage() {
  _enter_guess_stage(STAGE_RANDOM_BLACK, "B", random_variation(current_lesson_));
}

void LessonsMode::_random_white_stage() {
  _enter_guess_stage(STAGE_RANDOM_WHITE, "W", random_variation(current_lesson_));
}

void LessonsMode::_random_both_stage() {
  _enter_guess_stage(STAGE_RANDOM_BOTH, "both", random_variation(current_lesson_));
}

// --- Repetitions ---

std::string LessonsMode::_guess_stage_line() const {
  // An empty optional compares unequal to each name, so having no stage falls through to the empty
  // string, as the review stages do.
  if (current_stage_ == STAGE_PLAY_BLACK) {
    return "Грайте за чорних";
  }
  if (current_stage_ == STAGE_PLAY_WHITE) {
    return "Грайте за білих";
  }
  if (current_stage_ == STAGE_PLAY_BOTH) {
    return "Грайте за обох";
  }
  return "";
}

void LessonsMode::_start_guess_repetition() {
  const int corner = randint(0, 3);
  const int symmetry = randint(0, 7);
  set_orientation(corner, symmetry);
  auto_move_counter_ = 0;
  board_.clear_board();
  current_moves_.clear();
  _refresh_board();
  // Completing the previous repetition switched guessing off; without this, clicks and opponent
  // replies would be ignored.
  guess_mode_active_ = true;
  // True means the replies alone finished the variation. The completion message is already shown
  // and the next step scheduled, so the attempt message must not replace it.
  if (_auto_play_opponent_moves()) {
    return;
  }
  _show_message(fmt::format("Варіант {}\n\n{}\nСпроба {} з {}\nПомилок у варіанті: {}",
                            _variation_number(), _guess_stage_line(), L1_counter_ + 1,
                            L1_current_, variation_errors_count_));
}

// The length of current_moves_ is the index of the next expected move, so the loop relies on
// _place extending that list. With "both" neither colour is the opponent's and the loop stops at
// once.
bool LessonsMode::_auto_play_opponent_moves() {
  if (!guess_mode_active_) {
    return false;
  }
  while (current_moves_.size() < expected_moves_.size()) {
    const VariationMove& next = expected_moves_[current_moves_.size()];
    const bool opponent = (guess_color_to_play_ == "B" && next.color == "W") ||
                          (guess_color_to_play_ == "W" && next.color == "B");
    if (!opponent) {
      break;
    }
    _place(next);
  }
  _refresh_board();
  if (current_moves_.size() >= expected_moves_.size()) {
    _on_guess_variation_complete();
    return true;
  }
  return false;
}

// Judges the click against other images of the next target move. The first move may be in another
// corner under the same symmetry; later moves keep the corner and vary the symmetry.
bool LessonsMode::_check_symmetric_move(int x, int y) const {
  const std::size_t index = current_moves_.size();
  if (index >= target_variation_.size()) {
    return false;
  }
  const VariationMove& move = target_variation_[index];
  if (index == 0) {
    for (int corner = 0; corner < 4; ++corner) {
      if (corner == guess_corner_) {
        continue;
      }
      const VariationMove image = _transform_variation({move}, guess_symmetry_, corner).front();
      if (image.x == x && image.y == y) {
        return true;
      }
    }
    return false;
  }
  for (int symmetry = 0; symmetry < 8; ++symmetry) {
    if (symmetry == guess_symmetry_) {
      continue;
    }
    const VariationMove image = _transform_variation({move}, symmetry, guess_corner_).front();
    if (image.x == x && image.y == y) {
      return true;
    }
  }
  return false;
}

void LessonsMode::_guess_click(int x, int y) {
  if (!guess_mode_active_) {
    return;
  }
  if (current_stage_ == STAGE_RANDOM_BOTH) {
    ++auto_move_counter_;
    // Clicks count whether right or wrong, and the counter restarts with each repetition. On
    // clicks 3, 6 and so on the clicked point is ignored and cannot cost a penalty.
    if (auto_move_counter_ % 3 == 0 && current_moves_.size() < expected_moves_.size()) {
      // Every third click of a review in both colours is played by the program.
      _place(expected_moves_[current_moves_.size()]);
      _refresh_board();
      if (current_moves_.size() >= expected_moves_.size()) {
        _on_guess_variation_complete();
      } else {
        _auto_play_opponent_moves();
      }
      return;
    }
  }
  if (_auto_play_opponent_moves()) {
    return;
  }
  if (current_moves_.size() >= expected_moves_.size()) {
    return;
  }
  const VariationMove expected = expected_moves_[current_moves_.size()];
  if ((guess_color_to_play_ == "B" && expected.color == "W") ||
      (guess_color_to_play_ == "W" && expected.color == "B")) {
    return;
  }

  const bool exact = expected.x == x && expected.y == y;
  const bool first_move = current_moves_.empty();
  if (!exact && _check_symmetric_move(x, y)) {
    // Places the expected move, not the clicked point, so the rest of the sequence stays in this
    // repetition's orientation.
    _place(expected);
    _refresh_board();
    _show_message(fmt::format("{}\n\nСпроба {} з {}\nПомилок: {}",
                              first_move ? "✓ Правильно! (Інший кут)" : "✓ Правильно! (Симетрія)",
                              L1_counter_ + 1, L1_current_, errors_count_));
  } else if (exact) {
    _place(expected);
    _refresh_board();
  } else {
    ++errors_count_;
    ++variation_errors_count_;
    // A miss leaves the position as it is, and the student retries the same move. With 3
    // repetitions required, one miss raises the total to 4.
    ++L1_current_;
    _draw_red_cross(x, y);
    _show_message(fmt::format(
        "❌ Помилка!\n\nСпроба {} з {}\nПомилок у варіанті: {}\n\nДодано 1 штрафне повторення!",
        L1_counter_ + 1, L1_current_, variation_errors_count_));
    return;
  }
  if (current_moves_.size() >= expected_moves_.size()) {
    _on_guess_variation_complete();
  } else {
    _auto_play_opponent_moves();
  }
}

// Turning guessing off makes clicks during the pause do nothing.
void LessonsMode::_on_guess_variation_complete() {
  ++L1_counter_;
  guess_mode_active_ = false;
  _show_message(fmt::format("✅ Успіх!\n\nСпроба {} з {} завершена\nПомилок у варіанті: {}",
                            L1_counter_, L1_current_, variation_errors_count_));
  if (L1_counter_ >= L1_current_) {
    _after(kStageDoneMessageMs,
           [this] {
             _show_message(fmt::format("✅ Етап завершено!\n\nВиконано {} повторень\nПомилок у "
                                       "варіанті: {}",
                                       L1_current_, variation_errors_count_));
           },
           stage_timers_);
    // Both delays count from now, so the summary appears at 2000 ms and stays 1500 ms before the
    // stage changes.
    _after(kNextStageMs, [this] { _next_stage(); }, stage_timers_);
  } else {
    _after(kNextRepetitionMs, [this] { _start_guess_repetition(); }, stage_timers_);
  }
}

}  // namespace vemu

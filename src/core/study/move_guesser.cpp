/*
 * Judges guesses against the right point and keeps running counts from which the statistics are
 * derived. reset_attempts must be called between moves, because current_attempts decides both the
 * attempt limit and what counts as a first try. check_guess does not enforce the limit;
 * has_attempts_left reports it.
 */
#include "core/study/move_guesser.h"

#include <cmath>
#include <cstdlib>

namespace vemu {

MoveGuesser::MoveGuesser(int max) : max_attempts(max) {}

std::pair<bool, int> MoveGuesser::check_guess(int guess_x, int guess_y, int correct_x,
                                              int correct_y, bool count_success) {
  // Both counters rise before judging, so a right first guess sees 1. They rise for practice
  // guesses too.
  ++current_attempts;
  ++total_moves_attempted;
  const bool correct = guess_x == correct_x && guess_y == correct_y;
  if (correct && count_success) {
    ++success_count;
    if (current_attempts == 1) {
      ++first_try_count;
    }
  }
  return {correct, std::abs(guess_x - correct_x) + std::abs(guess_y - correct_y)};
}

void MoveGuesser::reset_attempts() { current_attempts = 0; }

bool MoveGuesser::has_attempts_left() const { return current_attempts < max_attempts; }

GuessStatistics MoveGuesser::get_statistics() const {
  GuessStatistics stats;
  stats.total_moves_attempted = total_moves_attempted;
  stats.success_count = success_count;
  stats.first_try_count = first_try_count;
  stats.current_attempts = current_attempts;
  // Avoids dividing by zero. With 10 attempts, 4 successes and 3 first tries the results are 75.0
  // and 2.5.
  if (success_count > 0) {
    stats.first_try_rate = static_cast<double>(first_try_count) / success_count * 100.0;
    stats.avg_attempts = static_cast<double>(total_moves_attempted) / success_count;
  }
  return stats;
}

double MoveGuesser::calculate_distance(int x1, int y1, int x2, int y2, const std::string& kind) {
  const int dx = x1 - x2;
  const int dy = y1 - y2;
  if (kind == "manhattan") {
    return std::abs(dx) + std::abs(dy);
  }
  // Each product is computed in double, so large differences do not overflow int when squared.
  return std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
}

std::string MoveGuesser::get_feedback_message(int distance) {
  const std::string away = " (" + std::to_string(distance) + " intersections away)";
  if (distance == 0) {
    return "Correct! ✓";
  }
  if (distance == 1) {
    return "Very close! (1 intersection away)";
  }
  if (distance <= 3) {
    return "Close!" + away;
  }
  if (distance <= 5) {
    return "Not quite..." + away;
  }
  return "Far off!" + away;
}

}  // namespace vemu

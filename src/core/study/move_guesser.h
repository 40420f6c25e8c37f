#pragma once

#include <string>
#include <utility>

namespace vemu {

// Running figures of one study, as returned by MoveGuesser::get_statistics.
struct GuessStatistics {
  int total_moves_attempted = 0;
  int success_count = 0;
  int first_try_count = 0;
  // first_try_count / success_count x 100, 0 while nothing was guessed right.
  double first_try_rate = 0.0;
  // total_moves_attempted / success_count, 0 while nothing was guessed right.
  double avg_attempts = 0.0;
  int current_attempts = 0;
};

// Counts the attempts at the move to be guessed, judges guesses and keeps the success counts of
// one study of one game.
class MoveGuesser {
 public:
  explicit MoveGuesser(int max_attempts = 3);

  // Counts one attempt and judges it: correct only when both coordinates agree. Gives
  // (correct?, Manhattan distance between the guess and the correct point). With
  // `count_success` false a right guess is not added to success_count and first_try_count (a move
  // guessed again for practice, which the study has counted once already).
  std::pair<bool, int> check_guess(int guess_x, int guess_y, int correct_x, int correct_y,
                                   bool count_success = true);

  // Starts counting attempts at a new move.
  void reset_attempts();

  // True while current_attempts is below max_attempts.
  bool has_attempts_left() const;

  GuessStatistics get_statistics() const;

  // |dx| + |dy| for kind "manhattan", the straight-line distance for any other kind.
  static double calculate_distance(int x1, int y1, int x2, int y2,
                                   const std::string& kind = "manhattan");

  // The feedback text for a guess at the given distance from the right point.
  static std::string get_feedback_message(int distance);

  int max_attempts;
  int current_attempts = 0;
  int success_count = 0;
  int first_try_count = 0;
  // Every guess of every move so far (attempts, not moves).
  int total_moves_attempted = 0;
};

}  // namespace vemu

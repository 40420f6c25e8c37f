#pragma once

#include <string>

namespace vemu {

// How one try at a problem ended, as the review schedule grades it.
enum class ProblemOutcome {
  Solved,          // right, without hint or solution
  SolvedWithHint,  // right after the hint was shown
  Failed,          // wrong, or the solution was shown
};

// The review state of one problem under the SM-2 scheme (the SuperMemo 2 algorithm): the
// number of successful reviews in a row, the interval in days, the ease factor (from 1.3, 2.5 at
// the start) and the day the problem is due again (ISO "YYYY-MM-DD"; empty while the problem is
// not under review).
struct ReviewState {
  int repetitions = 0;
  int interval_days = 0;
  double ease = 2.5;
  std::string due;
  bool operator==(const ReviewState&) const = default;
};

// The review schedule of the problems mode. A problem enters review when a try fails or is
// solved only with a hint; a clean solve of a problem not under review leaves it out. Under
// review, each try is graded (clean solve 5, hinted solve 3, failure 1) and SM-2 sets the next
// interval: a grade below 3 starts over at 1 day; otherwise the first success gives 1 day, the
// second 6, and each later one the previous interval times the ease factor (rounded). The ease
// factor moves by 0.1 − (5 − q) × (0.08 + (5 − q) × 0.02) for grade q and never drops below 1.3.
class ReviewSchedule {
 public:
  static int grade(ProblemOutcome outcome);
  // The state after a try on `today` (ISO date).
  static ReviewState after_try(const ReviewState& state, ProblemOutcome outcome,
                               const std::string& today);
  // `iso_date` moved by `days`.
  static std::string add_days(const std::string& iso_date, int days);
  // True when the state is under review and due on or before `today`.
  static bool is_due(const ReviewState& state, const std::string& today);
};

}  // namespace vemu

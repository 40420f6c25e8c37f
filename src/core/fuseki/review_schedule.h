#pragma once

#include <string>

namespace vemu::fuseki {

// The review state of one quiz position under SuperMemo's SM-2 scheme (P. Wozniak, 1987).
struct ReviewCard {
  // Answers in a row graded 3 or better since the last lapse.
  int repetitions = 0;
  // Days from the last review to the next.
  int interval_days = 0;
  // The E-Factor: how fast the interval grows; never below 1.3.
  double easiness = 2.5;
  // "YYYY-MM-DD": the day the position is due again.
  std::string due_date;
};

inline constexpr double kMinimumEasiness = 1.3;

// One SM-2 review of `card` answered with `quality` (0..5, clamped) on `today` ("YYYY-MM-DD"):
// - quality 3 or better: the repetition counts; the interval becomes 1 day after the first, 6
//   after the second and the previous interval times the E-Factor (rounded) after that; the
//   E-Factor changes by 0.1 − (5 − q) × (0.08 + (5 − q) × 0.02), not below 1.3;
// - quality below 3: the repetitions start again from the beginning with an interval of one day,
//   the E-Factor unchanged.
// The due date is today plus the interval.
ReviewCard review(ReviewCard card, int quality, const std::string& today);

// `date` ("YYYY-MM-DD") plus `days`, across months and years.
std::string add_days(const std::string& date, int days);

// True when a card due on `due_date` is due on `today` (both "YYYY-MM-DD").
bool is_due(const std::string& due_date, const std::string& today);

}  // namespace vemu::fuseki

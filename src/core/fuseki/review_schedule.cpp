/*
 * Moves a quiz card from one review to the next. The grade first sets the repetition count and the
 * interval, a passing grade then adjusts the easiness, and the new due date is counted from the
 * day of the review.
 */
#include "core/fuseki/review_schedule.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace vemu::fuseki {

std::string add_days(const std::string& date, int days) {
  int y = 0;
  unsigned m = 0;
  unsigned d = 0;
  if (std::sscanf(date.c_str(), "%d-%u-%u", &y, &m, &d) != 3) {
    throw std::invalid_argument("not a date: " + date);
  }
  const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{m},
                                        std::chrono::day{d}};
  // The scan above accepts numbers such as 2023-02-30; this check rejects days the calendar does
  // not have.
  if (!ymd.ok()) {
    throw std::invalid_argument("not a date: " + date);
  }
  const std::chrono::year_month_day next{std::chrono::sys_days{ymd} + std::chrono::days{days}};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(next.year()),
                static_cast<unsigned>(next.month()), static_cast<unsigned>(next.day()));
  return text;
}

bool is_due(const std::string& due_date, const std::string& today) {
  // Zero-padded ISO dates compare as text.
  return due_date <= today;
}

ReviewCard review(ReviewCard card, int quality, const std::string& today) {
  const int q = std::clamp(quality, 0, 5);
  if (q < 3) {
    card.repetitions = 0;
    card.interval_days = 1;
  } else {
    card.repetitions += 1;
    if (card.repetitions == 1) {
      card.interval_days = 1;
    } else if (card.repetitions == 2) {
      card.interval_days = 6;
    } else {
      // Uses the easiness from before this answer: 6 days at 2.5 gives 15.
      card.interval_days =
          static_cast<int>(std::lround(std::max(1, card.interval_days) * card.easiness));
    }
    const int miss = 5 - q;
    // Grade 5 adds 0.1, grade 4 changes nothing and grade 3 takes off 0.14.
    card.easiness = std::max(kMinimumEasiness, card.easiness + (0.1 - miss * (0.08 + miss * 0.02)));
  }
  card.due_date = add_days(today, card.interval_days);
  return card;
}

}  // namespace vemu::fuseki

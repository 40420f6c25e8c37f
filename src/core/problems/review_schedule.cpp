/*
 * Computes when a problem should come up again. after_try() turns an outcome into a grade, derives
 * the new interval and ease from the old state, and lets add_days() set the due date, which
 * is_due() later compares with the current day. Nothing is stored here: the caller passes in the
 * state and the date and keeps the result.
 */
#include "core/problems/review_schedule.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace vemu {

int ReviewSchedule::grade(ProblemOutcome outcome) {
  switch (outcome) {
    case ProblemOutcome::Solved:
      return 5;
    case ProblemOutcome::SolvedWithHint:
      return 3;
    case ProblemOutcome::Failed:
      return 1;
  }
  return 1;
}

std::string ReviewSchedule::add_days(const std::string& iso_date, int days) {
  int y = 0;
  unsigned m = 0;
  unsigned d = 0;
  if (std::sscanf(iso_date.c_str(), "%d-%u-%u", &y, &m, &d) != 3) {
    throw std::invalid_argument("not an ISO date: " + iso_date);
  }
  const std::chrono::year_month_day start{std::chrono::year{y}, std::chrono::month{m},
                                          std::chrono::day{d}};
  // The scan alone would accept month 13 or 30 February; ok() rejects them. Going through sys_days
  // then carries over month ends: 2024-02-28 plus 2 days gives 2024-03-01.
  if (!start.ok()) throw std::invalid_argument("not an ISO date: " + iso_date);
  const std::chrono::year_month_day moved{std::chrono::sys_days{start} + std::chrono::days{days}};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(moved.year()),
                static_cast<unsigned>(moved.month()), static_cast<unsigned>(moved.day()));
  return text;
}

ReviewState ReviewSchedule::after_try(const ReviewState& state, ProblemOutcome outcome,
                                      const std::string& today) {
  const bool under_review = !state.due.empty();
  if (!under_review && outcome == ProblemOutcome::Solved) return state;
  const int q = grade(outcome);
  ReviewState next = state;
  if (q < 3) {
    next.repetitions = 0;
    next.interval_days = 1;
  } else {
    if (next.repetitions == 0) {
      next.interval_days = 1;
    } else if (next.repetitions == 1) {
      next.interval_days = 6;
    } else {
      // Uses the ease from before this try: after 6 days at ease 2.5 the next interval is 15.
      next.interval_days =
          static_cast<int>(std::lround(static_cast<double>(next.interval_days) * next.ease));
    }
    ++next.repetitions;
  }
  // Grade 5 adds 0.1, grade 3 takes off 0.14 and grade 1 takes off 0.54, so a failure at 2.5
  // leaves 1.96.
  next.ease += 0.1 - (5 - q) * (0.08 + (5 - q) * 0.02);
  if (next.ease < 1.3) next.ease = 1.3;
  next.due = add_days(today, next.interval_days);
  return next;
}

bool ReviewSchedule::is_due(const ReviewState& state, const std::string& today) {
  // Comparing text gives date order because add_days() pads with zeros. An empty date would sort
  // before every day, hence the first test.
  return !state.due.empty() && state.due <= today;
}

}  // namespace vemu

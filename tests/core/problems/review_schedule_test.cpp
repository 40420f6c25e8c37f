/*
 * Checks spaced repetition of problems: each try turns the previous state and today's date into a
 * new state with a repetition count, interval, ease and due date. Failures and hinted solves bring
 * a problem into review, while a clean solve matters only once it is there. Dates are passed in as
 * text, so the results do not depend on the clock.
 */
#include "core/problems/review_schedule.h"

#include <gtest/gtest.h>

#include <vector>

namespace vemu {
namespace {

using O = ProblemOutcome;

TEST(ReviewSchedule, CleanSolveOutsideReviewChangesNothing) {
  const ReviewState fresh;
  EXPECT_EQ(ReviewSchedule::after_try(fresh, O::Solved, "2026-03-01"), fresh);
  EXPECT_FALSE(ReviewSchedule::is_due(fresh, "2030-01-01"));
}

TEST(ReviewSchedule, SmTwoIntervalsAndEase) {
  struct Step {
    O outcome;
    const char* today;
    int repetitions;
    // Grows by the ease held before the try, rounded to the nearest day: 6 × 2.16 = 12.96 gives
    // 13, then 13 × 2.26 = 29.38 gives 29.
    int interval;
    // A clean solve adds 0.10, a hinted one takes 0.14 and a failure 0.54, with a floor of 1.3:
    // 1.58 - 0.54 would be 1.04.
    double ease;
    const char* due;
  };
  // A failure enters review for the next day; clean solves then give 1, 6 and 6 × ease days; a
  // hinted solve counts as a pass with grade 3 and lowers the ease; a new failure starts over.
  const std::vector<Step> steps = {
      {O::Failed, "2026-03-01", 0, 1, 1.96, "2026-03-02"},
      {O::Solved, "2026-03-02", 1, 1, 2.06, "2026-03-03"},
      {O::Solved, "2026-03-03", 2, 6, 2.16, "2026-03-09"},
      {O::Solved, "2026-03-09", 3, 13, 2.26, "2026-03-22"},
      {O::SolvedWithHint, "2026-03-22", 4, 29, 2.12, "2026-04-20"},
      {O::Failed, "2026-04-20", 0, 1, 1.58, "2026-04-21"},
      {O::Failed, "2026-04-21", 0, 1, 1.3, "2026-04-22"},
      {O::Failed, "2026-04-22", 0, 1, 1.3, "2026-04-23"},
  };
  ReviewState state;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.today);
    // Each row builds on the state left by the row before, so the rows cannot be reordered.
    state = ReviewSchedule::after_try(state, step.outcome, step.today);
    EXPECT_EQ(state.repetitions, step.repetitions);
    EXPECT_EQ(state.interval_days, step.interval);
    EXPECT_NEAR(state.ease, step.ease, 1e-9);
    EXPECT_EQ(state.due, step.due);
    EXPECT_FALSE(ReviewSchedule::is_due(state, step.today));
    EXPECT_TRUE(ReviewSchedule::is_due(state, step.due));
  }
}

TEST(ReviewSchedule, HintedSolveEntersReview) {
  // Unlike a clean solve, a hinted one schedules even a fresh problem.
  const ReviewState state = ReviewSchedule::after_try({}, O::SolvedWithHint, "2026-12-31");
  EXPECT_EQ(state.due, "2027-01-01");
  EXPECT_EQ(state.repetitions, 1);
}

TEST(ReviewSchedule, DatesCrossMonthsAndLeapDays) {
  EXPECT_EQ(ReviewSchedule::add_days("2028-02-28", 1), "2028-02-29");
  EXPECT_EQ(ReviewSchedule::add_days("2027-02-28", 1), "2027-03-01");
  // Six days reach 31 December, and the other seven end on 7 January.
  EXPECT_EQ(ReviewSchedule::add_days("2026-12-25", 13), "2027-01-07");
  EXPECT_THROW(ReviewSchedule::add_days("yesterday", 1), std::invalid_argument);
}

}  // namespace
}  // namespace vemu

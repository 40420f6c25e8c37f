/*
 * Checks the spaced-repetition schedule: how review() turns an answer's quality into the next
 * interval, easiness and due date, and the calendar arithmetic behind those dates.
 */
#include "core/fuseki/review_schedule.h"

#include <gtest/gtest.h>

namespace vemu::fuseki {
namespace {

TEST(ReviewScheduleTest, Sm2IntervalsGrowWithGoodAnswersAndRestartAfterALapse) {
  struct Step {
    const char* today;
    int quality;
    int repetitions;
    int interval;
    double easiness;
    const char* due;
  };
  const Step steps[] = {
      {"2026-01-01", 5, 1, 1, 2.6, "2026-01-02"},  {"2026-01-02", 5, 2, 6, 2.7, "2026-01-08"},
      {"2026-01-08", 4, 3, 16, 2.7, "2026-01-24"},  // 6 × 2.7 = 16.2
      {"2026-01-24", 4, 4, 43, 2.7, "2026-03-08"},  // 16 × 2.7 = 43.2
      {"2026-03-08", 2, 0, 1, 2.7, "2026-03-09"},   // a lapse keeps the E-Factor
      {"2026-03-09", 3, 1, 1, 2.56, "2026-03-10"},  // 2.7 + 0.1 − 2 × (0.08 + 0.04)
      {"2026-03-10", 0, 0, 1, 2.56, "2026-03-11"},
  };
  // One card runs through all the steps, so each row depends on the rows before it. Successful
  // answers give 1 day, then 6, then the last interval times the easiness, rounded. A quality
  // below 3 resets the repetitions to 0 and the interval to 1.
  ReviewCard card;
  for (const Step& step : steps) {
    card = review(card, step.quality, step.today);
    EXPECT_EQ(card.repetitions, step.repetitions) << step.today;
    EXPECT_EQ(card.interval_days, step.interval) << step.today;
    EXPECT_NEAR(card.easiness, step.easiness, 1e-9) << step.today;
    EXPECT_EQ(card.due_date, step.due) << step.today;
  }
}

TEST(ReviewScheduleTest, EasinessNeverFallsBelowItsFloor) {
  ReviewCard card;
  // Each answer of quality 3 takes off 0.14, so twenty would take 2.8 from a starting value of 2.5
  // if nothing stopped them.
  for (int i = 0; i < 20; ++i) {
    card = review(card, 3, "2026-01-01");
  }
  EXPECT_DOUBLE_EQ(card.easiness, kMinimumEasiness);
  EXPECT_EQ(review(card, 9, "2026-01-01").repetitions, card.repetitions + 1) << "clamped to 5";
}

TEST(ReviewScheduleTest, DatesCrossMonthsYearsAndLeapDays) {
  EXPECT_EQ(add_days("2026-12-31", 1), "2027-01-01");
  EXPECT_EQ(add_days("2024-02-28", 1), "2024-02-29");
  EXPECT_EQ(add_days("2026-01-31", 30), "2026-03-02");
  EXPECT_THROW(add_days("yesterday", 1), std::invalid_argument);
  // The due day itself already counts as due.
  EXPECT_TRUE(is_due("2026-03-01", "2026-03-01"));
  EXPECT_TRUE(is_due("2026-02-28", "2026-03-01"));
  EXPECT_FALSE(is_due("2026-03-02", "2026-03-01"));
}

}  // namespace
}  // namespace vemu::fuseki

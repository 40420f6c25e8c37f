/*
 * Exercises the guess counter, its running statistics, the feedback wording and the distance
 * measures. check_guess adds to state kept inside the guesser, so the order of calls within a test
 * decides the expected numbers. The feedback and distance functions are static and are tested
 * without a guesser.
 */
#include "core/study/move_guesser.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vemu {
namespace {

// The distances add the column and row differences: (3, 3) against (5, 4) gives 2 + 1 = 3, and
// (10, 0) gives 5 + 4 = 9.
TEST(MoveGuesserTest, RightOnTheThirdAttempt) {
  MoveGuesser guesser;
  EXPECT_EQ(guesser.check_guess(3, 3, 5, 4), std::make_pair(false, 3));
  EXPECT_EQ(guesser.check_guess(10, 0, 5, 4), std::make_pair(false, 9));
  EXPECT_TRUE(guesser.has_attempts_left());
  EXPECT_EQ(guesser.check_guess(5, 4, 5, 4), std::make_pair(true, 0));
  EXPECT_FALSE(guesser.has_attempts_left());

  const auto stats = guesser.get_statistics();
  EXPECT_EQ(stats.success_count, 1);
  EXPECT_EQ(stats.first_try_count, 0);
  EXPECT_EQ(stats.total_moves_attempted, 3);
  EXPECT_EQ(stats.current_attempts, 3);
  EXPECT_DOUBLE_EQ(stats.avg_attempts, 3.0);
  EXPECT_DOUBLE_EQ(stats.first_try_rate, 0.0);

  // Resetting gives new attempts but keeps the totals. Successes after 3 attempts and 1 attempt
  // average (3 + 1) / 2 = 2.0, and one first try in two successes is 50 percent.
  guesser.reset_attempts();
  EXPECT_TRUE(guesser.has_attempts_left());
  guesser.check_guess(1, 1, 1, 1);
  const auto after = guesser.get_statistics();
  EXPECT_EQ(after.first_try_count, 1);
  EXPECT_DOUBLE_EQ(after.first_try_rate, 50.0);
  EXPECT_DOUBLE_EQ(after.avg_attempts, 2.0);
}

// With no success there is nothing to divide by, so both ratios must read 0.0 while the failed
// attempt still counts.
TEST(MoveGuesserTest, StatisticsBeforeAnySuccessAreZero) {
  MoveGuesser guesser(2);
  guesser.check_guess(0, 0, 1, 1);
  const auto stats = guesser.get_statistics();
  EXPECT_EQ(stats.total_moves_attempted, 1);
  EXPECT_DOUBLE_EQ(stats.first_try_rate, 0.0);
  EXPECT_DOUBLE_EQ(stats.avg_attempts, 0.0);
}

// The cases sit on both sides of the changes in wording, at 1 to 2, 3 to 4 and 5 to 6. The last,
// 36, is the span between opposite corners of a 19x19 board, 18 + 18.
TEST(MoveGuesserTest, FeedbackTextsByDistance) {
  const std::pair<int, const char*> cases[] = {
      {0, "Correct! ✓"},
      {1, "Very close! (1 intersection away)"},
      {2, "Close! (2 intersections away)"},
      {3, "Close! (3 intersections away)"},
      {4, "Not quite... (4 intersections away)"},
      {5, "Not quite... (5 intersections away)"},
      {6, "Far off! (6 intersections away)"},
      {36, "Far off! (36 intersections away)"},
  };
  for (const auto& [distance, text] : cases) {
    EXPECT_EQ(MoveGuesser::get_feedback_message(distance), text) << distance;
  }
}

TEST(MoveGuesserTest, DistanceKinds) {
  EXPECT_DOUBLE_EQ(MoveGuesser::calculate_distance(0, 0, 3, 4), 7.0);
  EXPECT_DOUBLE_EQ(MoveGuesser::calculate_distance(0, 0, 3, 4, "euclidean"), 5.0);
}

}  // namespace
}  // namespace vemu

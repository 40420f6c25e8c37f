/*
 * Checks how answers to opening questions turn into review cards with due dates. A poor practice
 * answer creates a card, later answers move its date, and due_cards() returns what has fallen due.
 * All dates come from the manual clock, so the tests advance it a day at a time or more and can
 * expect exact dates.
 */
#include "storage/fuseki/fuseki_quiz_store.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "../games/games_test_support.h"
#include "core/util/iso_time.h"

namespace vemu {
namespace {

using namespace std::chrono_literals;

class FusekiQuizStoreTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  SQLite::Database db{(dir / "study.db").string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE};
  ManualClock clock{*parse_iso_local("2026-03-01T10:00:00")};
  const fuseki::Line chinese = fuseki::parse_main_line("B[pd];W[dd];B[qp];W[dp]");
};

TEST_F(FusekiQuizStoreTest, PoorPracticeAnswersBecomeCardsDueTheNextDay) {
  FusekiQuizStore store(db, clock);
  // Qualities 5 and 4 are good enough to need no card. Quality 1 creates one, counted as a lapse
  // with no repetitions.
  EXPECT_FALSE(store.record_practice_answer(chinese, 'B', 5).has_value());
  EXPECT_FALSE(store.record_practice_answer(chinese, 'B', 4).has_value());
  const std::optional<FusekiQuizCard> card = store.record_practice_answer(chinese, 'B', 1);
  ASSERT_TRUE(card.has_value());
  EXPECT_EQ(card->review.due_date, "2026-03-02");
  EXPECT_EQ(card->review.repetitions, 0);
  EXPECT_EQ(card->lapses, 1);
  EXPECT_EQ(card->position, chinese);
  // The card is due tomorrow, so it does not count today.
  EXPECT_EQ(store.due_count(), 0);

  clock.advance(24h);
  EXPECT_EQ(store.due_count(), 1);
  // A right answer: one day, then six, then six times the E-Factor.
  FusekiQuizCard reviewed = store.answer(card->card_id, 5);
  EXPECT_EQ(reviewed.review.due_date, "2026-03-03");
  clock.advance(24h);
  reviewed = store.answer(card->card_id, 5);
  EXPECT_EQ(reviewed.review.due_date, "2026-03-09");
  // The practice answer that created the card counts as the first of these three reviews.
  EXPECT_EQ(reviewed.reviews, 3);
  EXPECT_EQ(store.due_count(), 0);
  // A wrong answer brings it back the next day; practice answers count as reviews too.
  clock.advance(7 * 24h);
  // The clock now stands at 10 March, one day past the due date. The new date is counted from
  // today, not from the old one, which gives 11 March.
  reviewed = *store.record_practice_answer(chinese, 'B', 0);
  EXPECT_EQ(reviewed.review.due_date, "2026-03-11");
  EXPECT_EQ(reviewed.review.repetitions, 0);
  EXPECT_EQ(reviewed.lapses, 2);
  EXPECT_THROW(store.answer(999, 5), std::invalid_argument);
}

TEST_F(FusekiQuizStoreTest, DueCardsComeWorstFirstAndSurviveReopening) {
  {
    FusekiQuizStore store(db, clock);
    // Stored in the order 3, 0, 2, so neither insertion order nor its reverse would pass for worst
    // first.
    store.record_practice_answer(chinese, 'B', 3);
    store.record_practice_answer(fuseki::parse_main_line("B[pd]"), 'W', 0);
    store.record_practice_answer(fuseki::parse_main_line("B[pd];W[dd];B[pp]"), 'W', 2);
  }
  clock.advance(24h);
  FusekiQuizStore store(db, clock);
  const std::vector<FusekiQuizCard> due = store.due_cards();
  ASSERT_EQ(due.size(), 3u);
  EXPECT_EQ(due[0].last_quality, 0);
  EXPECT_EQ(due[0].student, 'W');
  EXPECT_EQ(due[1].last_quality, 2);
  EXPECT_EQ(due[2].last_quality, 3);
  EXPECT_EQ(due[2].position, chinese);
}

}  // namespace
}  // namespace vemu

/*
 * Runs StudyDatabase against a real SQLite file in a fresh temporary folder, under a clock the
 * tests move by hand, so timestamps and durations can be compared exactly. The tests drive the
 * store through its own calls and read the outcome back through its getters or by SQL on its
 * connection. A study session is started, may collect guess attempts, and enters the daily and
 * overall figures once completed. Spaced repetition sessions hold numbered slots, completed one by
 * one. The last tests cover closing, reopening and a second connection that holds the write lock.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/util/iso_time.h"
#include "games_test_support.h"
#include "storage/games/study_database.h"

namespace vemu {
namespace {

using namespace std::chrono_literals;

// The parse result is dereferenced unchecked, so `text` must be a valid ISO local time.
Clock::time_point local(const char* text) { return *parse_iso_local(text); }

class StudyDatabaseTest : public ::testing::Test {
 protected:
  // Declared first because `file` is built from it. A fixture object is made for each test, so no
  // test sees another's database.
  testing::TempDir dir;
  std::filesystem::path file = dir / "go_games.db";
  ManualClock clock{local("2025-03-01T10:00:00")};
};

TEST_F(StudyDatabaseTest, NewFileGetsTablesAndTheSeededSettings) {
  StudyDatabase db(file, clock);
  const auto settings = db.get_all_settings();
  // Pins the number of seeded defaults: adding or removing one means changing this count.
  EXPECT_EQ(settings.size(), 24U);
  EXPECT_EQ(settings.at("diagram_mode"), "all");
  EXPECT_EQ(settings.at("sr_repetitions_per_game"), "5");
  SQLite::Statement description(db.connection(),
                                "SELECT Description FROM Study_Settings WHERE Key = ?");
  // Bind positions count from 1, while getColumn below counts from 0.
  description.bind(1, "sr_games_per_session");
  ASSERT_TRUE(description.executeStep());
  EXPECT_EQ(description.getColumn(0).getString(),
            "Spaced Repetition: games per session (M in M×N scheme)");
  // The games table of the same file is usable through the shared connection.
  EXPECT_EQ(db.games_db().get_game_count(), 0);
  // Six tables and three indexes. Tables and indexes share one namespace in SQLite, so a count of
  // 9 means that every listed name exists.
  SQLite::Statement tables(db.connection(),
                           "SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table', 'index') "
                           "AND name IN ('Study_Sessions', 'Guess_Attempts', 'Study_Settings', "
                           "'Study_Schedule', 'SR_Sessions', 'SR_Slot_Progress', "
                           "'idx_study_sessions_game', 'idx_guess_attempts_session', "
                           "'idx_schedule_date')");
  ASSERT_TRUE(tables.executeStep());
  EXPECT_EQ(tables.getColumn(0).getInt(), 9);
}

TEST_F(StudyDatabaseTest, ExistingValuesSurviveReopeningAndWritesDropTheDescription) {
  {
    StudyDatabase db(file, clock);
    db.set_setting("hint_board1_size", "8");
    // Removes a seeded row by plain SQL, so the next opening finds one default missing and another
    // changed. It must add the first and leave the second alone.
    db.connection().exec("DELETE FROM Study_Settings WHERE Key = 'game_mode'");
  }
  StudyDatabase db(file, clock);
  EXPECT_EQ(db.get_setting("hint_board1_size"), "8");
  EXPECT_EQ(db.get_setting("game_mode"), "full_study");  // missing default added again
  EXPECT_EQ(db.get_setting("no_such_key"), std::nullopt);
  EXPECT_EQ(db.get_setting("no_such_key", "fallback"), "fallback");
  EXPECT_EQ(db.get_setting_or("view_auto_delay", "1000"), "1000");
  SQLite::Statement row(db.connection(),
                        "SELECT Description, Modified_At FROM Study_Settings WHERE Key = ?");
  row.bind(1, "hint_board1_size");
  ASSERT_TRUE(row.executeStep());
  // The write through set_setting left the description null, although seeded rows can carry one.
  EXPECT_TRUE(row.getColumn(0).isNull());
  EXPECT_EQ(row.getColumn(1).getString(), "2025-03-01T10:00:00");
}

TEST_F(StudyDatabaseTest, CompletingASessionComputesItsFigures) {
  StudyDatabase db(file, clock);
  // This session gets no attempts and is completed with zero moves, which covers both divisions by
  // zero.
  const auto empty = db.start_session(7);
  const auto played = db.start_session(7, 1, 10, 3, 4);
  db.record_guess_attempt(played, 1, 1, true);
  // Together the three attempts cover two distinct moves, so the average is 3 / 2 = 1.5 attempts
  // per move.
  db.record_guess_attempt(played, 2, 1, false, true, 5, 2.5);
  db.record_guess_attempt(played, 2, 2, true);
  // 90.5 seconds. The fraction shows up in Completed_At as six digits, while Started_At, on a
  // whole second, has none.
  clock.advance(90'500'000us);
  db.complete_session(empty, 0, 0, 0, 0);
  // Completion is the third figure over the first: 2 of 8 gives 25 percent.
  db.complete_session(played, 8, 2, 2, 1);
  db.complete_session(999, 1, 1, 1, 1);  // unknown: nothing happens

  const auto first = db.get_session_stats(empty);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->get_double("Completion_Percent"), 0.0);
  // Without attempts the average falls back to 1.0, not 0.
  EXPECT_EQ(first->get_double("Avg_Attempts_Per_Move"), 1.0);
  const auto second = db.get_session_stats(played);
  EXPECT_EQ(second->get_text("Started_At"), "2025-03-01T10:00:00");
  EXPECT_EQ(second->get_text("Completed_At"), "2025-03-01T10:01:30.500000");
  EXPECT_DOUBLE_EQ(*second->get_double("Duration_Seconds"), 90.5);
  EXPECT_DOUBLE_EQ(*second->get_double("Completion_Percent"), 25.0);
  EXPECT_DOUBLE_EQ(*second->get_double("Avg_Attempts_Per_Move"), 1.5);
  EXPECT_EQ(second->get_int("Diagram_Step"), 10);
  EXPECT_EQ(second->get_int("Max_Attempts"), 4);
  // Also shows that completing the unknown id above created no row.
  EXPECT_FALSE(db.get_session_stats(999));
  EXPECT_EQ(db.get_game_sessions(7).size(), 2U);
  EXPECT_EQ(db.get_finished_sessions().size(), 2U);
}

TEST_F(StudyDatabaseTest, DailyFiguresCountFinishedSessionsByTheirStartDay) {
  StudyDatabase db(file, clock);
  // The session runs across midnight, from 23:59 to 00:09. Its 600 seconds all belong to 1 March,
  // the day it started.
  clock.set(local("2025-03-01T23:59:00"));
  const auto late = db.start_session(1);
  clock.set(local("2025-03-02T00:09:00"));
  db.complete_session(late, 10, 10, 5, 3);
  const auto next_day = db.start_session(2);
  db.start_session(3);  // never completed: counted nowhere
  clock.advance(60s);
  db.complete_session(next_day, 10, 10, 10, 9);

  const auto first = db.get_daily_stats("2025-03-01");
  EXPECT_EQ(first.date, "2025-03-01");
  EXPECT_EQ(first.sessions_completed, 1);
  EXPECT_DOUBLE_EQ(first.total_time_seconds, 600.0);
  EXPECT_DOUBLE_EQ(first.avg_completion, 50.0);
  EXPECT_EQ(first.first_try_total, 3);

  const auto today = db.get_daily_stats();  // the clock's day
  EXPECT_EQ(today.date, "2025-03-02");
  EXPECT_EQ(today.sessions_completed, 1);
  EXPECT_EQ(today.first_try_total, 9);

  // A day without sessions and a string that is no calendar date both give zeros instead of an
  // error.
  for (const char* day : {"2025-02-28", "2025-13-45"}) {
    const auto none = db.get_daily_stats(day);
    EXPECT_EQ(none.sessions_completed, 0) << day;
    EXPECT_EQ(none.total_time_seconds, 0.0) << day;
    EXPECT_EQ(none.avg_completion, 0.0) << day;
    EXPECT_EQ(none.first_try_total, 0) << day;
  }

  // Totals over the two finished sessions: 600 + 60 = 660 seconds, completion (50 + 100) / 2 = 75,
  // first tries (3 + 9) / 2 = 6. Game 3 is missing from unique_games because its session never
  // finished.
  const auto overall = db.get_overall_stats();
  EXPECT_EQ(overall.total_sessions, 2);
  EXPECT_DOUBLE_EQ(overall.total_time_seconds, 660.0);
  EXPECT_DOUBLE_EQ(overall.avg_completion, 75.0);
  EXPECT_DOUBLE_EQ(overall.avg_first_try, 6.0);
  EXPECT_EQ(overall.unique_games, 2);
}

TEST_F(StudyDatabaseTest, SpacedRepetitionSessionsAndSlots) {
  StudyDatabase db(file, clock);
  EXPECT_EQ(db.sr_get_last_session_number(), 0);
  EXPECT_FALSE(db.sr_get_active_session());

  const auto one = db.sr_create_session(1, 5, 5);
  db.sr_complete_session(one);
  // Left open on purpose: with sessions 2 and 3 both unfinished, the active one must be the newer.
  db.sr_create_session(2, 5, 5);
  const auto three = db.sr_create_session(3, 2, 3, "random", "[[5, true]]");
  // A session number can be used once; the repeat surfaces as the SQLite error.
  EXPECT_THROW(db.sr_create_session(3, 5, 5), SQLite::Exception);

  const auto active = db.sr_get_active_session();
  ASSERT_TRUE(active);
  EXPECT_EQ(active->get_int("SR_Session_ID"), three);
  EXPECT_EQ(active->get_text("Game_Selection_Mode"), "random");
  EXPECT_EQ(active->get_text("Hint_Config_JSON"), "[[5, true]]");
  EXPECT_EQ(active->get_int("Current_Slot_Index"), 0);
  EXPECT_EQ(db.sr_get_last_session_number(), 3);

  // Slots are created in the order 1, 0, so the checks below prove that reading sorts them by
  // index.
  db.sr_create_slot(three, 1, 4, 2);
  db.sr_create_slot(three, 0, 1, 1);
  clock.advance(5min);
  db.sr_complete_slot(three, 0, 10, 8, 14);
  // Were the update keyed by slot index alone, it would overwrite the 8 correct moves and 14
  // attempts just stored for session three.
  db.sr_complete_slot(one, 0, 1, 1, 1);  // another session's index: no row of its own
  db.sr_update_session_progress(three, 1, 4, 17);
  db.sr_update_hint_config(three, "[[7, false]]");

  const auto slots = db.sr_get_session_slots(three);
  ASSERT_EQ(slots.size(), 2U);
  EXPECT_EQ(slots[0].get_int("Slot_Index"), 0);
  EXPECT_EQ(slots[0].get_int("Is_Completed"), 1);
  EXPECT_EQ(slots[0].get_int("Total_Attempts"), 14);
  EXPECT_EQ(slots[0].get_text("Completed_At"), "2025-03-01T10:05:00");
  EXPECT_EQ(slots[1].get_int("Is_Completed"), 0);

  const auto games = db.sr_get_session_games(three);
  ASSERT_EQ(games.size(), 2U);
  EXPECT_EQ(games[1].get_int("Game_ID"), 4);
  EXPECT_EQ(games[1].get_int("Repetition_Number"), 2);
  EXPECT_EQ(games[0].get_int("Moves_Correct"), 8);

  const auto progress = db.sr_get_active_session();
  EXPECT_EQ(progress->get_int("Current_Slot_Index"), 1);
  EXPECT_EQ(progress->get_int("Current_Game_ID"), 4);
  EXPECT_EQ(progress->get_int("Current_Move_Index"), 17);
  EXPECT_EQ(progress->get_text("Hint_Config_JSON"), "[[7, false]]");

  const auto history = db.sr_get_session_history();
  ASSERT_EQ(history.size(), 3U);
  // History runs from the newest session to the oldest.
  EXPECT_EQ(history[0].get_int("Session_Number"), 3);
  EXPECT_EQ(history[2].get_int("Is_Completed"), 1);
  EXPECT_EQ(history[0].size(), 5U);
  // Game 4 is listed although its slot is still open.
  EXPECT_EQ(db.sr_get_studied_game_ids(), (std::vector<std::int64_t>{1, 4}));

  db.sr_reset_all_progress();
  // Numbering starts over after a reset, since the last number is read as 0 again.
  EXPECT_EQ(db.sr_get_last_session_number(), 0);
  EXPECT_TRUE(db.sr_get_session_history().empty());
  EXPECT_TRUE(db.sr_get_session_slots(three).empty());
}

TEST_F(StudyDatabaseTest, SpacedRepetitionOverallFigures) {
  StudyDatabase db(file, clock);
  const auto done = db.sr_create_session(1, 2, 2);
  db.sr_create_slot(done, 0, 1, 1);
  db.sr_create_slot(done, 1, 4, 2);
  // This slot stays open, so game 2 counts as neither studied nor done.
  db.sr_create_slot(done, 2, 2, 3);
  db.sr_complete_slot(done, 0, 1, 1, 1);
  db.sr_complete_slot(done, 1, 1, 1, 1);
  db.sr_complete_session(done);

  const auto stats = db.sr_get_overall_stats({1, 2, 3});
  EXPECT_EQ(stats.total_sessions, 1);
  EXPECT_EQ(stats.total_games_studied, 2);
  EXPECT_EQ(stats.total_slots_completed, 2);
  // Of games 1, 2 and 3 only game 1 has a completed slot, so 2 remain. Game 4 is outside the list:
  // it adds to the games studied but not to this figure.
  EXPECT_EQ(stats.games_remaining, 2);
  EXPECT_FALSE(stats.all_games_completed);
  // An empty list leaves nothing to study and so counts as completed; below, a repeated id makes
  // no difference.
  EXPECT_TRUE(db.sr_get_overall_stats({}).all_games_completed);
  EXPECT_TRUE(db.sr_get_overall_stats({1, 4, 1}).all_games_completed);
}

TEST_F(StudyDatabaseTest, ConnectionCanBeClosedAndReopened) {
  StudyDatabase db(file, clock);
  db.set_setting("k", "v");
  // The games store shares this connection, so closing here disconnects it too.
  db.close();
  EXPECT_FALSE(db.games_db().is_connected());
  db.connect();
  EXPECT_EQ(db.get_setting("k"), "v");
  // A second store on the same file sees the committed write at once.
  StudyDatabase other(file, clock);
  EXPECT_EQ(other.get_setting("k"), "v");
}

// Another program holding the write lock: a file whose tables and settings exist opens at once
// without writing; one that lacks a setting waits for the lock (and gets it when the other
// program commits in time), else says plainly that the file is busy.
TEST_F(StudyDatabaseTest, OpeningWhileAnotherProgramWritesWaitsOnlyWhenSomethingIsMissing) {
  { StudyDatabase prepared(file, clock); }
  SQLite::Database other(file.string(), SQLite::OPEN_READWRITE);
  // BEGIN IMMEDIATE takes the write lock at once instead of at the first write. The insert then
  // leaves a change pending until the caller commits or rolls back.
  const auto lock = [&other] {
    other.exec("BEGIN IMMEDIATE");
    other.exec("INSERT INTO Games (SGF) VALUES ('(;B[ss])')");
  };

  lock();
  {
    StudyDatabase db(file, clock, 5'000);
    EXPECT_EQ(db.get_setting_or("hint_size", ""), "5");
  }
  // Still inside the open transaction; the commit publishes the deletion and releases the lock.
  other.exec("DELETE FROM Study_Settings WHERE Key = 'hint_size'");
  other.exec("COMMIT");

  // Taken before the thread starts, so the opening below cannot get in ahead of the lock.
  lock();
  // Until join, the thread alone uses `other`; the main thread must not touch that connection
  // meanwhile.
  std::thread writer([&other] {
    std::this_thread::sleep_for(300ms);
    other.exec("COMMIT");
  });
  // An exception leaving the test here would destroy a thread not yet joined, which terminates the
  // whole program. Catching it makes sure that join is reached.
  try {
    StudyDatabase db(file, clock, 5'000);
    EXPECT_EQ(db.get_setting_or("hint_size", ""), "5");
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
  writer.join();

  // No transaction is open now, so this deletion commits by itself before the lock is taken again.
  other.exec("DELETE FROM Study_Settings WHERE Key = 'hint_size'");
  lock();
  try {
    // This thread holds the lock itself, so nothing can release it during the wait and the opening
    // has to give up.
    StudyDatabase db(file, clock, 100);
    ADD_FAILURE() << "opened a locked file that lacks a setting";
  } catch (const StudyDatabaseBusyError& e) {
    EXPECT_NE(std::string(e.what()).find("is locked by another program"), std::string::npos)
        << e.what();
  }
  // Drops the pending insert and frees the file.
  other.exec("ROLLBACK");
}

}  // namespace
}  // namespace vemu

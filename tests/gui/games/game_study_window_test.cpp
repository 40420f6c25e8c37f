/*
 * Opens real study windows on generated games and drives them as a student would, with button
 * clicks and guesses on the board. Time comes from a hand-moved clock and scheduler, so labels
 * such as "01:05" can be checked exactly. The results are read back twice: from the window's
 * labels and from the rows it writes to the study database. A window opens its session record at
 * construction and completes it on Finish or on closing. Deletion is deferred, so the tests flush
 * it before they check that the window and its scheduled callbacks are gone.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <QScreen>

#include "game_study_window_fixture.h"
#include "gui/games/game_study_window.h"

namespace vemu::testing {
namespace {

using namespace std::chrono_literals;

// Holds the window under test in a QPointer, because a closed window deletes itself and a plain
// pointer would then dangle.
class GameStudyWindowTest : public GameStudyTest {
 protected:
  void TearDown() override {
    // After a test that closed and flushed its window the QPointer is null, and deleting null does
    // nothing. For the other tests this is where the window goes.
    delete window.data();
    flush_deletions();
  }

  // Opens a window without a parent for game 7. If the constructor throws, the assignment does not
  // happen and `window` stays as it was, so TearDown has nothing half-built to delete.
  GameStudyWindow& open(const std::string& sgf, GameStudySettings settings = small_settings()) {
    GameStudyInfo info{"Lee", "Park", "B+R", "Final", "2024-05-01"};
    window =
        new GameStudyWindow(nullptr, 7, sgf, info, study_db, settings, prompts, scheduler, clock);
    return *window;
  }

  // Changes just the two board sizes; step, attempts, hints and diagram mode keep their defaults,
  // which several tests rely on.
  static GameStudySettings small_settings() {
    GameStudySettings settings;
    settings.board1_size = 500;
    settings.board2_size = 400;
    return settings;
  }

  std::string text(const char* name) const { return label_text(*window, name); }

  // Counts the rows of the whole table, whichever session they belong to, so it suits tests with a
  // single window.
  int guess_rows() {
    SQLite::Statement count(study_db->connection(), "SELECT COUNT(*) FROM Guess_Attempts");
    count.executeStep();
    return count.getColumn(0).getInt();
  }

  // A missing record is reported as a failure, yet an empty Row is returned so that the caller's
  // further checks fail with their defaults instead of dereferencing an empty optional.
  Row session(std::int64_t id) {
    auto row = study_db->get_session_stats(id);
    EXPECT_TRUE(row.has_value());
    return row.value_or(Row{});
  }

  QPointer<GameStudyWindow> window;
};

TEST_F(GameStudyWindowTest, OpensWithTitleGameLineAndAnOpenSessionRecord) {
  auto& w = open(game_with_moves(10));
  EXPECT_EQ(w.windowTitle().toStdString(), "Study Game: Lee vs Park");
  // Both boards and the rows, unless the screen is smaller.
  const QSize available = w.screen()->availableGeometry().size() - QSize(0, 40);
  // With these settings the wanted size is 950 x 650. boundedTo() takes the smaller value for
  // width and height separately, so a low but wide screen cuts the height alone.
  EXPECT_EQ(w.size(), QSize(500 + 400 + 50, 500 + 150).boundedTo(available));
  EXPECT_EQ(text("game_label"), "Lee (B) vs Park (W) - B+R | Final | 2024-05-01");
  EXPECT_EQ(text("time_label"), "Time: 00:00");
  EXPECT_EQ(text("attempts_label"), "Attempts: 0 | Success: 0 | Accuracy: 0%");
  EXPECT_EQ(text("session_label"), "Session: 0 moves, 0% completion");
  ASSERT_TRUE(w.session_id.has_value());
  // The record exists as soon as the window is open, and a null Completed_At marks it as
  // unfinished.
  const Row row = session(*w.session_id);
  EXPECT_EQ(row.int_or("Game_ID", 0), 7);
  EXPECT_EQ(row.int_or("Diagram_Step", 0), 25);
  EXPECT_EQ(row.int_or("Max_Attempts", 0), 3);
  EXPECT_TRUE(row.is_null("Completed_At"));
}

TEST_F(GameStudyWindowTest, TheClockLeavesOutPauses) {
  auto& w = open(game_with_moves(10));
  advance(65s);
  EXPECT_EQ(text("time_label"), "Time: 01:05");
  button(w, "pause_button")->click();
  EXPECT_EQ(button(w, "pause_button")->text().toStdString(), "Resume");
  // The navigation buttons work during a pause and are locked again on Resume.
  EXPECT_TRUE(button(w, "nav_start")->isEnabled());
  advance(30s);
  EXPECT_EQ(text("time_label"), "Time: 01:05");
  button(w, "pause_button")->click();
  EXPECT_EQ(button(w, "pause_button")->text().toStdString(), "Pause");
  EXPECT_FALSE(button(w, "nav_start")->isEnabled());
  advance(5s);
  // 65 + 30 + 5 = 100 seconds have passed, less 30 paused, which leaves 70 seconds or 01:10.
  EXPECT_EQ(text("time_label"), "Time: 01:10");
  EXPECT_DOUBLE_EQ(w.total_pause_duration, 30.0);
  // Minutes may pass two digits.
  advance(6000s, false);
  // One tick of the window's clock is enough to catch up: 70 + 6000 = 6070 seconds, shown as 101
  // minutes and 10 seconds.
  scheduler.advance(1000);
  EXPECT_EQ(text("time_label"), "Time: 101:10");
}

TEST_F(GameStudyWindowTest, GuessedMovesUpdateTheFiguresAndSkippedMovesAddNothing) {
  auto& w = open(game_with_moves(10));
  auto& board = *w.board_widget();
  advance(30s);
  // Move 1 is right at the first try and move 2 at the second, so 2 of 3 attempts succeed (66.7%)
  // after 60 seconds in total.
  guess_moves(board, 1);
  board.guess(kWrongPoint.x, kWrongPoint.y);
  advance(30s);
  guess_moves(board, 1);
  EXPECT_EQ(text("attempts_label"), "Attempts: 3 | Success: 2 | Accuracy: 66.7%");
  EXPECT_EQ(text("session_label"), "Session: 2/10 moves, 20.0% completion, 1.0 min");
  // A row is written for a completed move, not for a single attempt: three attempts on two moves
  // leave two rows.
  EXPECT_EQ(guess_rows(), 2);

  // Skipping move 3 advances the board, but adds neither a row nor an attempted move, so the
  // accuracy stays as it was.
  button(w, "skip_move_button")->click();
  EXPECT_EQ(board.current_move_index, 3);
  EXPECT_EQ(guess_rows(), 2);
  EXPECT_EQ(w.moves_attempted, 2);
  EXPECT_EQ(text("attempts_label"), "Attempts: 3 | Success: 2 | Accuracy: 66.7%");

  SQLite::Statement rows(study_db->connection(),
                         "SELECT Move_Number, Attempt_Number, Is_Correct, Hint_Size, "
                         "Time_Spent_Seconds FROM Guess_Attempts ORDER BY Attempt_ID");
  ASSERT_TRUE(rows.executeStep());
  EXPECT_EQ(rows.getColumn(0).getInt(), 1);
  EXPECT_EQ(rows.getColumn(1).getInt(), 1);
  EXPECT_EQ(rows.getColumn(2).getInt(), 1);
  EXPECT_EQ(rows.getColumn(3).getInt(), 5);
  EXPECT_DOUBLE_EQ(rows.getColumn(4).getDouble(), 30.0);
  ASSERT_TRUE(rows.executeStep());
  EXPECT_EQ(rows.getColumn(0).getInt(), 2);
  // Attempt_Number holds the try that succeeded: the wrong guess on move 2 shows up here as 2 and
  // has no row of its own.
  EXPECT_EQ(rows.getColumn(1).getInt(), 2);
}

TEST_F(GameStudyWindowTest, FinishWritesTheRecordShowsTheSummaryAndCloses) {
  auto& w = open(game_with_moves(10));
  auto& board = *w.board_widget();
  guess_moves(board, 1);
  board.guess(kWrongPoint.x, kWrongPoint.y);
  guess_moves(board, 1);
  // A move guessed after the last attempt counts as attempted but not as guessed.
  for (int i = 0; i < 3; ++i) board.guess(kWrongPoint.x, kWrongPoint.y);
  // The third move takes three wrong guesses and this right one. The average in the summary is
  // therefore (1 + 2 + 4) / 3 = 2.33, while completion counts the two guessed moves out of 10.
  guess_moves(board, 1);
  // Copied now, since session_id is a member of the window, which is gone by the end of the test.
  const std::int64_t id = *w.session_id;
  clock.advance(90s);
  button(w, "finish_button")->click();

  const Row row = session(id);
  EXPECT_FALSE(row.is_null("Completed_At"));
  EXPECT_EQ(row.int_or("Total_Moves", 0), 10);
  EXPECT_EQ(row.int_or("Moves_Attempted", 0), 3);
  EXPECT_EQ(row.int_or("Moves_Guessed", 0), 2);
  EXPECT_EQ(row.int_or("First_Try_Success", 0), 1);
  ASSERT_EQ(prompts.calls().size(), 1u);
  EXPECT_EQ(prompts.last().kind, PromptKind::Info);
  EXPECT_EQ(prompts.last().title, "Session Complete");
  EXPECT_EQ(prompts.last().text,
            "\nSession Complete!\n\nMoves Attempted: 3 / 10\nCompletion: 20.0%\n"
            "First-Try Success: 1\nAverage Attempts: 2.33\nTime: 1.5 minutes\n\n"
            "Great job! Keep studying!");
  flush_deletions();
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(scheduler.pending(), 0u);
}

// Closing the window completes the record like Finish does, but shows no summary.
TEST_F(GameStudyWindowTest, ClosingMidGameKeepsTheRecordAsItStands) {
  auto& w = open(game_with_moves(10));
  guess_moves(*w.board_widget(), 2);
  for (int i = 0; i < 3; ++i) w.board_widget()->guess(kWrongPoint.x, kWrongPoint.y);
  const std::int64_t id = *w.session_id;
  clock.advance(60s);
  w.close();
  flush_deletions();
  EXPECT_TRUE(window.isNull());
  // Neither the clock nor the pending display of the correct move outlives the window.
  EXPECT_EQ(scheduler.pending(), 0u);
  EXPECT_TRUE(prompts.calls().empty());
  const Row row = session(id);
  EXPECT_FALSE(row.is_null("Completed_At"));
  // The third move used up its three attempts without being completed, so it counts neither as
  // attempted nor as guessed and has no row.
  EXPECT_EQ(row.int_or("Moves_Attempted", 0), 2);
  EXPECT_EQ(row.int_or("Moves_Guessed", 0), 2);
  EXPECT_DOUBLE_EQ(row.double_or("Completion_Percent", 0), 20.0);
  EXPECT_DOUBLE_EQ(row.double_or("Duration_Seconds", 0), 60.0);
  EXPECT_EQ(guess_rows(), 2);
}

TEST_F(GameStudyWindowTest, SeveralWindowsKeepTheirOwnRecords) {
  GameStudyWindow* first = &open(game_with_moves(10));
  // The fixture does not track this second window, so the test has to close it itself. Both
  // windows share the database, the scheduler and the clock.
  QPointer<GameStudyWindow> second = new GameStudyWindow(
      nullptr, 8, game_with_moves(20), {}, study_db, small_settings(), prompts, scheduler, clock);
  guess_moves(*first->board_widget(), 1);
  guess_moves(*second->board_widget(), 3);
  // Both IDs are read before closing, while the windows that hold them still exist.
  const auto first_id = *first->session_id;
  const auto second_id = *second->session_id;
  EXPECT_NE(first_id, second_id);
  second->close();
  first->close();
  flush_deletions();
  EXPECT_EQ(session(first_id).int_or("Moves_Attempted", 0), 1);
  EXPECT_EQ(session(second_id).int_or("Moves_Attempted", 0), 3);
  EXPECT_EQ(session(second_id).int_or("Game_ID", 0), 8);
}

TEST_F(GameStudyWindowTest, AGameThatCannotLoadFailsWithoutASessionRecord) {
  GameStudySettings settings = small_settings();
  settings.options.diagram_mode = "moves";
  settings.options.moves_per_diagram = 0;
  // Diagrams of zero moves make the constructor throw. The checks below show that it does so
  // before a session is stored or a clock tick is scheduled.
  EXPECT_THROW(open(game_with_moves(10), settings), std::invalid_argument);
  EXPECT_TRUE(study_db->get_game_sessions(7).empty());
  EXPECT_EQ(scheduler.pending(), 0u);
}

TEST_F(GameStudyWindowTest, SettingsComeFromTheStudyDatabaseWithTheGamesWindowFallbacks) {
  study_db->set_setting("diagram_mode", "moves");
  study_db->set_setting("diagram_moves_count", "40");
  study_db->set_setting("board1_size", "not a number");
  study_db->set_setting("board2_size", "700");
  study_db->set_setting("hide_move_numbers", "true");
  study_db->set_setting("hint_board1_enabled", "TRUE");
  study_db->set_setting("hint_board2_after", "0");
  const GameStudySettings s = GameStudySettings::from_study_database(*study_db);
  EXPECT_EQ(s.options.diagram_mode, "moves");
  EXPECT_EQ(s.options.moves_per_diagram, 40);
  // Text that is no number falls back to 900, while the valid "700" for the other board is taken.
  EXPECT_EQ(s.board1_size, 900);
  EXPECT_EQ(s.board2_size, 700);
  EXPECT_TRUE(s.options.hide_move_numbers);
  // Flags are compared with their case: "true" above switches its option on, "TRUE" does not.
  EXPECT_FALSE(s.options.hint_board1_enabled);
  EXPECT_TRUE(s.options.hint_board2_enabled);
  EXPECT_EQ(s.options.hint_board2_after, 0);
  EXPECT_EQ(s.options.max_attempts, 3);
}

TEST_F(GameStudyWindowTest, OpeningFromAGameRowUsesItsOwnConnectionAndReportsFailures) {
  study_db->set_setting("board1_size", "600");
  study_db->set_setting("board2_size", "400");
  const Row game({{"Game_ID", std::int64_t{42}},
                  {"Black_Player", std::string("Cho")},
                  {"White_Player", Value{}},
                  {"SGF", game_with_moves(12)}});
  // Without settings from the caller the stored ones apply, hence the 600 checked below. The null
  // White_Player turns into "Unknown" in the title.
  window = open_game_study_window(nullptr, game, *study_db, std::nullopt, prompts);
  ASSERT_FALSE(window.isNull());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle().toStdString(), "Study Game: Cho vs Unknown");
  EXPECT_EQ(window->board_widget()->total_moves, 12);
  EXPECT_EQ(window->board_widget()->board1_size, 600);
  guess_moves(*window->board_widget(), 1);
  window->close();
  flush_deletions();
  const auto sessions = study_db->get_game_sessions(42);
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions.front().int_or("Moves_Attempted", 0), 1);

  study_db->set_setting("diagram_mode", "moves");
  study_db->set_setting("diagram_moves_count", "0");
  // A failure to load does not escape as an exception here: the caller gets a null window and the
  // user an error prompt.
  EXPECT_TRUE(open_game_study_window(nullptr, game, *study_db, std::nullopt, prompts).isNull());
  // Settings given by the caller stand instead of the stored ones.
  QPointer<GameStudyWindow> given =
      open_game_study_window(nullptr, game, *study_db, small_settings(), prompts);
  ASSERT_FALSE(given.isNull());
  EXPECT_EQ(given->board_widget()->board1_size, 500);
  // TearDown deletes just `window`, so this one is deleted by hand.
  delete given.data();
  // Exactly one error: the zero-move setting is still stored, but the window opened with the
  // caller's settings did not read it.
  ASSERT_EQ(prompts.calls_of(PromptKind::Error).size(), 1u);
  EXPECT_EQ(prompts.last().title, "Error");
  // rfind() from position 0 can match at the start alone, so this checks the prefix and leaves the
  // reason after it open.
  EXPECT_EQ(prompts.last().text.rfind("Failed to open study window: ", 0), 0u);
}

}  // namespace
}  // namespace vemu::testing

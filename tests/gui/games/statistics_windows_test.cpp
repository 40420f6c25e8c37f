/*
 * Checks the texts and table rows that the study statistics window and the spaced-repetition
 * statistics dialog build from the database. Tests write sessions through the database calls,
 * moving the fixture's clock between start and completion to get known durations, and open the
 * window afterwards, since it loads its figures on opening. Widgets are found by object name and
 * mostly read back through two helpers. Load failures are forced by dropping a table, and the date
 * and duration formats are tested without a window.
 */
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include "dialogs_fixture.h"
#include "gui/games/statistics_windows.h"

namespace vemu {
namespace {

using namespace std::chrono_literals;

// Uses EXPECT because a fatal ASSERT works only in functions that return void. A missing widget is
// reported here, and the empty string lets the caller's comparison go on without a null
// dereference.
std::string text_of(QWidget& window, const char* name) {
  auto* area = window.findChild<QPlainTextEdit*>(name);
  EXPECT_NE(area, nullptr) << name;
  return area ? area->toPlainText().toStdString() : std::string();
}

// Lets a test compare a whole row at once, including the order and number of its columns. The item
// must not be null.
std::vector<std::string> row_texts(const QTreeWidgetItem* item) {
  std::vector<std::string> texts;
  for (int column = 0; column < item->columnCount(); ++column) {
    texts.push_back(item->text(column).toStdString());
  }
  return texts;
}

class StatisticsWindowTest : public testing::DialogTest {
 protected:
  // The window deletes itself on close; tests delete it directly.
  std::unique_ptr<StatisticsWindow> open() {
    // The unique_ptr is the owner here, so a test must not close the window and then let it delete
    // itself, or the pointer would be left dangling.
    return std::make_unique<StatisticsWindow>(&parent, db, clock);
  }
};

// The table is not empty: it holds an unfinished session, so the zeros show that such sessions are
// left out. The averages have no sessions to divide by and must still read 0.0.
TEST_F(StatisticsWindowTest, NoFinishedSessionsGiveZeroFiguresAndAnEmptyHistory) {
  db.start_session(1);  // never finished: not counted
  auto window = open();
  EXPECT_EQ(window->windowTitle(), "Study Statistics");
  // Other windows stay usable while this one is open; the spaced-repetition dialog further down is
  // modal instead.
  EXPECT_FALSE(window->isModal());
  const std::string rule = "═══════════════════════════════════════";  // 39
  EXPECT_EQ(text_of(*window, "overall_text"), "\n" + rule + "\n      OVERALL STUDY STATISTICS\n" +
                                                  rule +
                                                  "\n\n"
                                                  "Total Sessions Completed: 0\n\n"
                                                  "Total Study Time: 0.00 hours\n"
                                                  "                  (0.0 minutes)\n\n"
                                                  "Unique Games Studied: 0\n\n"
                                                  "Performance Metrics:\n"
                                                  "  • Average Completion: 0.0%\n"
                                                  "  • Average First-Try Success: 0.0\n\n"
                                                  "Study Consistency:\n"
                                                  "  • Sessions per week: 0.0\n"
                                                  "  • Time per session: 0.0 min\n\n"
                                                  "Keep up the great work! 🎯");
  // The day comes from the fixture's clock, which keeps the expected text independent of the real
  // date.
  EXPECT_EQ(window->findChild<QLineEdit*>("date_entry")->text(), "2025-03-01");
  EXPECT_EQ(text_of(*window, "daily_text"), rule + "\n    DAILY STATISTICS - 2025-03-01\n" + rule +
                                                "\n\n"
                                                "Sessions Completed: 0\n\n"
                                                "Total Time: 0.0 minutes\n"
                                                "            (0.00 hours)\n\n"
                                                "Performance:\n"
                                                "  • Average Completion: 0.0%\n"
                                                "  • First-Try Successes: 0\n\n"
                                                "Efficiency:\n"
                                                "  • Time per session: 0.0 min");
  EXPECT_EQ(window->findChild<QTreeWidget*>("session_history")->topLevelItemCount(), 0);
}

// The session runs from 23:50 on the 1st to 00:20 on the 2nd. Its 30 minutes go to the 1st as a
// whole; nothing is split at midnight.
TEST_F(StatisticsWindowTest, SessionOverMidnightCountsForItsStartDay) {
  clock.set(local("2025-03-01T23:50:00"));
  const auto session = db.start_session(1);
  clock.set(local("2025-03-02T00:20:00"));
  // Completion is 15 of 40 moves, 37.5%. Measured against the 20 attempted moves it would be 75%,
  // so the figures tell the two apart.
  db.complete_session(session, 40, 20, 15, 12);
  // Set before the window opens, so that its today is the 2nd and the yesterday button leads to
  // the 1st.
  clock.set(local("2025-03-02T09:00:00"));

  auto window = open();
  const std::string overall = text_of(*window, "overall_text");
  EXPECT_NE(overall.find("Total Study Time: 0.50 hours\n                  (30.0 minutes)"),
            std::string::npos)
      << overall;
  // One session reads as 0.2 per week, so the average is spread over more than a single week.
  EXPECT_NE(overall.find("  • Sessions per week: 0.2\n  • Time per session: 30.0 min"),
            std::string::npos);
  // Today (the 2nd) has nothing; yesterday, the start day, has the session.
  EXPECT_NE(text_of(*window, "daily_text").find("Sessions Completed: 0"), std::string::npos);
  window->findChild<QPushButton*>("yesterday_button")->click();
  EXPECT_EQ(window->findChild<QLineEdit*>("date_entry")->text(), "2025-03-01");
  const std::string day = text_of(*window, "daily_text");
  // Searched piece by piece because the full layout is already compared in the test with zero
  // figures. A failure prints the missing piece and the whole text.
  for (const char* line : {"DAILY STATISTICS - 2025-03-01", "Sessions Completed: 1",
                           "Total Time: 30.0 minutes", "(0.50 hours)", "Average Completion: 37.5%",
                           "First-Try Successes: 12", "Time per session: 30.0 min"}) {
    EXPECT_NE(day.find(line), std::string::npos) << line << "\n" << day;
  }
  // A date that cannot exist finds nothing and is shown as typed.
  window->findChild<QLineEdit*>("date_entry")->setText("2025-13-45");
  // The date field takes free text, so loading has to cope with a month 13.
  window->findChild<QPushButton*>("load_button")->click();
  EXPECT_NE(text_of(*window, "daily_text").find("DAILY STATISTICS - 2025-13-45"),
            std::string::npos);
  EXPECT_NE(text_of(*window, "daily_text").find("Sessions Completed: 0"), std::string::npos);
  // Puts the clock's day back in place of the impossible date.
  window->findChild<QPushButton*>("today_button")->click();
  EXPECT_EQ(window->findChild<QLineEdit*>("date_entry")->text(), "2025-03-02");

  auto* history = window->findChild<QTreeWidget*>("session_history");
  ASSERT_EQ(history->topLevelItemCount(), 1);
  // The columns are id, start to the minute, attempted moves, completion percentage, first-try
  // successes and minutes.
  EXPECT_EQ(row_texts(history->topLevelItem(0)),
            (std::vector<std::string>{std::to_string(session), "2025-03-01T23:50", "20", "37.5",
                                      "12", "30.0"}));
  // Covers the impossible date too: it gives zero figures, not an error box.
  EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(StatisticsWindowTest, HistoryListsLatestFirstWithZerosForEmptyFields) {
  const auto first = db.start_session(1);
  // The 90 seconds serve twice: they show as 1.5 minutes in the first session's row, and they put
  // the second start at 10:01:30, shown as 10:01.
  clock.advance(90s);
  // With 0 of 0 moves the percentage must come out as 0.0, so a plain division would not do.
  db.complete_session(first, 0, 0, 0, 0);
  const auto second = db.start_session(2);
  // Writes the NULL fields directly in SQL. Completed_At has to be filled, because an unfinished
  // session would not appear in the history at all.
  db.connection().exec(
      "UPDATE Study_Sessions SET Completed_At = Started_At, "
      "Moves_Attempted = NULL, Completion_Percent = NULL, "
      "First_Try_Success = NULL, Duration_Seconds = NULL WHERE Session_ID = " +
      std::to_string(second));
  auto window = open();
  auto* history = window->findChild<QTreeWidget*>("session_history");
  ASSERT_EQ(history->topLevelItemCount(), 2);
  // The later session is on top, and its NULL fields read the same as real zeros.
  EXPECT_EQ(row_texts(history->topLevelItem(0)),
            (std::vector<std::string>{std::to_string(second), "2025-03-01T10:01", "0", "0.0", "0",
                                      "0.0"}));
  EXPECT_EQ(row_texts(history->topLevelItem(1)),
            (std::vector<std::string>{std::to_string(first), "2025-03-01T10:00", "0", "0.0", "0",
                                      "1.5"}));
}

// The window opens while Study_Sessions still exists and fills its history; the table is dropped
// afterwards, so that the two reloads are what fails.
TEST_F(StatisticsWindowTest, DailyFailureShowsTheErrorBoxAndHistoryFailureEmptiesTheTable) {
  const auto session = db.start_session(1);
  db.complete_session(session, 10, 5, 5, 5);
  auto window = open();
  auto* history = window->findChild<QTreeWidget*>("session_history");
  // The row has to be there first, or the count of 0 at the end would prove nothing.
  ASSERT_EQ(history->topLevelItemCount(), 1);
  db.connection().exec("DROP TABLE Study_Sessions");
  window->_load_daily_stats();
  ASSERT_EQ(prompts.calls_of(PromptKind::Error).size(), 1U);
  EXPECT_EQ(prompts.last().title, "Error");
  EXPECT_TRUE(prompts.last().text.starts_with("Failed to load daily stats: no such table"))
      << prompts.last().text;
  window->_load_session_history();
  // The old row goes even though no new data could be read, so outdated figures do not stay on
  // screen.
  EXPECT_EQ(history->topLevelItemCount(), 0);
}

// ---- Spaced-repetition statistics ----

TEST(SRStatisticsFormatting, DatesAndDurations) {
  using D = SRStatisticsDialog;
  // A missing and an empty value both count as no date.
  EXPECT_EQ(D::_format_datetime(std::nullopt), "-");
  EXPECT_EQ(D::_format_datetime(""), "-");
  // Seconds are cut off, not rounded: 10:07:33 stays 10:07. A date alone reads as midnight, and
  // text that is not a date comes back unchanged.
  EXPECT_EQ(D::_format_datetime("2025-03-01T10:07:33.123456"), "2025-03-01 10:07");
  EXPECT_EQ(D::_format_datetime("2025-03-01"), "2025-03-01 00:00");
  EXPECT_EQ(D::_format_datetime("last Tuesday"), "last Tuesday");

  // Durations are whole minutes, rounded down: 45 minutes 59.9 seconds give 45m and 30 seconds
  // give 0m. The 125 minutes of the first case split into 2h 5m, while the shorter ones have no
  // hour part. A missing or unreadable time, or an end before the start, gives a dash.
  const struct {
    std::optional<std::string> started, completed;
    const char* shown;
  } cases[] = {
      {"2025-03-01T10:00:00", "2025-03-01T12:05:00", "2h 5m"},
      {"2025-03-01T10:00:00", "2025-03-01T10:45:59.900000", "45m"},
      {"2025-03-01T23:50:00", "2025-03-02T00:20:00", "30m"},
      {"2025-03-01T10:00:00", "2025-03-01T10:00:30", "0m"},
      {"2025-03-01T10:00:00", std::nullopt, "-"},
      {std::nullopt, "2025-03-01T10:00:00", "-"},
      {"2025-03-01T10:00:00", "soon", "-"},
      {"2025-03-01T12:00:00", "2025-03-01T10:00:00", "-"},  // completed before it started
  };
  for (const auto& c : cases) {
    // Names the failing pair; value_or supplies a text for an empty optional.
    EXPECT_EQ(D::_calculate_duration(c.started, c.completed), c.shown)
        << c.started.value_or("(none)") << " .. " << c.completed.value_or("(none)");
  }
}

class SRStatisticsDialogTest : public testing::DialogTest {};

// Session 1 is finished. Session 2 stays open with one slot untouched and one completed, so both
// status marks appear and the overall figures have something to leave out.
TEST_F(SRStatisticsDialogTest, SessionsWithTheirGamesAndTheOverallFigures) {
  const auto ids = add_games(4);
  clock.set(local("2025-03-01T10:00:00"));
  const auto first = db.sr_create_session(1, 2, 3);
  db.sr_create_slot(first, 0, ids[0], 1);
  // 4 attempts with 3 correct show as 3/4 and 75.0%.
  db.sr_complete_slot(first, 0, 4, 3, 6);
  // 125 minutes after the start, shown as 2h 5m. The clock is not moved again, so the second
  // session starts at this same time.
  clock.set(local("2025-03-01T12:05:00"));
  db.sr_complete_session(first);
  const auto second = db.sr_create_session(2, 2, 3);
  // Never completed, so its game ids[1] does not count as studied.
  db.sr_create_slot(second, 0, ids[1], 1);
  db.sr_create_slot(second, 1, ids[0], 2);
  db.sr_complete_slot(second, 1, 0, 0, 0);  // completed without a single attempt

  // The games database supplies the total of 4 games; the next test leaves it out.
  SRStatisticsDialog dialog(&parent, db, nullptr, &db.games_db());
  EXPECT_EQ(dialog.windowTitle(), "Spaced Repetition Statistics");
  EXPECT_TRUE(dialog.isModal());
  auto* tree = dialog.findChild<QTreeWidget*>("sr_sessions_tree");
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  const std::string id0 = std::to_string(ids[0]);
  const std::string id1 = std::to_string(ids[1]);

  const QTreeWidgetItem* paused = tree->topLevelItem(0);  // highest number first
  // Without a completion time there is neither an end nor a duration to show, and the session
  // counts as paused.
  EXPECT_EQ(row_texts(paused),
            (std::vector<std::string>{"", "2", "2025-03-01 12:05", "-", "-", "2", "⏸ Paused"}));
  ASSERT_EQ(paused->childCount(), 2);
  // Neither slot has attempts, so both show a dash instead of a percentage; just the mark tells
  // the untouched slot from the completed one.
  EXPECT_EQ(row_texts(paused->child(0)), (std::vector<std::string>{"", "  Game #" + id1, "Rep 1",
                                                                   "0 moves", "-", "0/0", "⏸"}));
  EXPECT_EQ(row_texts(paused->child(1)),
            (std::vector<std::string>{"", "  Game #" + id0, "Rep 2", "0 moves", "-", "0/0", "✓"}));

  const QTreeWidgetItem* done = tree->topLevelItem(1);
  EXPECT_EQ(row_texts(done),
            (std::vector<std::string>{"", "1", "2025-03-01 10:00", "2025-03-01 12:05", "2h 5m", "1",
                                      "✅ Complete"}));
  EXPECT_EQ(row_texts(done->child(0)), (std::vector<std::string>{"", "  Game #" + id0, "Rep 1",
                                                                 "4 moves", "75.0%", "3/4", "✓"}));

  // Selecting a session row opens it, selecting it again closes it.
  tree->setCurrentItem(tree->topLevelItem(1));
  EXPECT_TRUE(tree->topLevelItem(1)->isExpanded());
  // Selecting a row that is already selected changes nothing and sends no signal, so the selection
  // is cleared before the second toggle.
  tree->clearSelection();
  tree->topLevelItem(1)->setSelected(true);
  EXPECT_FALSE(tree->topLevelItem(1)->isExpanded());

  const std::string overall =
      dialog.findChild<QPlainTextEdit*>("sr_overall_text")->toPlainText().toStdString();
  // One of the two sessions is finished. The 2 views are the completed slots, both for ids[0], so
  // 1 game is studied and 4 - 1 = 3 are not. That gives a completion rate of 1 / 4 = 25.0% and an
  // average of 2 / 1 = 2.0 repetitions.
  EXPECT_EQ(overall,
            "\n📊 OVERALL SPACED REPETITION STATISTICS\n\n"
            "Session Summary:\n"
            "  • Total Sessions: 1\n"
            "  • Unique Games Studied: 1\n"
            "  • Total Game Views: 2\n"
            "  • Games Not Yet Studied: 3\n\n"
            "Progress:\n"
            "  • Completion Rate: 25.0%\n"
            "  • Average Repetitions per Game: 2.0\n\n"
            "📝 Notes:\n"
            "  - Each game should be studied 5 times (5 repetitions)\n"
            "  - Games progress through increasing difficulty\n"
            "  - Hint regions shrink with each repetition\n"
            "  - Final repetition (Rep 5) has no hints\n\n"
            "Keep studying to master all 4 games in the database!");
}

TEST_F(SRStatisticsDialogTest, WithoutGamesDatabaseTheStudiedGamesCountAndFailuresAreShown) {
  const auto ids = add_games(3);
  const auto session = db.sr_create_session(1, 3, 3);
  // The slot is created but not completed, so there is a game in progress without a single
  // finished view.
  db.sr_create_slot(session, 0, ids[2], 1);
  {
    SRStatisticsDialog dialog(&parent, db);
    const std::string overall =
        dialog.findChild<QPlainTextEdit*>("sr_overall_text")->toPlainText().toStdString();
    // With no finished view there is no studied game to divide by, and the average must still read
    // 0.0.
    EXPECT_NE(overall.find("  • Completion Rate: 0.0%\n  • Average Repetitions per Game: 0.0"),
              std::string::npos)
        << overall;
    // Three games were added, but the dialog is not given the games database; its total is 1,
    // matching the one game that has a slot.
    EXPECT_NE(overall.find("master all 1 games"), std::string::npos);
  }
  // The first dialog is gone by now, so a new one meets the missing table while it opens. It must
  // still be built, with the error text in place of the figures.
  db.connection().exec("DROP TABLE SR_Slot_Progress");
  SRStatisticsDialog dialog(&parent, db);
  const std::string overall =
      dialog.findChild<QPlainTextEdit*>("sr_overall_text")->toPlainText().toStdString();
  EXPECT_TRUE(overall.starts_with("Error loading statistics:\nno such table")) << overall;
}

}  // namespace
}  // namespace vemu

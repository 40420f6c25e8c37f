/*
 * Runs plain study from the game list: a full study up to the closing of its diagram window, a
 * game refused for having no moves, and two mode configuration dialogs. The tests work through the
 * window's buttons and methods and then check places that must agree: the window's fields, the
 * study session and the study database. Closing the diagram window is followed by a flush of
 * deferred deletions, and the fields are read after it.
 */
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>

#include "../../core/study/study_test_support.h"
#include "games_window_fixture.h"
#include "gui/games/guess_next_move_dialog.h"
#include "gui/games/sequential_dialog.h"
#include "gui/games/study_session.h"
#include "storage/games/study_database.h"

namespace vemu::testing {
namespace {

class GamesWindowStudyTest : public GamesWindowTest {
 protected:
  // Gives an empty string for a missing label, so a wrong name fails the caller's comparison
  // instead of crashing.
  QString text_of(const QString& name) const {
    if (auto* label = find<QLabel>(name)) return label->text();
    return {};
  }
};

TEST_F(GamesWindowStudyTest, FullStudyFromTheListUntilTheDiagramWindowCloses) {
  store_games({testing_support::read_study_fixture("short_game.sgf")});
  StudyGamesMainWindow& window = open_window();
  window.game_list()->selectRow(0);
  find<QPushButton>("full_study_button")->click();

  EXPECT_TRUE(prompts_.calls().empty());
  EXPECT_TRUE(window.is_studying);
  GameStudySession& session = window.study_session();
  ASSERT_TRUE(session.is_studying());
  EXPECT_EQ(window.current_game_id, session.current_game_id());
  QPointer<DiagramWindow> diagram = session.diagram_window();
  ASSERT_TRUE(diagram);
  EXPECT_EQ(window.current_study_window.data(), diagram.data());
  // Board 1 on the left, 20 pixels of gap, this window on the right, both top-aligned (the
  // offscreen platform may add a window frame of a few pixels to the shown window).
  // The sizes fit the screen (the boards shrink when it is too small for them).
  const auto placement = StudyGamesMainWindow::placement_for(
      window.screen()->availableGeometry().size(), window.settings().board1_size,
      window.settings().board2_size, true);
  ASSERT_TRUE(placement.diagram.has_value());
  EXPECT_EQ(diagram->size(), placement.diagram->size());
  EXPECT_NEAR(diagram->x() + diagram->width() + 20, window.x(), 4);
  EXPECT_NEAR(diagram->y(), window.y(), 4);
  EXPECT_EQ(window.study_panel().game_info_label->text(), "Kato Ryo vs Min Seojun (B+R)");

  // Two moves guessed on Board 1, then the student closes it.
  for (int i = 0; i < 2; ++i) {
    // Asking the renderer for the next move and clicking that point makes each guess right. The
    // click goes through Board 1's manager, so the diagram window's own input path is used.
    const auto* c = session.controller();
    const auto move = c->diagram_renderer->get_move_at(c->current_move_index + 1);
    diagram->board1_manager()->on_click(move->x, move->y);
  }
  diagram->close();
  // Deletion is deferred after close(), so it is run here before the window's fields are read.
  flush_deletions();
  EXPECT_FALSE(window.is_studying);
  EXPECT_FALSE(window.current_study_window);
  EXPECT_FALSE(window.current_game_id);
  const auto rows = window.study_db().get_finished_sessions();
  ASSERT_EQ(rows.size(), 1u);
  // The default of -1 tells a missing value from a count of 0. Closing the window after two
  // guesses still leaves a finished session.
  EXPECT_EQ(rows[0].int_or("Moves_Guessed", -1), 2);
  EXPECT_NE(text_of("statistics_summary").indexOf("Total Sessions: 1"), -1);
}

TEST_F(GamesWindowStudyTest, RefusedGameLeavesTheListAsItWas) {
  store_games({"(;GM[1]SZ[19]PB[Nobody]PW[Nobody])"});
  StudyGamesMainWindow& window = open_window();
  window._view_game();
  ASSERT_EQ(prompts_.calls().size(), 1u);
  EXPECT_EQ(prompts_.last().text, "Please select a game first");

  window.game_list()->selectRow(0);
  find<QPushButton>("full_study_button")->click();
  ASSERT_EQ(prompts_.calls().size(), 2u);
  EXPECT_EQ(prompts_.last().title, "Error");
  EXPECT_EQ(prompts_.last().text, "Failed to start study: The game record has no moves to study");
  EXPECT_FALSE(window.is_studying);
  EXPECT_FALSE(window.current_study_window);
  // The game is turned away without leaving a session record behind.
  EXPECT_TRUE(window.study_db().get_game_sessions(1).empty());
  EXPECT_FALSE(window.study_panel().pause_button->isEnabled());
}

TEST_F(GamesWindowStudyTest, ConfigurationDialogsUpdateTheWindowsSettings) {
  StudyGamesMainWindow& window = open_window();
  // The configuration call below blocks in the modal dialog's event loop, so the lambda that works
  // the dialog has to be queued before it; it runs once that loop is going. An ASSERT in it ends
  // the lambda and not the test.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<SequentialDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Sequential Memorization Settings");
    dialog->chunk_size_box()->setValue(15);
    dialog->findChild<QPushButton*>("save")->click();
  });
  window._configure_sequential();
  EXPECT_EQ(window.settings().sequential_chunk_size, 15);
  EXPECT_EQ(window.study_db().get_setting_or("sequential_chunk_size", ""), "15");

  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<GuessNextMoveDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->black_button()->setChecked(true);
    dialog->findChild<QPushButton*>("cancel")->click();
  });
  // Black was chosen and then cancelled, so play_as_color keeps its earlier value "both".
  window._configure_guess_next_move();
  EXPECT_EQ(window.settings().play_as_color, "both");
}

}  // namespace
}  // namespace vemu::testing

/*
 * Opens study windows from the context menu of the games list and checks that each belongs to the
 * chosen game and keeps its own session record. The helper goes through the real menu entry, so
 * the path from the clicked row to the game id is covered too. Closing one window must leave the
 * list and the other session alone.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTableView>

#include "games_window_fixture.h"
#include "gui/games/game_list_model.h"
#include "gui/games/game_study_window.h"
#include "storage/games/study_database.h"

namespace vemu {
namespace {

class GameStudyWindowMenuTest : public testing::GamesWindowTest {
 protected:
  // Opens the game list's context menu on `row` and triggers the dual-board entry.
  void study_row_in_dual_board_window(int row) {
    auto* list = find<QTableView>("game_list");
    ASSERT_NE(list, nullptr);
    // The menu is asked for at the centre of a cell in the given row, because that position
    // decides which game the entry opens.
    window_->_show_game_context_menu(
        list->visualRect(window_->game_list_model().index(row, 1)).center());
    QMenu* menu = window_->game_context_menu();
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
      if (action->text() == QStringLiteral("🪟 Study in Dual-Board Window")) {
        action->trigger();
        // The menu is closed and deferred deletions are run before returning, so leftovers of this
        // menu do not reach the next call.
        menu->close();
        flush_deletions();
        return;
      }
    }
    FAIL() << "no dual-board entry";
  }
};

TEST_F(GameStudyWindowMenuTest, TheContextMenuOpensOneWindowPerChosenGame) {
  const auto ids = store_games(
      {testing::game_with(1, "PB[Ann]PW[Bob]"), testing::game_with(2, "PB[Cid]PW[Dee]RE[W+2.5]")});
  StudyGamesMainWindow& games = open_window();
  games.show();
  // Looks up which row holds the second game, so the test does not rely on the list's sort order.
  const int row = games.game_list_model().game_at(0).game_id == ids[1] ? 0 : 1;
  study_row_in_dual_board_window(row);
  auto windows = games.findChildren<GameStudyWindow*>();
  ASSERT_EQ(windows.size(), 1);
  // A QPointer turns null when its object is deleted, which lets the test see that closing
  // destroys the window.
  QPointer<GameStudyWindow> first = windows.front();
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->game_id, ids[1]);
  EXPECT_EQ(first->windowTitle().toStdString(), "Study Game: Cid vs Dee");
  EXPECT_EQ(first->board_widget()->total_moves, 4);
  EXPECT_EQ(first->settings.board1_size, games.settings().board1_size);

  // A second window on the other game; each keeps its own session record.
  study_row_in_dual_board_window(1 - row);
  ASSERT_EQ(games.findChildren<GameStudyWindow*>().size(), 2);
  first->board_widget()->guess(2, 0);  // the first move of game 2, B[ca]
  first->close();
  flush_deletions();
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(games.isVisible());
  const auto sessions = games.study_db().get_game_sessions(ids[1]);
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions.front().int_or("Moves_Attempted", 0), 1);
  // The other window is still open and has had no guess, yet its session record already exists.
  EXPECT_EQ(games.study_db().get_game_sessions(ids[0]).size(), 1u);
  EXPECT_TRUE(prompts_.calls().empty());
}

}  // namespace
}  // namespace vemu

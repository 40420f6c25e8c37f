#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include "../games/games_window_fixture.h"
#include "gui/games/board2_manager.h"
#include "gui/games/game_list_model.h"
#include "gui/games/study_session.h"
#include "gui/search/position_search_window.h"
#include "gui/search/search_runner.h"
#include "gui/toolkit/canvas.h"

namespace vemu::testing {
namespace {

// Four games: three reach Black "pd" with White "dc" (the second as its transposed image) and go
// on with "pq" twice and "qp" once in the first game's orientation; the fourth opens "dd".
std::vector<std::string> games() {
  return {"(;GM[1]SZ[19]RE[B+R];B[pd];W[dc];B[pq];W[dp])",
          "(;GM[1]SZ[19]RE[W+R];B[dp];W[cd];B[qp];W[pd])",  // the first game transposed
          "(;GM[1]SZ[19]RE[B+2.5];B[pd];W[dc];B[qp];W[dq])",
          "(;GM[1]SZ[19]RE[B+R];B[dd];W[pp];B[dp];W[pd])"};
}

class PositionSearchTest : public GamesWindowTest {
 protected:
  // Lets the running search end and hands its outcome to the window.
  void finish_search(PositionSearchWindow& search) {
    SearchRunner* runner = search.runner();
    ASSERT_NE(runner, nullptr);
    runner->wait_for_worker();
    scheduler_.advance(SearchRunner::kPollMs);
    flush_deletions();
    ASSERT_EQ(search.runner(), nullptr);
  }

  void click(SearchBoardView& board, int x, int y) {
    QTest::mouseClick(board.canvas()->viewport(), Qt::LeftButton, {},
                      QPoint(static_cast<int>(board.pixel(x)), static_cast<int>(board.pixel(y))));
  }
};

TEST_F(PositionSearchTest, WholeBoardSearchLettersTheContinuationsAndFiltersTheList) {
  const auto ids = store_games(games());
  StudyGamesMainWindow& window = open_window();
  QAction* entry = window.game_menu_entry("🔍 Search Position");
  ASSERT_NE(entry, nullptr);
  entry->trigger();
  PositionSearchWindow* search = window.search_window();
  ASSERT_NE(search, nullptr);
  EXPECT_TRUE(search->isVisible());

  // Black "pd" then White "dc", drawn with the tools on the editor board; Black to move.
  click(search->editor(), 15, 3);
  ASSERT_EQ(search->editor().at(15, 3), SearchBoardView::kBlack);
  search->editor().set(3, 2, SearchBoardView::kWhite);
  search->_search();
  finish_search(*search);

  ASSERT_TRUE(search->last_result());
  EXPECT_EQ(search->last_result()->games, 3u);
  QTableWidget* table = search->continuation_table();
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->item(0, 0)->text(), "A");
  EXPECT_EQ(table->item(0, 1)->text(), "B pq");
  EXPECT_EQ(table->item(0, 2)->text(), "2");
  EXPECT_EQ(table->item(0, 3)->text(), "1 (50%)");
  EXPECT_EQ(table->item(1, 1)->text(), "B qp");
  // The letters stand on the continuation board at those points.
  const auto letters = search->continuation_board().canvas()->find_withtag("letter");
  EXPECT_EQ(letters.size(), 4u);  // a backing disc and a text per letter
  EXPECT_EQ(search->continuation_board().letters().size(), 2u);

  // The list shows the three games; a double click opens View Game at the hit's move.
  EXPECT_EQ(window.game_list_model().shown(), 3);
  EXPECT_FALSE(window.game_list_model().row_of(ids[3]));
  window._view_game_at(ids[1], 2);
  ASSERT_TRUE(window.is_studying);
  EXPECT_EQ(window.study_session().board2()->navigation_move_index, 2);

  // "Show All Games" lifts the filter.
  search->on_cleared();
  EXPECT_EQ(window.game_list_model().shown(), 4);
}

TEST_F(PositionSearchTest, APatternSearchRunsOffTheInterfaceThreadAndCanBeCancelled) {
  store_games(games());
  StudyGamesMainWindow& window = open_window();
  window._search_position();
  PositionSearchWindow* search = window.search_window();
  search->mode_combo()->setCurrentIndex(PositionSearchWindow::kRegion);
  // The default region is the upper-right 8x7 corner: Black "pd" with the rest of it empty.
  search->editor().set(15, 3, SearchBoardView::kBlack);
  const search::Pattern pattern = search->query_pattern();
  EXPECT_EQ(pattern.x, 11);
  EXPECT_EQ(pattern.width, 8);
  EXPECT_EQ(pattern.height, 7);
  search->_search();
  finish_search(*search);
  // Every game opens with a lone black 4-4 stone, an image of the pattern, at move 1.
  ASSERT_TRUE(search->last_result());
  EXPECT_EQ(search->last_result()->games, 4u);
  EXPECT_EQ(search->last_result()->hits[0].move_number, 1);

  // A cancelled search says so and leaves the list as it was.
  const int shown = window.game_list_model().shown();
  search->_search();
  search->_cancel_search();
  finish_search(*search);
  EXPECT_TRUE(search->status_label()->text().startsWith("Search cancelled"));
  EXPECT_EQ(window.game_list_model().shown(), shown);
}

// The corner region offered for a joseki board: from the corner nearest the stones' middle to
// two lines past the farthest stone, at least 7x7.
TEST(PositionSearchRegion, TheCornerRegionHoldsTheStonesWithTwoLinesToSpare) {
  struct Case {
    std::vector<std::pair<int, int>> black;  // zero-based (x, y)
    std::vector<std::pair<int, int>> white;
    SearchBoardView::Region expected;
  };
  const Case cases[] = {
      {{{15, 3}}, {}, {12, 0, 18, 6}},                 // one 4-4 stone, upper right: 7x7
      {{{3, 15}}, {{5, 16}}, {0, 12, 7, 18}},          // lower left, an approach: 8 wide
      {{{2, 2}}, {{9, 2}, {5, 3}}, {0, 0, 11, 6}},     // a long extension: out to column 12
      {{{15, 15}}, {{9, 16}}, {7, 12, 18, 18}},        // lower right, pincer far along the side
  };
  for (const Case& c : cases) {
    search::PositionBoard board;
    for (const auto& [x, y] : c.black) board.place(x * 19 + y, search::PositionBoard::kBlack);
    for (const auto& [x, y] : c.white) board.place(x * 19 + y, search::PositionBoard::kWhite);
    const auto region = PositionSearchWindow::corner_region_of(board);
    ASSERT_TRUE(region.has_value());
    EXPECT_EQ((std::array{region->x0, region->y0, region->x1, region->y1}),
              (std::array{c.expected.x0, c.expected.y0, c.expected.x1, c.expected.y1}))
        << "first stone " << c.black[0].first << "," << c.black[0].second;
  }
  EXPECT_FALSE(PositionSearchWindow::corner_region_of(search::PositionBoard()).has_value());
}

}  // namespace
}  // namespace vemu::testing

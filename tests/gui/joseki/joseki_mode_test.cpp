// The joseki screen in view mode: labels, symmetry, navigation, tenuki, the comment panel and the
// way in and out of the screen.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcut>

#include "gui/search/position_search_window.h"
#include "gui/search/search_runner.h"
#include "joseki_fixture.h"
#include "storage/games/games_database.h"

namespace vemu::testing {
namespace {

using Move = JosekiMove;

class JosekiModeTest : public JosekiTest {};

TEST_F(JosekiModeTest, RootMovesAreLetteredInIdOrderAndTurnGreenOnlyForPlayedLines) {
  open_small_tree();
  auto shown = letters();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown["A"].point, (BoardPoint{4, 3}));
  EXPECT_EQ(shown["B"].point, (BoardPoint{3, 3}));
  EXPECT_EQ(shown["A"].color, "#0066FF");
  EXPECT_EQ(shown["B"].color, "#0066FF");
  // Every letter sits on a white halo of eight copies.
  EXPECT_EQ(canvas()->find_withtag("move_label").size(), 2u * 9u);

  click_point(4, 3);
  EXPECT_EQ(nav().current_moves(), (std::vector<Move>{{"B", 4, 3}}));
  EXPECT_TRUE(stone_at(4, 3));
  mode_->_prev_move();
  EXPECT_EQ(letters()["A"].color, "#0066FF") << "a one-move line is not recorded";

  mode_->_next_move();  // A
  mode_->_next_move();  // W(6,3), the first continuation
  mode_->_prev_move();
  shown = letters();
  EXPECT_EQ(shown["A"].point, (BoardPoint{6, 3}));
  EXPECT_EQ(shown["A"].color, "#00AA00");
  EXPECT_EQ(shown["B"].color, "#0066FF");
  EXPECT_EQ(mode_->stats_label()->text().toStdString(), "Variations: 1\nMoves: 3");
}

TEST_F(JosekiModeTest, AMirrorClickPlaysTheMoveInThatCornerAndKeepsIt) {
  open_small_tree();
  click_point(16, 3);  // the left–right mirror of A
  EXPECT_EQ(nav().current_moves(), (std::vector<Move>{{"B", 4, 3}}));
  EXPECT_EQ(nav().current_symmetry(), 1);
  EXPECT_TRUE(stone_at(16, 3));
  EXPECT_FALSE(stone_at(4, 3));
  auto shown = letters();
  EXPECT_EQ(shown["A"].point, (BoardPoint{14, 3}));
  EXPECT_EQ(shown["B"].point, (BoardPoint{17, 5}));
  EXPECT_EQ(shown["D"].point, (BoardPoint{16, 5}));

  click_point(14, 3);  // the drawn A: W(6,3) in the mirrored corner
  EXPECT_EQ(nav().current_moves().back(), (Move{"W", 6, 3}));
  EXPECT_TRUE(stone_at(14, 3));
  EXPECT_EQ(letters()["A"].point, (BoardPoint{13, 4}));
  EXPECT_EQ(points_of("last_move"), (std::vector<BoardPoint>{{14, 3}}));
}

TEST_F(JosekiModeTest, AQuarterTurnClickShowsTheStoneAtTheClick) {
  open_small_tree();
  click_point(3, 16);  // matches A only under symmetry 5
  EXPECT_EQ(nav().current_moves(), (std::vector<Move>{{"B", 4, 3}}));
  EXPECT_EQ(nav().current_symmetry(), 6);
  EXPECT_TRUE(stone_at(3, 16));
  EXPECT_EQ(letters()["A"].point, (BoardPoint{3, 14})) << "W(6,3) under symmetry 6";
}

TEST_F(JosekiModeTest, PrevShowsTheRestInTheStoredOrientation) {
  open_small_tree();
  click_point(16, 3);
  click_point(14, 3);
  mode_->_prev_move();
  EXPECT_EQ(nav().current_symmetry(), 0);
  EXPECT_TRUE(stone_at(4, 3));
  EXPECT_FALSE(stone_at(16, 3));
  EXPECT_FALSE(stone_at(14, 3));
  EXPECT_EQ(letters()["A"].point, (BoardPoint{6, 3}));
  EXPECT_EQ(mode_->db()->get_move_sequence(), (std::vector<std::pair<int, int>>{{4, 3}}));
}

TEST_F(JosekiModeTest, ALaterClickKeepsTheCornerOfTheStonesOnTheBoard) {
  // Under symmetry 4 the drawn B (stored W(3,5)) lies on (5,3) while the drawn A (stored
  // W(6,3)) lies on (3,6); a click on a drawn letter plays that letter, not another continuation
  // whose stored point happens to be the clicked point.
  VemuJosekiTree tree(tree_file());
  const auto root = tree.add_child(std::nullopt, 4, 3);
  tree.add_child(root, 6, 3);
  tree.add_child(root, 3, 6);
  tree.close();
  open_mode(tree_file());
  click_point(3, 4);  // A through the main diagonal
  ASSERT_EQ(nav().current_symmetry(), 4);
  EXPECT_EQ(letters()["A"].point, (BoardPoint{3, 6}));
  click_point(3, 6);
  EXPECT_EQ(nav().current_moves().back(), (Move{"W", 6, 3}));
  EXPECT_EQ(nav().current_symmetry(), 4);
  EXPECT_TRUE(stone_at(3, 6));
}

TEST_F(JosekiModeTest, TheTreeTenukiTakesALetterWithoutAMark) {
  open_small_tree();
  click_point(4, 3);
  const auto shown = letters();
  EXPECT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown.count("C"), 0u) << "the tenuki uses up C";
  EXPECT_EQ(shown.at("D").point, (BoardPoint{4, 5}));
}

// Decision: Tenuki follows the tree's tenuki row when the position has one; the line goes on.
TEST_F(JosekiModeTest, TenukiFollowsTheTreeTenukiAndNextReplaysIt) {
  open_small_tree();
  click_point(4, 3);
  mode_->_tenuki();
  EXPECT_EQ(nav().current_moves().back(), (Move{"W", 0, 0}));
  EXPECT_EQ(nav().available_next_moves(), (std::vector<Move>{{"B", 3, 6}}));
  EXPECT_EQ(letters()["A"].point, (BoardPoint{3, 6}));
  EXPECT_EQ(nav().board().get_stone(4, 3), Stone::black());
  EXPECT_TRUE(points_of("last_move").empty()) << "no marker on a tenuki";
  mode_->_tenuki();
  EXPECT_EQ(nav().current_moves().size(), 2u) << "two tenuki in a row are refused";

  mode_->_prev_move();
  mode_->_next_move();  // the viewed tenuki, though it is not the first continuation
  EXPECT_EQ(nav().current_moves().back(), (Move{"W", 0, 0}));
  click_point(3, 6);
  EXPECT_EQ(mode_->db()->get_move_sequence(),
            (std::vector<std::pair<int, int>>{{4, 3}, {0, 0}, {3, 6}}));
}

// Decision: without a tenuki row the pass ends the variant as out of the tree.
TEST_F(JosekiModeTest, TwoTenukiPressesAppendOnePassThatEndsTheVariant) {
  open_small_tree();
  mode_->_tenuki();
  mode_->_tenuki();
  EXPECT_EQ(nav().current_moves(), (std::vector<Move>{{"B", -1, -1}}));
  EXPECT_TRUE(nav().available_next_moves().empty());
  EXPECT_TRUE(letters().empty());
  EXPECT_EQ(mode_->stats_label()->text().toStdString(),
            "🏁 End of variant\n(not in the joseki tree)");
  mode_->_prev_move();
  EXPECT_EQ(letters().size(), 2u);
  mode_->_tenuki();
  EXPECT_EQ(nav().current_moves().size(), 1u) << "Tenuki works again after Prev";
}

// Decision: a move off the tree ends the variant; the facade never follows later moves, and
// Prev returns into the tree with the facade where the board is.
TEST_F(JosekiModeTest, AMoveOffTheTreeLeavesTheFacadeInStep) {
  open_small_tree();
  click_point(4, 3);
  mode_->_play_move("W", 10, 10);
  EXPECT_TRUE(nav().available_next_moves().empty());
  EXPECT_EQ(mode_->stats_label()->text().toStdString(),
            "🏁 End of variant\n(not in the joseki tree)");
  mode_->_play_move("B", 3, 5);  // a continuation of A, but not of this position
  EXPECT_EQ(mode_->db()->get_move_sequence(), (std::vector<std::pair<int, int>>{{4, 3}}));
  mode_->_prev_move();
  mode_->_prev_move();
  EXPECT_EQ(nav().available_next_moves().size(), 4u);
  EXPECT_EQ(mode_->db()->get_move_sequence(), (std::vector<std::pair<int, int>>{{4, 3}}));
  click_point(6, 3);
  EXPECT_EQ(mode_->db()->get_move_sequence(), (std::vector<std::pair<int, int>>{{4, 3}, {6, 3}}));
}

// A tree whose second line reaches the first line's position in another order and mirrored in
// the main diagonal: the store keeps the position once and records the transposition.
//   B(4,3) W(6,3) B(3,5) then W(5,5) "Both sides settle" or W(2,4)
//   B(5,3) W(3,6) then B(3,4): the position after B(4,3) W(6,3) B(3,5), seen in the diagonal
TEST_F(JosekiModeTest, ATransposedLineGoesOnWithTheContinuationsOfTheKnownPosition) {
  std::int64_t rows = 0;
  {
    VemuJosekiTree tree(tree_file());
    const auto a = tree.add_child(std::nullopt, 4, 3);
    const auto b = tree.add_child(a, 6, 3);
    const auto c = tree.add_child(b, 3, 5);
    const auto d = tree.add_child(c, 5, 5);
    tree.add_child(c, 2, 4);
    tree.add_comment("settle", "EN", "", "Both sides settle");
    VemuJosekiTree::MoveUpdate key;
    key.comment_key = "settle";
    tree.update_move(d, key);
    const auto other = tree.add_child(std::nullopt, 5, 3);
    const auto other_w = tree.add_child(other, 3, 6);
    ASSERT_EQ(tree.find_or_create_transposition(other_w, 3, 4), std::make_pair(c, false));
    rows = tree.get_total_moves();
  }
  open_mode(tree_file());
  click_point(5, 3);
  click_point(3, 6);
  // The move into the known position is offered although it is not linked here.
  EXPECT_EQ(nav().available_next_moves(), (std::vector<Move>{{"B", 3, 4}}));
  EXPECT_EQ(letters()["A"].point, (BoardPoint{3, 4}));
  click_point(3, 4);

  // The known position's continuations, mapped through the diagonal: (5,5) stays, (2,4) is (4,2).
  EXPECT_EQ(nav().available_next_moves(), (std::vector<Move>{{"W", 5, 5}, {"W", 4, 2}}));
  auto shown = letters();
  EXPECT_EQ(shown["A"].point, (BoardPoint{5, 5}));
  EXPECT_EQ(shown["B"].point, (BoardPoint{4, 2}));
  EXPECT_EQ(mode_->comment_text()->toPlainText().toStdString(),
            "Same position as after B 3-4, W 3-6, B 5-3.");
  EXPECT_EQ(mode_->stats_label()->text().toStdString(), "Variations: 2\nMoves: 3");

  click_point(5, 5);
  EXPECT_TRUE(nav().available_next_moves().empty());
  EXPECT_EQ(mode_->comment_text()->toPlainText().toStdString(),
            "Same position as after B 3-4, W 3-6, B 5-3, W 5-5.\n\nBoth sides settle");
  EXPECT_EQ(mode_->stats_label()->text().toStdString(), "🏁 End of variant");

  // Back in the linked part of the line the facade is where it was.
  mode_->_prev_move();
  mode_->_prev_move();
  EXPECT_EQ(mode_->db()->get_move_sequence(), (std::vector<std::pair<int, int>>{{5, 3}, {3, 6}}));
  EXPECT_EQ(mode_->comment_text()->toPlainText(), "");
  EXPECT_EQ(mode_->db()->tree().get_total_moves(), rows) << "the tree's rows stay as they are";
}

TEST_F(JosekiModeTest, OnlyTheFirstTwentySixContinuationsAreLettered) {
  VemuJosekiTree tree(tree_file());
  const auto root = tree.add_child(std::nullopt, 4, 4);
  for (int i = 0; i < 27; ++i) {
    tree.add_child(root, 10 + i % 9, 2 + i / 9);
  }
  tree.close();
  open_mode(tree_file());
  click_point(4, 4);
  const auto shown = letters();
  EXPECT_EQ(shown.size(), 26u);
  EXPECT_EQ(shown.at("Z").point, (BoardPoint{17, 4}));
  EXPECT_EQ(points_of("move_label").size(), 26u * 9u);
}

TEST_F(JosekiModeTest, LastMoveMarkerFollowsTheSettingAndSkipsAPass) {
  open_small_tree();
  click_point(4, 3);
  EXPECT_EQ(points_of("last_move"), (std::vector<BoardPoint>{{4, 3}}));
  mode_->_toggle_last_move(false);
  EXPECT_TRUE(canvas()->find_withtag("last_move").empty());
  mode_->_toggle_last_move(true);
  mode_->_next_move();
  mode_->_next_move();
  mode_->_tenuki();  // B passes: no tenuki row here
  EXPECT_TRUE(canvas()->find_withtag("last_move").empty());
}

TEST_F(JosekiModeTest, DotsReplaceLettersInTheViewedColours) {
  open_small_tree();
  mode_->_set_label_style("dots");
  EXPECT_TRUE(letters().empty());
  const auto dots = canvas()->find_withtag("move_label");
  ASSERT_EQ(dots.size(), 2u);
  const CanvasItemInfo dot = canvas()->item(dots[0]);
  EXPECT_EQ(dot.type, ItemType::Oval);
  EXPECT_EQ(dot.fill, "#0066FF");
  EXPECT_EQ(dot.outline, "");
  EXPECT_DOUBLE_EQ(canvas()->bbox(dots[0]).width(), 8.0);
}

TEST_F(JosekiModeTest, EndOfVariantShowsForFiveSeconds) {
  open_small_tree();
  click_point(3, 3);  // B has no continuation
  QLabel* stats = mode_->stats_label();
  EXPECT_EQ(stats->text().toStdString(), "🏁 End of variant");
  EXPECT_TRUE(stats->font().bold());
  scheduler_.advance(4999);
  EXPECT_EQ(stats->text().toStdString(), "🏁 End of variant");
  scheduler_.advance(1);
  EXPECT_EQ(stats->text().toStdString(), "Variations: 0\nMoves: 1");
  EXPECT_FALSE(stats->font().bold());
}

// Decision: the comment panel shows the database comment of the current move, in the interface
// language, else in English.
TEST_F(JosekiModeTest, CommentPanelShowsTheMoveCommentInTheInterfaceLanguage) {
  open_small_tree();
  QPlainTextEdit* comment = mode_->comment_text();
  EXPECT_EQ(comment->toPlainText(), "");
  click_point(4, 3);
  EXPECT_EQ(comment->toPlainText().toStdString(), "Approach from the side");
  Localization::set_language("uk");
  mode_->_prev_move();
  mode_->_next_move();
  EXPECT_EQ(comment->toPlainText().toStdString(), "Підхід збоку");
  mode_->_next_move();
  EXPECT_EQ(comment->toPlainText().toStdString(), "Low pincer") << "English when no Ukrainian";
  mode_->_play_move("B", 9, 9);
  EXPECT_EQ(comment->toPlainText(), "");
}

TEST_F(JosekiModeTest, ALoadedPatternShowsItsRootCommentAtTheStart) {
  open_small_tree();
  mode_->_load_pattern({{"sgf_content",
                         "(;GM[1]C[Approach joseki: study both answers](;B[dc]C[The approach])"
                         "(;B[cc]))"}});
  QPlainTextEdit* comment = mode_->comment_text();
  EXPECT_EQ(comment->toPlainText().toStdString(), "Approach joseki: study both answers");
  click_point(4, 3);
  EXPECT_EQ(comment->toPlainText().toStdString(), "The approach");
  mode_->_prev_move();
  EXPECT_EQ(comment->toPlainText().toStdString(), "Approach joseki: study both answers");
  click_point(3, 3);
  EXPECT_EQ(comment->toPlainText(), "") << "a move without a comment";
}

TEST_F(JosekiModeTest, TheTimerCountsMinutesAndSeconds) {
  EXPECT_EQ(JosekiMode::format_time(0), "Time: 00:00");
  EXPECT_EQ(JosekiMode::format_time(75), "Time: 01:15");
  EXPECT_EQ(JosekiMode::format_time(3600 + 5), "Time: 60:05");
  open_small_tree();
  EXPECT_EQ(mode_->timer_label()->text().toStdString(), "Time: 00:00");
  EXPECT_EQ(scheduler_.next_due_in(), 1000);
}

TEST_F(JosekiModeTest, ARedrawAskedForDuringARedrawIsSkipped) {
  open_small_tree();
  int inner = -1;
  JosekiBoardPicture picture;
  picture.overlay = [&] {
    JosekiBoardPicture nested;
    inner = mode_->view().refresh(nested) ? 1 : 0;
  };
  EXPECT_TRUE(mode_->view().refresh(picture));
  EXPECT_EQ(inner, 0);
  EXPECT_FALSE(mode_->view().refreshing());
}

TEST_F(JosekiModeTest, ArrowKeysStepAndStopWhenTheScreenIsLeft) {
  open_small_tree();
  window_->show();
  window_->activateWindow();
  QApplication::setActiveWindow(window_);
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  QTest::keyClick(canvas(), Qt::Key_Right);
  QTest::keyClick(canvas(), Qt::Key_Right);
  EXPECT_EQ(nav().current_moves().size(), 2u);
  QTest::keyClick(window_, Qt::Key_Left);
  EXPECT_EQ(nav().current_moves().size(), 1u);

  mode_->_return_to_main();
  EXPECT_EQ(window_->findChildren<QShortcut*>().size(), 0u);
  flush_deletions();
  EXPECT_TRUE(mode_.isNull());
}

TEST_F(JosekiModeTest, BackToMenuAndTheCloseButtonReturnToTheSelector) {
  open_small_tree();
  ASSERT_NE(window_->menuWidget(), nullptr);
  auto* back = window_->findChild<QAction*>("joseki_back_to_menu");
  ASSERT_NE(back, nullptr);
  back->trigger();
  flush_deletions();
  EXPECT_TRUE(mode_.isNull());
  EXPECT_EQ(window_->menuWidget(), nullptr);
  EXPECT_EQ(window_->size(), QSize(850, 780));
  EXPECT_NE(find("card_games"), nullptr);

  open_mode(tree_file());
  window_->close();
  flush_deletions();
  EXPECT_TRUE(mode_.isNull()) << "closing the window goes back to the selector";
  EXPECT_TRUE(exits_.empty());
  EXPECT_NE(find("card_games"), nullptr);
}

TEST_F(JosekiModeTest, TheShellBuildsTheScreenWithMenusInTheInterfaceLanguage) {
  struct Case {
    const char* language;
    QStringList menus;
    const char* letters;
  };
  const Case cases[] = {
      {"en", {"Study Mode", "Settings", "Lessons"}, "Show Letters (A, B, C...)"},
      {"uk", {"Режим вивчення", "Налаштування", "Lessons"}, "Показати літери (A, B, C...)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    Localization::set_language(c.language);
    StudyMainWindow& window = window_ ? *window_ : open_window();
    click("card_joseki_button");
    ASSERT_NE(qobject_cast<JosekiMode*>(window.mode_instance()), nullptr);
    auto* bar = qobject_cast<QMenuBar*>(window.menuWidget());
    ASSERT_NE(bar, nullptr);
    QStringList menus;
    for (QAction* action : bar->actions()) menus << action->text();
    EXPECT_EQ(menus, c.menus);
    EXPECT_TRUE(window.findChild<QAction*>("joseki_mode_view")->isChecked());
    EXPECT_EQ(window.findChild<QAction*>("joseki_show_letters")->text().toStdString(), c.letters);
    click("back_button");
    flush_deletions();
  }
}

TEST_F(JosekiModeTest, SearchPositionLooksForTheCornerOfTheBoardInTheGamesCollection) {
  open_small_tree();
  click_point(4, 3);
  click_point(6, 3);
  // No collection yet: the student is told where games come from, and no window opens.
  mode_->_search_position();
  EXPECT_NE(last_info_text().find("There is no games collection to search yet."),
            std::string::npos)
      << last_info_text();
  EXPECT_EQ(mode_->search_window(), nullptr);

  { GamesDatabase collection(home() / "games.db"); }
  window_->findChild<QAction*>("joseki_search_position")->trigger();
  PositionSearchWindow* search = mode_->search_window();
  ASSERT_NE(search, nullptr);
  EXPECT_TRUE(search->isVisible());
  // The stones as they stand, Black to move after White's answer, as a pattern in the corner
  // that holds them (columns and rows 1-8: two lines past the farthest stone, at least 7x7).
  const search::PositionBoard query = search->query_board();
  EXPECT_EQ(query.at(3, 2), search::PositionBoard::kBlack);
  EXPECT_EQ(query.at(5, 2), search::PositionBoard::kWhite);
  EXPECT_EQ(query.to_move(), search::PositionBoard::kBlack);
  EXPECT_EQ(search->mode_combo()->currentIndex(), PositionSearchWindow::kRegion);
  const search::Pattern pattern = search->query_pattern();
  EXPECT_EQ(pattern.width, 8);
  EXPECT_EQ(pattern.height, 7);
  EXPECT_EQ(pattern.x, 0);
  EXPECT_EQ(pattern.y, 0);

  // The answer speaks of no game list: the joseki screen has none.
  search->_search();
  ASSERT_NE(search->runner(), nullptr);
  search->runner()->wait_for_worker();
  scheduler_.advance(SearchRunner::kPollMs);
  EXPECT_EQ(search->status_label()->text().toStdString(), "0 games, 0 hits.");
}

}  // namespace
}  // namespace vemu::testing

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>

#include "../../core/study/study_test_support.h"
#include "core/study/game_study_controller.h"
#include "gui/games/board1_manager.h"
#include "gui/games/board2_manager.h"
#include "gui/games/game_study_board_widget.h"

namespace vemu {
namespace {

using testing_support::game_with_moves;
using testing_support::read_study_fixture;

// Builds a record from SGF points in order, Black first.
std::string game_of(const std::vector<std::string>& points) {
  std::string sgf = "(;GM[1]SZ[19]";
  for (std::size_t i = 0; i < points.size(); ++i) {
    sgf += std::string(";") + (i % 2 == 0 ? "B" : "W") + "[" + points[i] + "]";
  }
  return sgf + ")";
}

Stone cell(const Board1Manager& manager, int x, int y) {
  return manager.board.get_stone(x + 1, y + 1);
}

// Places the next `count` moves of the controller as if guessed at the first try.
void place_moves(GameStudyController& controller, int count) {
  for (int i = 0; i < count; ++i) {
    const auto move = controller.diagram_renderer->get_move_at(controller.current_move_index + 1);
    ASSERT_TRUE(move);
    controller.advance_move(move->x, move->y, move->color, 1, 0.0);
  }
}

TEST(StudyBoardGeometry, SizesAndClickRounding) {
  struct SizeCase {
    int size, margin, cell;
  };
  for (const SizeCase c : {SizeCase{1000, 30, 52}, {900, 27, 47}, {600, 20, 31}, {550, 20, 28}}) {
    const StudyBoardGeometry g(c.size);
    EXPECT_EQ(g.margin, c.margin) << c.size;
    EXPECT_EQ(g.cell, c.cell) << c.size;
  }
  // With coordinates the margin holds half a stone and the labels.
  for (const SizeCase c : {SizeCase{1000, 42, 50}, {900, 40, 45}, {600, 32, 29}}) {
    const StudyBoardGeometry g(c.size, true);
    EXPECT_EQ(g.margin, c.margin) << c.size;
    EXPECT_EQ(g.cell, c.cell) << c.size;
  }
  EXPECT_EQ(StudyBoardGeometry::fitting_side(1020, 900, 120), 900);
  EXPECT_EQ(StudyBoardGeometry::fitting_side(700, 500, 120), 500);
  EXPECT_EQ(StudyBoardGeometry::fitting_side(400, 900, 120), 280);
  const StudyBoardGeometry g(1000);
  struct ClickCase {
    double px;
    std::optional<int> column;
  };
  for (const ClickCase c : {ClickCase{160, 2},  // 2.5 cells: the even neighbour
                            {212, 4},           // 3.5 cells
                            {5, 0},             // 25 px left of the first line
                            {0, std::nullopt},  // 30 px left: outside
                            {30 + 18 * 52 + 26, 18},
                            {30 + 18 * 52 + 27, std::nullopt}}) {
    const auto point = g.point_at(c.px, 100);
    if (c.column) {
      ASSERT_TRUE(point) << c.px;
      EXPECT_EQ(point->x, *c.column) << c.px;
    } else {
      EXPECT_FALSE(point) << c.px;
    }
  }
}

class Board1ManagerTest : public ::testing::Test {
 protected:
  Canvas canvas{nullptr, 900, 900};
  GameStudyController controller;
  std::vector<StudyPoint> clicks;
  Board1Manager manager{&canvas, 900, [this](int x, int y) { clicks.push_back({x, y}); }};
};

TEST_F(Board1ManagerTest, HiddenNumbersOfGuessedMovesOnly) {
  StudyLoadOptions options;
  options.hide_move_numbers = true;
  controller.load_game(game_with_moves(25), options);
  manager.set_controller(&controller);
  place_moves(controller, 12);
  manager.render_diagram();
  for (int n = 1; n <= 25; ++n) {
    const int i = n - 1;
    const Stone stone = cell(manager, i % 19, i / 19);
    if (n <= 12) {
      EXPECT_EQ(stone, n % 2 == 1 ? Stone::black() : Stone::white()) << n;
    } else {
      EXPECT_EQ(stone, Stone::numbered(n)) << n;
    }
  }
  // Without hiding, guessed moves keep their numbers.
  controller.hide_move_numbers = false;
  manager.render_diagram();
  EXPECT_EQ(cell(manager, 0, 0), Stone::numbered(1));
}

TEST_F(Board1ManagerTest, EarlierDiagramsArePlainAndTheCurrentOneWins) {
  // Diagram 1 holds moves 1-3, diagram 2 moves 4-6; move 5 replays the point of move 1 and
  // move 2 is captured on the real board but stays on Board 1.
  StudyLoadOptions options;
  options.diagram_mode = "moves";
  options.moves_per_diagram = 3;
  controller.load_game(game_of({"dd", "ed", "cc", "ec", "dd", "fd"}), options);
  manager.set_controller(&controller);
  place_moves(controller, 3);
  ASSERT_EQ(controller.diagram_index, 1);
  manager.render_diagram();
  EXPECT_EQ(cell(manager, 3, 3), Stone::numbered(5));  // diagram 2's stone, not move 1's
  EXPECT_EQ(cell(manager, 4, 3), Stone::white());      // move 2, plain
  EXPECT_EQ(cell(manager, 2, 2), Stone::black());      // move 3, plain
  EXPECT_EQ(cell(manager, 4, 2), Stone::numbered(4));
  EXPECT_EQ(cell(manager, 5, 3), Stone::numbered(6));
  // The drawn stones match the grid: five numbered or plain discs.
  EXPECT_EQ(canvas.find_withtag("stone").size(), 5u);
}

TEST_F(Board1ManagerTest, FootnotesOfTheCurrentDiagram) {
  controller.load_game(read_study_fixture("short_game.sgf"));
  manager.set_controller(&controller);
  manager.render_diagram();
  EXPECT_EQ(manager.overlap_overlay->footnotes(), QStringList{"15 at 10"});
}

TEST_F(Board1ManagerTest, SequentialChunkViewAndItsFootnotes) {
  // Moves 1-20 on distinct points, then a chunk 21-30 in which move 24 takes back the point of
  // move 22 (a ko) and nothing earlier stood there.
  std::vector<std::string> points;
  for (int i = 0; i < 20; ++i) {
    points.push_back(std::string{static_cast<char>('a' + i % 19), static_cast<char>('a' + i / 19)});
  }
  for (const char* p : {"kk", "kl", "lk", "kl", "mm", "mn", "nm", "nn", "om", "on"}) {
    points.push_back(p);
  }
  StudyLoadOptions options;
  options.game_mode = "sequential_memorization";
  options.sequential_chunk_size = 10;
  controller.load_game(game_of(points), options);
  manager.set_controller(&controller);
  place_moves(controller, 20);
  ASSERT_EQ(controller.current_chunk_start, 20);
  manager.render_sequential_diagram();
  EXPECT_EQ(cell(manager, 0, 0), Stone::black());
  EXPECT_EQ(cell(manager, 19 % 19, 1), Stone::white());  // move 20
  EXPECT_EQ(cell(manager, 10, 10), Stone::numbered(21));
  EXPECT_EQ(cell(manager, 10, 11), Stone::numbered(22));  // keeps 22 under the ko
  EXPECT_EQ(cell(manager, 14, 13), Stone::numbered(30));
  EXPECT_EQ(manager.overlap_overlay->footnotes(), QStringList{"24 at 22"});

  place_moves(controller, 1);
  manager.render_sequential_diagram();
  EXPECT_FALSE(cell(manager, 10, 10).has_value());
  EXPECT_FALSE(cell(manager, 10, 11).has_value());
  EXPECT_EQ(cell(manager, 0, 0), Stone::black());
  EXPECT_TRUE(manager.overlap_overlay->footnotes().isEmpty());
}

TEST_F(Board1ManagerTest, HintAndClicks) {
  controller.load_game(game_with_moves(10));
  manager.set_controller(&controller);
  manager.render_diagram();
  manager.show_hint();
  manager.show_hint();
  EXPECT_EQ(canvas.find_withtag("hint").size(), 1u);
  manager.clear_hint();
  EXPECT_TRUE(canvas.find_withtag("hint").empty());
  // A render of an unchanged diagram looks like a full redraw: the hint goes, the stones stay.
  manager.show_hint();
  place_moves(controller, 1);
  manager.render_diagram();
  EXPECT_TRUE(canvas.find_withtag("hint").empty());
  EXPECT_FALSE(manager.hint_drawn);
  EXPECT_EQ(canvas.find_withtag("stone").size(), 10u);

  controller.hint_board1_enabled = false;
  manager.show_hint();
  EXPECT_TRUE(canvas.find_withtag("hint").empty());

  // A real click on the canvas: 900 px board, margin 27, cell 47.
  QTest::mouseClick(canvas.viewport(), Qt::LeftButton, {}, QPoint(27 + 3 * 47 + 10, 27 + 47));
  QTest::mouseClick(canvas.viewport(), Qt::LeftButton, {}, QPoint(2, 2));  // outside
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0], (StudyPoint{3, 1}));
  manager.disable_clicks();
  QTest::mouseClick(canvas.viewport(), Qt::LeftButton, {}, QPoint(100, 100));
  EXPECT_EQ(clicks.size(), 1u);
}

// Every coordinate label lies beyond the stones of the outer lines and inside the canvas.
void expect_labels_clear_of_stones(const Canvas& canvas, const StudyBoardGeometry& g) {
  const double radius = g.cell / 2.0 - 2;
  const double first = g.margin;
  const double last = g.margin + 18.0 * g.cell;
  const auto labels = canvas.find_withtag("coordinate");
  ASSERT_FALSE(labels.empty());
  for (ItemId id : labels) {
    const QRectF box = canvas.bbox(id);
    const bool outside = box.right() < first - radius || box.left() > last + radius ||
                         box.bottom() < first - radius || box.top() > last + radius;
    EXPECT_TRUE(outside) << "label " << canvas.item(id).text.toStdString() << " at "
                         << box.center().x() << "," << box.center().y();
    EXPECT_GE(box.left(), 0);
    EXPECT_GE(box.top(), 0);
    EXPECT_LE(box.right(), g.size);
    EXPECT_LE(box.bottom(), g.size);
  }
}

TEST(Board1FitTest, TheBoardFitsItsCanvasAndTheOverlapsStandBesideIt) {
  // A canvas with the strip for the overlaps beside a 900-pixel board.
  Canvas canvas(nullptr, 900 + Board1Manager::kOverlayStripWidth, 900);
  canvas.show();  // a shown canvas gets its resize events at once
  std::vector<StudyPoint> clicks;
  Board1Manager manager(&canvas, 900, [&](int x, int y) { clicks.push_back({x, y}); });
  GameStudyController controller;
  controller.load_game(game_with_moves(30));
  manager.set_controller(&controller);
  manager.render_diagram();
  manager.show_hint();
  expect_labels_clear_of_stones(canvas, manager.geometry);

  QStringList footnotes;
  for (int i = 0; i < 11; ++i) footnotes << QStringLiteral("%1 at %2").arg(180 + i).arg(100 + i);
  manager.overlap_overlay->update_overlaps(footnotes);
  const QRect panel = manager.overlap_overlay->geometry();
  EXPECT_GT(panel.left(), manager.geometry.pixel(18) + manager.geometry.cell / 2.0)
      << "the panel covers no point";

  // A smaller window: the board shrinks to the canvas, the hint keeps its region, clicks follow.
  const auto hint_before = canvas.bbox(canvas.find_withtag("hint").at(0));
  canvas.resize(500 + Board1Manager::kOverlayStripWidth, 500);
  EXPECT_EQ(manager.geometry.size, 500);
  const auto hints = canvas.find_withtag("hint");
  ASSERT_EQ(hints.size(), 1u);
  EXPECT_NEAR(canvas.bbox(hints[0]).width() / hint_before.width(), manager.geometry.cell / 45.0,
              0.05);
  EXPECT_EQ(canvas.find_withtag("stone").size(), 30u);
  expect_labels_clear_of_stones(canvas, manager.geometry);
  const int px = static_cast<int>(manager.geometry.pixel(7));
  const int py = static_cast<int>(manager.geometry.pixel(12));
  QTest::mouseClick(canvas.viewport(), Qt::LeftButton, {}, QPoint(px, py));
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0], (StudyPoint{7, 12}));
  EXPECT_GT(manager.overlap_overlay->geometry().left(), manager.geometry.pixel(18));

  // A larger one: the board grows with it.
  canvas.resize(1100 + Board1Manager::kOverlayStripWidth, 1100);
  EXPECT_EQ(manager.geometry.size, 1100);
}

class Board2ManagerTest : public ::testing::Test {
 protected:
  std::vector<QPointer<QAbstractButton>> button_list() {
    std::vector<QPointer<QAbstractButton>> list;
    for (auto& button : buttons) {
      button = std::make_unique<QPushButton>();
      button->setEnabled(false);
      list.emplace_back(button.get());
    }
    return list;
  }

  std::array<std::unique_ptr<QPushButton>, 6> buttons;
  Canvas canvas{nullptr, 600, 600};
  GameStudyController controller;
  Board2Manager manager{&canvas, 600, button_list()};
};

TEST_F(Board2ManagerTest, ReplayAppliesCapturesAndMarksTheLastMove) {
  // White's stone at "ed" is captured by move 7 at "fd"... played on a 600 px board.
  controller.load_game(game_of({"dd", "ed", "ec", "aa", "ee", "ab", "fd"}));
  manager.set_controller(&controller);
  place_moves(controller, 7);
  manager.render_board();
  EXPECT_TRUE(manager.board.get_stone(5, 4).is_none());  // (4, 3) zero-based, captured
  EXPECT_EQ(manager.board.get_stone(6, 4), Stone::black());
  const auto markers = canvas.find_withtag("last_move_marker");
  ASSERT_EQ(markers.size(), 1u);
  // 600 px with coordinates: margin 32, cell 29; the square's half side is 29 / 4 = 7.
  const double cx = 32 + 5 * 29;
  const double cy = 32 + 3 * 29;
  EXPECT_EQ(canvas.coords(markers[0]), (std::vector<double>{cx - 7, cy - 7, cx + 7, cy + 7}));
  EXPECT_EQ(canvas.item(markers[0]).outline, "red");
}

TEST_F(Board2ManagerTest, Navigation) {
  // Black fills rows 0 to 2 and White rows 10 to 12: nothing is captured.
  std::vector<std::string> points;
  for (int i = 0; i < 100; ++i) {
    const int k = i / 2;
    const int row = (i % 2 == 0 ? 0 : 10) + k / 19;
    points.push_back(std::string{static_cast<char>('a' + k % 19), static_cast<char>('a' + row)});
  }
  controller.load_game(game_of(points));
  manager.set_controller(&controller);
  place_moves(controller, 100);

  manager.navigate_to_move(3);  // navigation off: nothing changes
  EXPECT_EQ(manager.navigation_move_index, 0);
  EXPECT_FALSE(buttons[0]->isEnabled());

  manager.enable_navigation();
  EXPECT_EQ(manager.navigation_move_index, 100);
  for (auto& button : buttons) EXPECT_TRUE(button->isEnabled());

  manager.nav_goto_start();
  EXPECT_TRUE(canvas.find_withtag("stone").empty());
  EXPECT_TRUE(canvas.find_withtag("last_move_marker").empty());
  manager.nav_back_1();
  EXPECT_EQ(manager.navigation_move_index, 0);
  manager.navigate_to_move(95);
  manager.nav_forward_10();
  EXPECT_EQ(manager.navigation_move_index, 100);
  manager.nav_back_10();
  manager.nav_back_1();
  EXPECT_EQ(manager.navigation_move_index, 89);
  EXPECT_EQ(canvas.find_withtag("stone").size(), 89u);
  manager.nav_goto_end();
  EXPECT_EQ(manager.navigation_move_index, 100);

  manager.disable_navigation();
  EXPECT_FALSE(manager.navigation_enabled);
  EXPECT_FALSE(buttons[5]->isEnabled());
  EXPECT_EQ(canvas.find_withtag("stone").size(), 100u);
}

TEST_F(Board2ManagerTest, HintsAndWrongClickCircle) {
  controller.load_game(game_with_moves(10));
  manager.set_controller(&controller);
  manager.render_board();

  manager.show_hint_at(0, 0, 2);
  auto hints = canvas.find_withtag("hint");
  ASSERT_EQ(hints.size(), 1u);
  // Columns and rows 0 to 4: half a cell outside the first and the fifth line.
  EXPECT_EQ(
      canvas.coords(hints[0]),
      (std::vector<double>{32 - 14.5, 32 - 14.5, 32 + 4 * 29 + 14.5 - 1, 32 + 4 * 29 + 14.5 - 1}));
  manager.show_hint_at(5, 5, 0);
  EXPECT_TRUE(canvas.find_withtag("hint").empty());

  // The controller's Board 2 hint only from hint_board2_after attempts on.
  manager.show_hint();
  EXPECT_TRUE(canvas.find_withtag("hint").empty());
  controller.check_guess(18, 18);
  controller.check_guess(18, 18);
  manager.show_hint();
  EXPECT_EQ(canvas.find_withtag("hint").size(), 1u);

  manager.show_wrong_click_hint(3, 3);
  manager.show_wrong_click_hint(4, 4);
  const auto circles = canvas.find_withtag("wrong_click");
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(canvas.coords(circles[0]), (std::vector<double>{148 - 8, 148 - 8, 148 + 8, 148 + 8}));
  manager.enable_navigation();
  manager.nav_forward_1();
  EXPECT_TRUE(canvas.find_withtag("wrong_click").empty());
}

}  // namespace
}  // namespace vemu

namespace vemu {
namespace {

TEST_F(Board2ManagerTest, TheBoardFollowsItsCanvasWithTheSameHint) {
  canvas.show();
  controller.load_game(game_with_moves(40));
  manager.set_controller(&controller);
  place_moves(controller, 12);
  manager.render_board();
  manager.show_hint_at(5, 5, 2);
  std::vector<StudyPoint> clicks;
  manager.on_click = [&](int x, int y) { clicks.push_back({x, y}); };

  canvas.resize(420, 380);
  EXPECT_EQ(manager.geometry.size, 380);
  EXPECT_EQ(canvas.find_withtag("stone").size(), 12u);
  EXPECT_EQ(canvas.find_withtag("last_move_marker").size(), 1u);
  const auto hints = canvas.find_withtag("hint");
  ASSERT_EQ(hints.size(), 1u);
  const QRectF box = canvas.bbox(hints[0]);
  EXPECT_NEAR(box.left(), manager.geometry.pixel(3) - manager.geometry.cell / 2.0, 2.0);
  EXPECT_NEAR(box.right(), manager.geometry.pixel(7) + manager.geometry.cell / 2.0, 2.0);
  expect_labels_clear_of_stones(canvas, manager.geometry);
  QTest::mouseClick(canvas.viewport(), Qt::LeftButton, {},
                    QPoint(static_cast<int>(manager.geometry.pixel(16)),
                           static_cast<int>(manager.geometry.pixel(2))));
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0], (StudyPoint{16, 2}));
}

}  // namespace
}  // namespace vemu

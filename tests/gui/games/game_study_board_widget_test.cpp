/*
 * Drives the study widget with its two boards through mouse clicks, buttons and direct guesses,
 * and checks stones, labels, hints and reports. Board 1 shows the numbered diagram of the current
 * span and Board 2 the moves placed so far. Time comes from a manual clock and a manual scheduler,
 * so a delayed reveal happens only when a test advances the scheduler. Most records come from
 * game_with_moves, which fills the board row by row, so the point of move n can be worked out as
 * column (n - 1) % 19 and row (n - 1) / 19.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTest>

#include <vector>

#include "game_study_window_fixture.h"
#include "gui/board/overlap_overlay.h"

namespace vemu::testing {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono_literals;

// One report of a rightly guessed move. The statistics are held by value, so an entry keeps the
// state at the time of the report while the widget goes on counting.
struct Completed {
  double seconds;
  GuessStatistics statistics;
};

// The scheduler and the clock belong to the base fixture. Base members are destroyed after those
// of this class, so they outlive the widget that uses them.
class GameStudyBoardWidgetTest : public GameStudyTest {
 protected:
  // Board 1 of 500 pixels (margin 29, cell 24, with the coordinates' room), Board 2 of 400
  // (margin 27, cell 19).
  GameStudyBoardWidget& make_widget(const std::string& sgf, const GameStudyOptions& options = {}) {
    // A second call replaces the widget, so a reference returned by an earlier call must not be
    // used after it. The list of completed moves is not cleared.
    widget = std::make_unique<GameStudyBoardWidget>(
        nullptr, 500, 400,
        [this](double seconds, const GuessStatistics& s) {
          completed.push_back({seconds, s});
        },
        scheduler, clock);
    widget->load_game(sgf, options);
    return *widget;
  }

  std::string text(const char* name) const { return label_text(*widget, name); }
  // A hint square is a single canvas item, so a size of 1 means exactly one square is drawn.
  std::vector<ItemId> board1_hints() const { return widget->board1_canvas()->find_withtag("hint"); }
  std::vector<ItemId> board2_hints() const { return widget->board2_canvas()->find_withtag("hint"); }

  std::unique_ptr<GameStudyBoardWidget> widget;
  std::vector<Completed> completed;
};

TEST_F(GameStudyBoardWidgetTest, GeometryAndClicksFollowTheStudyBoardRule) {
  const StudyBoardGeometry big(1000);
  EXPECT_EQ(big.margin, 30);
  EXPECT_EQ(big.cell, 52);
  // Exact halves go to the even neighbour; half a cell outside the outer lines still counts.
  EXPECT_EQ(big.point_at(160, 30)->x, 2);
  EXPECT_EQ(big.point_at(212, 30)->x, 4);
  EXPECT_EQ(big.point_at(5, 30)->x, 0);
  EXPECT_FALSE(big.point_at(0, 30).has_value());
  EXPECT_FALSE(big.point_at(30, 30 + 18 * 52 + 27).has_value());

  auto& w = make_widget(game_with_moves(10));
  EXPECT_EQ(w.board1_geometry.margin, 29);
  EXPECT_EQ(w.board1_geometry.cell, 24);
  EXPECT_EQ(w.board2_geometry.margin, 27);
  EXPECT_EQ(w.board2_geometry.cell, 19);
  // A click on Board 1 at move 1's point (0, 0) and one on Board 2 at move 2's point (1, 0).
  QTest::mouseClick(w.board1_canvas()->viewport(), Qt::LeftButton, {}, QPoint(29 + 3, 29 - 4));
  EXPECT_EQ(w.current_move_index, 1);
  QTest::mouseClick(w.board2_canvas()->viewport(), Qt::LeftButton, {}, QPoint(27 + 19, 27));
  EXPECT_EQ(w.current_move_index, 2);
  // Off the board: no attempt is counted.
  QTest::mouseClick(w.board1_canvas()->viewport(), Qt::LeftButton, {}, QPoint(499, 499));
  EXPECT_EQ(w.move_guesser.current_attempts, 0);
  EXPECT_EQ(w.move_guesser.total_moves_attempted, 2);
}

TEST_F(GameStudyBoardWidgetTest, BoardsFitTheirWindowWithTheOverlapsBesideBoardOne) {
  auto& w = make_widget(game_with_moves(60));
  w.resize(1200, 800);
  w.show();
  // Kept as a number, because the geometry changes with the window and the later comparison needs
  // the old size.
  const int wide1 = w.board1_geometry.size;
  EXPECT_LE(wide1, w.board1_canvas()->height());
  EXPECT_LE(wide1 + GameStudyBoardWidget::kOverlayStripWidth, w.board1_canvas()->width());
  EXPECT_LE(w.board2_geometry.size, w.board2_canvas()->width());
  // A smaller window: both boards shrink, whole, and a click maps through the new geometry.
  w.resize(700, 420);
  // Lets pending resize and layout events run before the new geometry is read.
  QCoreApplication::processEvents();
  EXPECT_LT(w.board1_geometry.size, wide1);
  EXPECT_LE(w.board1_geometry.size + GameStudyBoardWidget::kOverlayStripWidth,
            w.board1_canvas()->width());
  EXPECT_LE(w.board1_geometry.size, w.board1_canvas()->height());
  EXPECT_LE(w.board2_geometry.size, w.board2_canvas()->width());
  EXPECT_LE(w.board2_geometry.size, w.board2_canvas()->height());
  // The click positions are computed from the geometry after the resize, so a widget that still
  // mapped clicks with the old cell size could miss these points.
  const QPointF first(w.board1_geometry.pixel(0), w.board1_geometry.pixel(0));
  QTest::mouseClick(w.board1_canvas()->viewport(), Qt::LeftButton, {}, first.toPoint());
  EXPECT_EQ(w.current_move_index, 1);
  const QPointF second(w.board2_geometry.pixel(1), w.board2_geometry.pixel(0));
  QTest::mouseClick(w.board2_canvas()->viewport(), Qt::LeftButton, {}, second.toPoint());
  EXPECT_EQ(w.current_move_index, 2);
  EXPECT_EQ(w.board2_canvas()->find_withtag("stone").size(), 2u);
}

// With 25 moves to a diagram, 60 moves make three spans: 1 to 25, 26 to 50 and 51 to 60. Move 25
// lies at (5, 1) and move 26 at (6, 1), so these neighbours show exactly where the first span
// ends.
TEST_F(GameStudyBoardWidgetTest, LoadingDrawsTheFirstDiagramAndStartsAtMoveZero) {
  GameStudyOptions options;
  options.diagram_mode = "moves";
  options.moves_per_diagram = 25;
  auto& w = make_widget(game_with_moves(60), options);
  EXPECT_EQ(text("move_label"), "Move: 0 / 60");
  EXPECT_EQ(text("attempt_label"), "Attempt: 0 / 3");
  EXPECT_EQ(text("diagram_label"), "Diagram 1 of 3");
  EXPECT_EQ(text("feedback_label"), "Click on Board 1 to guess the next move");
  // Board 1 shows the whole first span numbered, nothing beyond it; Board 2 is empty.
  EXPECT_EQ(w.board1_stone(0, 0), Stone::numbered(1));
  EXPECT_EQ(w.board1_stone(5, 1), Stone::numbered(25));
  EXPECT_TRUE(w.board1_stone(6, 1).is_none());
  EXPECT_TRUE(w.board2_stone(0, 0).is_none());
  EXPECT_TRUE(w.board2_canvas()->find_withtag("last_move_marker").empty());
  // The navigation buttons exist from the start but stay disabled while the study is not paused.
  for (auto* b :
       {"nav_start", "nav_back10", "nav_back1", "nav_forward1", "nav_forward10", "nav_end"}) {
    ASSERT_NE(button(w, b), nullptr) << b;
    EXPECT_FALSE(button(w, b)->isEnabled()) << b;
  }
}

// The diagram changes as soon as its last move is guessed, since the next move to guess, 26, is
// numbered in the second one. After 24 moves the first diagram must still be up.
TEST_F(GameStudyBoardWidgetTest, GuessingMove25OfMovesModeShowsTheSecondDiagram) {
  GameStudyOptions options;
  options.diagram_mode = "moves";
  options.moves_per_diagram = 25;
  auto& w = make_widget(game_with_moves(60), options);
  guess_moves(w, 24);
  EXPECT_EQ(w.diagram_index, 0);
  EXPECT_EQ(text("diagram_label"), "Diagram 1 of 3");
  guess_moves(w, 1);
  EXPECT_EQ(w.diagram_index, 1);
  EXPECT_EQ(text("diagram_label"), "Diagram 2 of 3");
  EXPECT_EQ(text("move_label"), "Move: 25 / 60");
  // The earlier diagram turns into plain stones, the new span is numbered.
  EXPECT_EQ(w.board1_stone(0, 0), Stone::black());
  // Moves 26 and 50 are the two ends of the second span: 25 % 19 = 6 in row 1, and 49 % 19 = 11 in
  // row 2.
  EXPECT_EQ(w.board1_stone(6, 1), Stone::numbered(26));
  EXPECT_EQ(w.board1_stone(11, 2), Stone::numbered(50));
  // Board 2: the 25 placed moves, the last one circled.
  EXPECT_EQ(w.board2_stone(5, 1), Stone::black());
  EXPECT_TRUE(w.board2_stone(6, 1).is_none());
  ASSERT_EQ(w.board2_canvas()->find_withtag("last_move_marker").size(), 1u);
}

TEST_F(GameStudyBoardWidgetTest, CorrectGuessesReportTimeAndAttemptsAndTheEndOfTheGame) {
  GameStudyOptions options;
  options.hint_board2_after = 5;
  auto& w = make_widget(game_with_moves(2), options);
  clock.advance(7s);
  guess_moves(w, 1);
  EXPECT_EQ(text("feedback_label"), "✓ Correct! First try!");
  w.guess(kWrongPoint.x, kWrongPoint.y);
  // The distance is the sum of both axes: from (18, 18) to move 2 at (1, 0) is 17 + 18 = 35.
  EXPECT_EQ(text("feedback_label"), "Far off! (35 intersections away)");
  EXPECT_EQ(text("attempt_label"), "Attempt: 1 / 3");
  // The time for a move runs from the previous right guess. The clock stood still around the wrong
  // guess, so the second report is 3 seconds.
  clock.advance(3s);
  guess_moves(w, 1);
  EXPECT_EQ(text("feedback_label"), "Game completed!");
  EXPECT_EQ(text("attempt_label"), "Attempt: 0 / 3");
  ASSERT_EQ(completed.size(), 2u);
  EXPECT_DOUBLE_EQ(completed[0].seconds, 7.0);
  // The report counts the right guess itself, so a first try gives 1 and one miss before it gives
  // 2. The label already shows 0, as the count starts afresh for the next move.
  EXPECT_EQ(completed[0].statistics.current_attempts, 1);
  EXPECT_DOUBLE_EQ(completed[1].seconds, 3.0);
  EXPECT_EQ(completed[1].statistics.current_attempts, 2);
  // Three attempts in all: one for the first move, then a miss and a hit for the second.
  EXPECT_EQ(completed[1].statistics.total_moves_attempted, 3);
  // A completed game takes no more guesses.
  w.guess(0, 0);
  EXPECT_EQ(w.move_guesser.total_moves_attempted, 3);
}

TEST_F(GameStudyBoardWidgetTest, SecondCorrectAttemptFeedbackCountsTheAttempts) {
  auto& w = make_widget(game_with_moves(5));
  w.guess(kWrongPoint.x, kWrongPoint.y);
  guess_moves(w, 1);
  EXPECT_EQ(text("feedback_label"), "✓ Correct! (2 attempts)");
}

// Board 2 gets its hint once the attempts exceed hint_board2_after. With 2 there and 3 attempts
// allowed, the third miss both draws the hint and starts the wait for the reveal.
TEST_F(GameStudyBoardWidgetTest, ThirdWrongAttemptShowsBoard2HintAndTheMoveOneSecondLater) {
  GameStudyOptions options;
  options.hint_board2_after = 2;
  options.max_attempts = 3;
  auto& w = make_widget(game_with_moves(10), options);
  EXPECT_EQ(board1_hints().size(), 1u);
  for (int attempt = 1; attempt <= 2; ++attempt) {
    w.guess(kWrongPoint.x, kWrongPoint.y);
    EXPECT_TRUE(board2_hints().empty()) << attempt;
    // Nothing may be scheduled while attempts remain, or the move would be shown too early.
    EXPECT_EQ(scheduler.pending(), 0u);
  }
  w.guess(kWrongPoint.x, kWrongPoint.y);
  EXPECT_EQ(board2_hints().size(), 1u);
  EXPECT_EQ(text("feedback_label"), "Out of attempts! Showing correct move...");
  // Stopping one millisecond short and then adding it pins the delay to exactly 1000 ms.
  scheduler.advance(999);
  EXPECT_EQ(w.current_move_index, 0);
  scheduler.advance(1);
  EXPECT_EQ(w.current_move_index, 1);
  EXPECT_EQ(text("feedback_label"), "Correct move was at (0, 0)");
  EXPECT_EQ(text("attempt_label"), "Attempt: 0 / 3");
  EXPECT_EQ(w.board2_stone(0, 0), Stone::black());
  // The shown move is not a guessed move; the next move has its own fresh Board 1 square only.
  EXPECT_TRUE(completed.empty());
  EXPECT_EQ(board1_hints().size(), 1u);
  EXPECT_TRUE(board2_hints().empty());
}

TEST_F(GameStudyBoardWidgetTest, ARightGuessWhileTheMoveIsPendingPlacesNoExtraMove) {
  auto& w = make_widget(game_with_moves(10));
  for (int i = 0; i < 3; ++i) w.guess(kWrongPoint.x, kWrongPoint.y);
  // The third miss has scheduled the reveal; without this check the test could pass with nothing
  // pending.
  ASSERT_NE(w.pending_reveal(), 0u);
  guess_moves(w, 1);
  scheduler.advance(1000);
  // The guess placed move 1 during the wait. If the timer still acted, it would place move 2 and
  // the index would be 2. The move also counts as guessed, so there is one report.
  EXPECT_EQ(w.current_move_index, 1);
  EXPECT_EQ(completed.size(), 1u);
}

TEST_F(GameStudyBoardWidgetTest, BothBoardsShowTheSameSquareOfTheLargerSize) {
  // Board 1 size 3 and Board 2 size 7: one 7 x 7 square per move, on Board 2 at once with
  // hint_board2_after 0, else once the attempts exceed it.
  for (const int after : {0, 1}) {
    SCOPED_TRACE(after);
    GameStudyOptions options;
    options.hint_board1_size = 3;
    options.hint_board2_size = 7;
    options.hint_board2_after = after;
    auto& w = make_widget(game_with_moves(200), options);
    guess_moves(w, 180);  // move 181 lies at (9, 9), away from the corners
    ASSERT_TRUE(w.hint_system.hint_region.has_value());
    // The larger of the two sizes, 3 and 7, decides the common square.
    EXPECT_EQ(w.hint_system.hint_region->size, 7);
    const auto on_board1 = hint_bounds(*w.board1_canvas(), w.board1_geometry);
    // The bounds are the first and last point covered, so a square of 7 points has a difference of
    // 6. These checks also fail when Board 1 has no hint, because hint_bounds then returns -1
    // throughout.
    EXPECT_EQ(on_board1[2] - on_board1[0], 6);
    EXPECT_EQ(on_board1[3] - on_board1[1], 6);
    if (after == 1) {
      // The first miss makes one attempt, which does not exceed 1, so Board 2 stays without a
      // hint. The second miss does exceed it.
      w.guess(kWrongPoint.x, kWrongPoint.y);
      EXPECT_TRUE(board2_hints().empty());
      w.guess(kWrongPoint.x, kWrongPoint.y);
    }
    // Compared in board points, since the boards have different cell sizes and their pixel corners
    // would differ.
    EXPECT_EQ(hint_bounds(*w.board2_canvas(), w.board2_geometry), on_board1);
  }
}

TEST_F(GameStudyBoardWidgetTest, Board2HintButtonFeedback) {
  GameStudyOptions options;
  options.hint_board1_size = 4;
  options.hint_board2_size = 6;
  auto& w = make_widget(game_with_moves(200), options);
  // Move 101 lies at (5, 5), so the move to guess is away from the edge of the board.
  guess_moves(w, 100);
  button(w, "show_hint_button")->click();
  EXPECT_EQ(board2_hints().size(), 1u);
  EXPECT_EQ(text("feedback_label"), "Hint shown! Move is in 6×6 gray region");
  // A second press draws the square once, not twice; pausing and resuming keeps it.
  button(w, "show_hint_button")->click();
  w.set_paused(true);
  w.set_paused(false);
  EXPECT_EQ(board2_hints().size(), 1u);

  // A size of 0 for Board 2 turns its hint button off even though Board 1 still has size 4. The
  // new widget replaces the first one, so the earlier reference is dead from here on.
  options.hint_board2_size = 0;
  auto& without = make_widget(game_with_moves(10), options);
  button(without, "show_hint_button")->click();
  EXPECT_EQ(text("feedback_label"), "Hints are disabled (hint size = 0)");
  EXPECT_TRUE(board2_hints().empty());
}

// Both buttons place the next move and name its point: skipping places move 1 and giving up places
// move 2, White's at (1, 0). Neither counts as an attempt or reaches the callback.
TEST_F(GameStudyBoardWidgetTest, SkipAndGiveUpPlaceTheMoveWithoutReportingIt) {
  auto& w = make_widget(game_with_moves(10));
  button(w, "skip_move_button")->click();
  button(w, "give_up_button")->click();
  EXPECT_EQ(w.current_move_index, 2);
  EXPECT_EQ(text("feedback_label"), "Correct move was at (1, 0)");
  EXPECT_EQ(w.board2_stone(1, 0), Stone::white());
  EXPECT_TRUE(completed.empty());
  EXPECT_EQ(w.move_guesser.total_moves_attempted, 0);
}

TEST_F(GameStudyBoardWidgetTest, HiddenNumbersTurnGuessedMovesIntoPlainStones) {
  GameStudyOptions options;
  options.hide_move_numbers = true;
  auto& w = make_widget(game_with_moves(10), options);
  guess_moves(w, 2);
  EXPECT_EQ(w.board1_stone(0, 0), Stone::black());
  EXPECT_EQ(w.board1_stone(1, 0), Stone::white());
  // Only moves already guessed lose their number; the next one keeps it, so the player can still
  // see where the order goes on.
  EXPECT_EQ(w.board1_stone(2, 0), Stone::numbered(3));
}

TEST_F(GameStudyBoardWidgetTest, PauseNavigatesThroughThePlacedMoves) {
  auto& w = make_widget(game_with_moves(60));
  guess_moves(w, 40);
  // Navigation buttons do nothing until paused.
  button(w, "nav_back10")->click();
  EXPECT_EQ(text("move_label"), "Move: 40 / 60");

  w.set_paused(true);
  button(w, "nav_back10")->click();
  // Navigation starts from the last placed move, so ten back from 40 is 30. Board 2 then shows
  // move 30 at (10, 1) but not move 31 at (11, 1).
  EXPECT_EQ(w.navigation_move_index, 30);
  EXPECT_EQ(text("move_label"), "Navigate: 30 / 40 (Paused)");
  const StudyPoint p30 = move_point(30);
  const StudyPoint p31 = move_point(31);
  EXPECT_EQ(w.board2_stone(p30.x, p30.y), Stone::white());
  EXPECT_TRUE(w.board2_stone(p31.x, p31.y).is_none());
  const auto marker = w.board2_canvas()->find_withtag("last_move_marker");
  ASSERT_EQ(marker.size(), 1u);
  const double cx = w.board2_geometry.pixel(p30.x);
  const double cy = w.board2_geometry.pixel(p30.y);
  const double r = w.board2_geometry.cell / 6;  // 3 pixels for a 20-pixel cell
  // The circle's box is centred on move 30, so the marker follows the navigated position and not
  // the last placed move.
  EXPECT_THAT(w.board2_canvas()->coords(marker.front()),
              ElementsAre(cx - r, cy - r, cx + r, cy + r));

  // Clamped at both ends.
  button(w, "nav_start")->click();
  button(w, "nav_back1")->click();
  // At the start a further step back stays at 0, and with no move shown there is no marker.
  EXPECT_EQ(w.navigation_move_index, 0);
  EXPECT_TRUE(w.board2_canvas()->find_withtag("last_move_marker").empty());
  button(w, "nav_forward10")->click();
  button(w, "nav_forward1")->click();
  EXPECT_EQ(text("move_label"), "Navigate: 11 / 40 (Paused)");
  button(w, "nav_end")->click();
  button(w, "nav_forward10")->click();
  // The upper limit is the 40 placed moves, not the 60 of the record, so navigation cannot reveal
  // a move still to be guessed.
  EXPECT_EQ(w.navigation_move_index, 40);

  // Steps away from the end first, so that resuming has something to undo: the widget returns to
  // move 40 and draws move 31 again.
  button(w, "nav_back10")->click();
  w.set_paused(false);
  EXPECT_EQ(text("move_label"), "Move: 40 / 60");
  EXPECT_EQ(w.board2_stone(p31.x, p31.y), Stone::black());
  EXPECT_FALSE(button(w, "nav_start")->isEnabled());
}

TEST_F(GameStudyBoardWidgetTest, RetakenKoPointKeepsOneStoneAndMovesTheRedCircle) {
  auto& w = make_widget(read_study_fixture("ko_game.sgf"));
  ASSERT_EQ(w.total_moves, 20);
  // Moves 1 to 16 of the record; move 16 retakes at e5 (4, 4), which move 6 used before.
  const std::vector<StudyPoint> moves = {{3, 3},  {4, 3},   {2, 4},   {5, 4}, {3, 4},   {4, 4},
                                         {3, 2},  {4, 2},   {3, 5},   {4, 5}, {15, 15}, {3, 16},
                                         {15, 3}, {16, 13}, {13, 16}, {4, 4}};
  // Each guess is right, so each places one move. A point that differed from the record would
  // leave the index short of 16, and the assertion below would stop the test.
  for (const StudyPoint& p : moves) w.guess(p.x, p.y);
  ASSERT_EQ(w.current_move_index, 16);
  EXPECT_EQ(w.board2_stone(4, 4), Stone::white());
  EXPECT_EQ(w.board2_stone(3, 4), Stone::black());  // no captures on Board 2
  const auto marker = w.board2_canvas()->find_withtag("last_move_marker");
  ASSERT_EQ(marker.size(), 1u);
  // The first coordinate is the circle's left edge, 3 pixels left of column 4. The marker has thus
  // moved to the point used for the second time.
  EXPECT_DOUBLE_EQ(w.board2_canvas()->item(marker.front()).coords[0],
                   w.board2_geometry.pixel(4) - 3);
  EXPECT_EQ(w.board2_canvas()->item(marker.front()).outline, "red");
  // The later move on a used point is a footnote of the diagram.
  EXPECT_TRUE(w.overlay()->footnotes().contains("16 at 6"));
}

TEST_F(GameStudyBoardWidgetTest, ALoadFailureIsRethrownAndLeavesNoGame) {
  GameStudyOptions options;
  options.diagram_mode = "moves";
  options.moves_per_diagram = 0;
  // Built without make_widget, so that the exception is expected from load_game alone. No callback
  // is needed, as no guess is to be reported.
  widget = std::make_unique<GameStudyBoardWidget>(nullptr, 500, 400, nullptr, scheduler, clock);
  EXPECT_THROW(widget->load_game(game_with_moves(5), options), std::invalid_argument);
  EXPECT_FALSE(widget->is_game_loaded());
  // With no game loaded a guess is ignored and not counted.
  widget->guess(0, 0);
  EXPECT_EQ(widget->move_guesser.total_moves_attempted, 0);
}

}  // namespace
}  // namespace vemu::testing

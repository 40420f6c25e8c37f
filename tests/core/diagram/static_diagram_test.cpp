/*
 * Checks how a game is cut into numbered diagrams. StaticDiagramRenderer scans the SGF text once
 * into a list of moves, and generate_diagrams turns a mode into spans of that list. Each
 * StaticDiagram collects its moves through add_move, which keeps the first stone on a point and
 * records later ones as overlaps, the source of the footnotes. The tests follow that path from the
 * scanner through the spans to the footnotes, with some diagrams filled by hand.
 */
#include "core/diagram/static_diagram.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "study/study_test_support.h"

namespace vemu {
namespace {

using ::testing::ElementsAre;

using testing_support::game_with_moves;

std::string read_fixture(const std::string& name) {
  return testing_support::read_study_fixture(name);
}

// Reduces the diagrams to their first and last move numbers, so that a whole cut can be compared
// in one step.
std::vector<std::pair<int, int>> spans(const std::vector<StaticDiagram>& diagrams) {
  std::vector<std::pair<int, int>> result;
  for (const auto& d : diagrams) {
    result.emplace_back(d.start_move, d.end_move);
  }
  return result;
}

TEST(StaticDiagramRendererTest, ScannerReadsOnlyMovesRightAfterANodeStart) {
  // The constructor itself prints the line checked below, so the capture has to start before the
  // renderer is built.
  testing::internal::CaptureStdout();
  const StaticDiagramRenderer renderer(read_fixture("scanner.sgf"));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "[StaticDiagramRenderer] Loaded 6 moves from SGF\n");

  EXPECT_EQ(renderer.board_size, 13);
  EXPECT_EQ(renderer.total_moves, 6);
  // Passes (W[] and W[tt]) get no number; side lines follow in text order.
  EXPECT_THAT(
      renderer.moves,
      ElementsAre(DiagramMove{9, 3, StoneColor::BLACK}, DiagramMove{3, 3, StoneColor::BLACK},
                  DiagramMove{9, 9, StoneColor::WHITE}, DiagramMove{2, 2, StoneColor::BLACK},
                  DiagramMove{3, 2, StoneColor::WHITE}, DiagramMove{4, 4, StoneColor::BLACK}));
}

TEST(StaticDiagramRendererTest, PassIsNotNumberedAndSizeDefaultsTo19) {
  const StaticDiagramRenderer renderer("(;B[pd];W[];B[dd])");
  EXPECT_EQ(renderer.board_size, 19);
  // The pass takes no number, so the third node of the game is move 2.
  ASSERT_EQ(renderer.total_moves, 2);
  EXPECT_EQ(renderer.get_move_at(2), (DiagramMove{3, 3, StoneColor::BLACK}));
}

TEST(StaticDiagramRendererTest, GetMoveAtIsAbsentOutsideTheGame) {
  // Numbers given to get_move_at count from 1 while the list counts from 0: move 3 is the third
  // entry, at column 2. Zero, negative numbers and numbers past the end give an empty result, not
  // an exception.
  const StaticDiagramRenderer renderer(game_with_moves(3));
  EXPECT_EQ(renderer.get_move_at(1), (DiagramMove{0, 0, StoneColor::BLACK}));
  EXPECT_EQ(renderer.get_move_at(3), (DiagramMove{2, 0, StoneColor::BLACK}));
  EXPECT_FALSE(renderer.get_move_at(0).has_value());
  EXPECT_FALSE(renderer.get_move_at(4).has_value());
  EXPECT_FALSE(renderer.get_move_at(-1).has_value());
}

TEST(StaticDiagramRendererTest, DiagramModesCutTheGameIntoSpans) {
  struct Case {
    int total;
    std::string mode;
    int per_diagram;
    std::vector<std::pair<int, int>> expected;
  };
  // A numeric mode gives each diagram the rounded-down share and leaves the remainder to the last
  // one: 100 moves in three make 33, 33 and 34. Three moves in four diagrams give a share of 0,
  // hence the spans that end before they start. The mode "moves" cuts chunks of the given size
  // with a shorter last one, and 50 moves leave no empty third chunk. An unknown mode gives an
  // empty list instead of an error. Without moves, "moves" has no chunk to make, while the other
  // modes still return their diagrams with the span 0 to 0.
  const std::vector<Case> cases = {
      {100, "3", 25, {{1, 33}, {34, 66}, {67, 100}}},
      {60, "moves", 25, {{1, 25}, {26, 50}, {51, 60}}},
      {7, "2", 25, {{1, 3}, {4, 7}}},
      {250, "3", 25, {{1, 83}, {84, 166}, {167, 250}}},
      {50, "moves", 25, {{1, 25}, {26, 50}}},
      {40, "all", 25, {{1, 40}}},
      // Fewer moves than diagrams: the first ones are empty, the last holds every move.
      {3, "4", 25, {{1, 0}, {1, 0}, {1, 0}, {1, 3}}},
      {40, "5", 25, {}},
      {40, "moves_count", 25, {}},
      {0, "all", 25, {{0, 0}}},
      {0, "moves", 25, {}},
      {0, "3", 25, {{0, 0}, {0, 0}, {0, 0}}},
  };
  for (const auto& c : cases) {
    const StaticDiagramRenderer renderer(game_with_moves(c.total));
    EXPECT_EQ(spans(renderer.generate_diagrams(c.mode, c.per_diagram)), c.expected)
        << c.total << " moves, mode " << c.mode;
  }
}

TEST(StaticDiagramRendererTest, DiagramsHoldTheirSpanAndTheWholeGame) {
  const StaticDiagramRenderer renderer(game_with_moves(100));
  const auto diagrams = renderer.generate_diagrams("3");
  ASSERT_EQ(diagrams.size(), 3u);
  const auto& middle = diagrams[1];
  ASSERT_EQ(middle.moves.size(), 33u);
  // Moves keep their number in the game; the count does not start again in each diagram.
  EXPECT_EQ(middle.moves.front().move_number, 34);
  EXPECT_EQ(middle.moves.back().move_number, 66);
  EXPECT_EQ(middle.stones.size(), 33u);
  // Move 34 is index 33: column 33 % 19 = 14, row 1; an odd index is White.
  EXPECT_EQ(middle.stones.at(StudyPoint{14, 1}), (DiagramStone{StoneColor::WHITE, 34}));
  EXPECT_EQ(middle.all_moves->size(), 100u);
  EXPECT_EQ((*middle.all_moves)[99].move_number, 100);
  // One list for the whole game, not a copy per diagram.
  EXPECT_EQ(diagrams[0].all_moves, diagrams[2].all_moves);
  // The last diagram takes the odd move: 100 - 66 = 34.
  EXPECT_EQ(diagrams[2].moves.size(), 34u);
}

TEST(StaticDiagramRendererTest, MovesModeRejectsANonPositiveChunk) {
  const StaticDiagramRenderer renderer(game_with_moves(5));
  // A chunk of zero moves could never get through the game, so it is refused.
  EXPECT_THROW(renderer.generate_diagrams("moves", 0), std::invalid_argument);
}

TEST(StaticDiagramTest, RepeatedPointBecomesAnOverlapWithFootnotes) {
  StaticDiagram diagram(1, 20);
  diagram.add_move(5, 5, StoneColor::BLACK, 3);
  diagram.add_move(6, 5, StoneColor::WHITE, 4);
  // The point already holds move 3. That stone stays on the board, and the overlap list starts
  // with its number, followed by the newcomer's.
  diagram.add_move(5, 5, StoneColor::WHITE, 10);
  EXPECT_EQ(diagram.stones.at(StudyPoint{5, 5}), (DiagramStone{StoneColor::BLACK, 3}));
  EXPECT_THAT(diagram.overlaps.at(StudyPoint{5, 5}), ElementsAre(3, 10));
  EXPECT_THAT(diagram.get_footnotes(), ElementsAre("10 at 3"));

  diagram.add_move(5, 5, StoneColor::BLACK, 17);
  EXPECT_THAT(diagram.overlaps.at(StudyPoint{5, 5}), ElementsAre(3, 10, 17));
  // Later moves refer to the number that can be seen on the board, so 17 is noted at 3 and not at
  // 10.
  EXPECT_THAT(diagram.get_footnotes(), ElementsAre("10 at 3", "17 at 3"));
  // All four moves are kept, but only two points carry a stone.
  EXPECT_EQ(diagram.moves.size(), 4u);
  EXPECT_EQ(diagram.stones.size(), 2u);
}

TEST(StaticDiagramTest, FootnotesAreSortedAsText) {
  StaticDiagram diagram(1, 200);
  diagram.add_move(0, 0, StoneColor::WHITE, 2);
  diagram.add_move(1, 0, StoneColor::BLACK, 3);
  diagram.add_move(2, 0, StoneColor::WHITE, 4);
  diagram.add_move(3, 0, StoneColor::BLACK, 5);
  diagram.add_move(0, 0, StoneColor::BLACK, 9);
  diagram.add_move(3, 0, StoneColor::WHITE, 12);
  diagram.add_move(2, 0, StoneColor::BLACK, 23);
  diagram.add_move(1, 0, StoneColor::BLACK, 105);
  // Text order compares character by character, so "105" comes before "12", and "9" comes last
  // although it was played first of the four.
  EXPECT_THAT(diagram.get_footnotes(), ElementsAre("105 at 3", "12 at 5", "23 at 4", "9 at 2"));
}

TEST(StaticDiagramTest, OverlapsBelongToTheirOwnDiagram) {
  const StaticDiagramRenderer renderer(read_fixture("ko_game.sgf"));
  ASSERT_EQ(renderer.total_moves, 20);

  const auto whole = renderer.generate_diagrams("all");
  ASSERT_EQ(whole.size(), 1u);
  // Over the whole game, the moves at 16 and 20 both point back to 6, the first stone on their
  // point.
  EXPECT_THAT(whole[0].get_footnotes(), ElementsAre("16 at 6", "17 at 2", "20 at 6"));

  // Twenty moves split into 1 to 10 and 11 to 20, so move 6 is not in the second half, and 16
  // becomes the first stone there for 20 to refer to.
  const auto halves = renderer.generate_diagrams("2");
  ASSERT_EQ(halves.size(), 2u);
  EXPECT_TRUE(halves[0].get_footnotes().empty());
  // "ed" was played at 2 (first half) and 17 (second half): each half has its own stone there
  // and no footnote; "ee" at 16 and 20 lies wholly in the second half.
  EXPECT_EQ(halves[0].stones.at(StudyPoint{4, 3}), (DiagramStone{StoneColor::WHITE, 2}));
  EXPECT_EQ(halves[1].stones.at(StudyPoint{4, 3}), (DiagramStone{StoneColor::BLACK, 17}));
  EXPECT_THAT(halves[1].get_footnotes(), ElementsAre("20 at 16"));
}

TEST(StaticDiagramTest, CreateDiagramOverAPrefixAndPastTheEnd) {
  const StaticDiagramRenderer renderer(game_with_moves(10));
  // The range counts from 0 and leaves out its end, so (0, 4) covers moves 1 to 4.
  const auto prefix = renderer._create_diagram(0, 4);
  EXPECT_EQ(prefix.start_move, 1);
  EXPECT_EQ(prefix.end_move, 4);
  EXPECT_EQ(prefix.moves.size(), 4u);

  const auto beyond = renderer._create_diagram(8, 15);
  EXPECT_EQ(beyond.start_move, 9);
  // The end stays as asked for, though the game stops at move 10 and only moves 9 and 10 are
  // found.
  EXPECT_EQ(beyond.end_move, 15);
  EXPECT_EQ(beyond.moves.size(), 2u);

  const auto after = renderer._create_diagram(10, 12);
  // A range that starts at the end of the list has no first move of its own; start_move then stays
  // at 10, the last move, instead of going on to 11.
  EXPECT_EQ(after.start_move, 10);
  EXPECT_TRUE(after.moves.empty());
}

}  // namespace
}  // namespace vemu

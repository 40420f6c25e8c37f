// What a printed game holds: the cut into diagrams, the footnotes for moves on used points, the
// position each diagram starts from, comments and side lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/book/book_content.h"

namespace vemu {
namespace {

const BookStone* stone_at(const BookDiagram& diagram, int x, int y) {
  const auto it = std::find_if(diagram.stones.begin(), diagram.stones.end(),
                               [&](const BookStone& s) { return s.x == x && s.y == y; });
  return it == diagram.stones.end() ? nullptr : &*it;
}

TEST(BookContent, CutsTheMainLineAndWritesFootnotesForMovesOnUsedPoints) {
  // 9×9: moves 1-4 then 5-8. Move 3 is played where move 1 stands (3 at 1), move 4 passes,
  // move 7 is played on the plain stone of move 2 from the first diagram (7 at A), and move 8
  // where move 5 stands (8 at 5).
  const std::string sgf =
      "(;GM[1]SZ[9]PB[Black One]BR[3d]PW[White Two]RE[B+R]KM[6.5]"
      ";B[cc];W[dd];B[cc];W[];B[ee];W[ff];B[dd];W[ee])";
  const BookContent book = plan_book_content(sgf, {4, true});
  EXPECT_EQ(book.info.black, "Black One");
  EXPECT_EQ(book.info.black_rank, "3d");
  EXPECT_EQ(book.info.komi, "6.5");
  EXPECT_EQ(book.info.board_size, 9);
  EXPECT_EQ(book.info.move_count, 8);
  ASSERT_EQ(book.diagrams.size(), 2u);

  const BookDiagram& first = book.diagrams[0];
  EXPECT_EQ(first.caption, "Diagram 1 (1\u20134)");
  EXPECT_EQ(first.footnotes, (std::vector<std::string>{"3 at 1", "4 pass"}));
  ASSERT_NE(stone_at(first, 3, 3), nullptr);
  EXPECT_EQ(stone_at(first, 3, 3)->number, 1);
  EXPECT_EQ(stone_at(first, 4, 4)->number, 2);
  EXPECT_EQ(stone_at(first, 4, 4)->color, StoneColor::WHITE);

  const BookDiagram& second = book.diagrams[1];
  EXPECT_EQ(second.caption, "Diagram 2 (5\u20138)");
  EXPECT_EQ(second.first_number, 5);
  EXPECT_EQ(second.footnotes, (std::vector<std::string>{"7 at A", "8 at 5"}));
  const BookStone* plain = stone_at(second, 4, 4);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->number, 0);
  EXPECT_EQ(plain->label, "A");
  EXPECT_EQ(stone_at(second, 3, 3)->label, "");
  EXPECT_EQ(stone_at(second, 5, 5)->number, 5);
}

TEST(BookContent, FootnotesFollowTheMoveOrderNotTheTextOrder) {
  // 12 at 5 and 9 at 2: a book lists 9 first.
  std::string sgf = "(;SZ[19]";
  const char* points[] = {"aa", "ba", "ca", "da", "ea", "fa", "ga", "ha", "ba", "ia", "ja", "ea"};
  for (int i = 0; i < 12; ++i) sgf += std::string(i % 2 ? ";W[" : ";B[") + points[i] + "]";
  const BookContent book = plan_book_content(sgf + ")", {50, true});
  EXPECT_EQ(book.diagrams.at(0).footnotes, (std::vector<std::string>{"9 at 2", "12 at 5"}));
}

TEST(BookContent, EachDiagramStartsFromThePositionWithCapturesApplied) {
  // White 2 in the corner is captured by Black 3; diagram 2 shows Black's two stones only, and
  // the setup stone of the root.
  const std::string sgf = "(;SZ[9]AB[ii];B[ba];W[aa];B[ab];W[ee])";
  const BookContent book = plan_book_content(sgf, {3, true});
  ASSERT_EQ(book.diagrams.size(), 2u);
  const BookDiagram& second = book.diagrams[1];
  EXPECT_EQ(stone_at(second, 1, 1), nullptr);
  EXPECT_EQ(stone_at(second, 2, 1)->color, StoneColor::BLACK);
  EXPECT_EQ(stone_at(second, 1, 2)->number, 0);
  EXPECT_EQ(stone_at(second, 9, 9)->number, 0);
  EXPECT_EQ(stone_at(second, 5, 5)->number, 4);
  // In its own diagram the captured stone keeps its number.
  EXPECT_EQ(stone_at(book.diagrams[0], 1, 1)->number, 2);
}

TEST(BookContent, CommentsGoWithTheDiagramOfTheirMove) {
  const std::string sgf =
      "(;SZ[19]C[A game of the final.\n\nPlayed in Seoul.];B[pd]C[A calm start.]"
      ";W[dd];B[pq]C[First line\nsecond line];W[dp];C[After move four])";
  const BookContent book = plan_book_content(sgf, {2, true});
  EXPECT_EQ(book.info.introduction,
            (std::vector<std::string>{"A game of the final.", "Played in Seoul."}));
  ASSERT_EQ(book.diagrams.size(), 2u);
  EXPECT_EQ(book.diagrams[0].comments, (std::vector<BookComment>{{"1", {"A calm start."}}}));
  EXPECT_EQ(
      book.diagrams[1].comments,
      (std::vector<BookComment>{{"3", {"First line", "second line"}}, {"4", {"After move four"}}}));
}

TEST(BookContent, CommentedSideLinesFollowTheDiagramOfTheMoveTheyReplace) {
  // Move 3 has two alternatives: one with a comment (and a commented side line of its own at its
  // second move), one without. Move 5 has a commented alternative in diagram 2.
  const std::string sgf =
      "(;SZ[19];B[pd];W[dd]"
      "(;B[pq];W[dp];B[qk](;W[fq]C[Main])(;W[cj]C[Also fine.]))"
      "(;B[dq]C[Possible too.];W[cq](;B[cp])(;B[dp]C[Sharper.]))"
      "(;B[qq]))";
  const BookContent book = plan_book_content(sgf, {4, true});
  std::vector<std::string> captions;
  for (const BookDiagram& d : book.diagrams) captions.push_back(d.caption);
  EXPECT_EQ(captions, (std::vector<std::string>{
                          "Diagram 1 (1\u20134)",
                          "Variation 1 (instead of move 3)",
                          "Variation 2 (instead of 3 in Variation 1)",
                          "Diagram 2 (5\u20136)",
                          "Variation 3 (instead of move 6)",
                      }));
  const BookDiagram& variation = book.diagrams[1];
  EXPECT_EQ(variation.kind, BookDiagram::Kind::Variation);
  EXPECT_EQ(variation.first_number, 1);
  EXPECT_EQ(variation.last_number, 3);
  // Drawn over the position where it branches: moves 1 and 2 plain, its own moves from 1.
  EXPECT_EQ(stone_at(variation, 16, 4)->number, 0);
  EXPECT_EQ(stone_at(variation, 4, 17)->number, 1);
  EXPECT_EQ(variation.comments, (std::vector<BookComment>{{"1", {"Possible too."}}}));
  EXPECT_EQ(stone_at(book.diagrams[2], 4, 16)->number, 1);
  EXPECT_EQ(stone_at(book.diagrams[2], 4, 17)->number, 0);

  const BookContent without = plan_book_content(sgf, {4, false});
  EXPECT_EQ(without.diagrams.size(), 2u);
}

TEST(BookContent, MovesKeepTheColourOfWhoPlayedThem) {
  // A handicap game: White plays first, so move 1 is a white stone.
  const std::string sgf = "(;SZ[19]HA[2]AB[pd][dp];W[dd];B[pp])";
  const BookContent book = plan_book_content(sgf);
  EXPECT_EQ(book.info.handicap, "2");
  EXPECT_EQ(stone_at(book.diagrams.at(0), 4, 4)->color, StoneColor::WHITE);
  EXPECT_EQ(stone_at(book.diagrams.at(0), 4, 4)->number, 1);
}

TEST(BookContent, AGameWithoutMovesGivesOneDiagramOfItsPosition) {
  const BookContent book = plan_book_content("(;SZ[13]PB[A]PW[B]AB[dd]AW[jj]C[Setup only])");
  EXPECT_EQ(book.info.move_count, 0);
  ASSERT_EQ(book.diagrams.size(), 1u);
  EXPECT_EQ(book.diagrams[0].caption, "Diagram 1 (no moves)");
  EXPECT_EQ(book.diagrams[0].stones.size(), 2u);
  EXPECT_TRUE(book.diagrams[0].footnotes.empty());
  EXPECT_EQ(book.info.introduction, (std::vector<std::string>{"Setup only"}));
}

TEST(BookContent, RefusesWhatCannotBePrinted) {
  for (const std::string& text : {std::string(""), std::string("just some words"),
                                  std::string("(;SZ[60];B[aa])"), std::string("(;SZ[1])")}) {
    EXPECT_THROW(plan_book_content(text), std::invalid_argument) << text;
  }
  EXPECT_THROW(plan_book_content("(;B[aa])", {0, true}), std::invalid_argument);
}

}  // namespace
}  // namespace vemu

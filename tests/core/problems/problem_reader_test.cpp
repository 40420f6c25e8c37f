/*
 * Checks how SGF text becomes problems with a right or wrong verdict on their answer lines. The
 * text is split into game trees, each tree is read on its own, and a tree that cannot be used adds
 * an error while the others still load. Verdicts come from marks on the last node of a line, or
 * count as right throughout when the set has no marks. The helper below flattens the verdicts into
 * short strings, so that one comparison covers both tree order and result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/problems/problem.h"

namespace vemu {
namespace {

// The right/wrong verdict of every leaf, in tree order, as "point:R" or "point:W".
std::vector<std::string> leaves(const Problem& problem) {
  std::vector<std::string> out;
  for (const ProblemNode& node : problem.nodes) {
    // The root has no parent and holds the setup, so it is not counted as a leaf even when it has
    // no children.
    if (node.parent >= 0 && node.children.empty()) {
      // Coordinates are 0-based from the SGF letters: x 1, y 0 prints as "ba".
      std::string point{static_cast<char>('a' + node.x), static_cast<char>('a' + node.y)};
      out.push_back(point + (node.right ? ":R" : ":W"));
    }
  }
  return out;
}

TEST(ProblemSetReader, MarksFollowTheLastNodeOfEachLine) {
  // Right by "RIGHT", "correct" (any case) and TE; wrong by "Wrong", "Incorrect" and BM; a line
  // without a mark in a marked set is not right; a mark in the middle of a line does not count.
  const std::string sgf =
      "(;SZ[9]PL[W]AB[aa][ba]AW[ca]TR[aa][ba]SQ[ca]C[White to kill. Find the correct move.]"
      "GN[Corner]"
      "(;W[ab];B[bb]C[Wrong: Black lives])"
      "(;W[bb]C[RIGHT])"
      "(;W[cb]C[this is Correct too])"
      "(;W[db]TE[1])"
      "(;W[eb]C[Incorrect])"
      "(;W[fb]BM[1])"
      "(;W[gb]C[Right so far];B[hb])"
      "(;W[ib];B[ic]))";
  const ProblemSetReading reading = ProblemSetReader::read_set(sgf);
  ASSERT_TRUE(reading.errors.empty()) << reading.errors.front();
  ASSERT_EQ(reading.problems.size(), 1u);
  // One marked line is enough to make the set marked, which is why the line ending at ic, without
  // any mark, counts as wrong.
  EXPECT_FALSE(reading.unmarked);
  const Problem& p = reading.problems[0];
  EXPECT_EQ(p.size, 9);
  EXPECT_EQ(p.to_play, 'W');
  EXPECT_EQ(p.title, "Corner");
  // The question contains the word "correct", yet it marks nothing, because it stands on the root
  // and not at the end of a line.
  EXPECT_EQ(p.question, "White to kill. Find the correct move.");
  EXPECT_EQ(p.black, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));
  EXPECT_EQ(p.white, (std::vector<std::pair<int, int>>{{2, 0}}));
  EXPECT_EQ(p.marks, (std::vector<std::tuple<int, int, std::string>>{
                         {0, 0, "Triangle"}, {1, 0, "Triangle"}, {2, 0, "Square"}}));
  // The first "bb" is Black's refutation of ab and the second is White's own move. "Incorrect" at
  // eb must be wrong although it contains "correct", and hb is wrong because "Right so far" stands
  // one node earlier.
  EXPECT_EQ(leaves(p), (std::vector<std::string>{"bb:W", "bb:R", "cb:R", "db:R", "eb:W", "fb:W",
                                                 "hb:W", "ic:W"}));
  // A node is right when a right line runs through it, so the root is right despite its wrong
  // branches.
  EXPECT_TRUE(p.nodes[0].right);
  // The first child, ab, leads only to a wrong leaf and is passed over; the next one, bb, has x =
  // 1.
  EXPECT_EQ(p.nodes[static_cast<std::size_t>(p.first_right_child(0))].x, 1);
}

TEST(ProblemSetReader, UnmarkedSetCountsEveryLineRight) {
  const std::string sgf = "(;AB[cc]AW[dc](;B[dd];W[de])(;B[db]))";
  const ProblemSetReading reading = ProblemSetReader::read_set(sgf);
  ASSERT_EQ(reading.problems.size(), 1u);
  EXPECT_TRUE(reading.unmarked);
  EXPECT_EQ(leaves(reading.problems[0]), (std::vector<std::string>{"de:R", "db:R"}));
  EXPECT_EQ(reading.problems[0].to_play, 'B');
  EXPECT_EQ(reading.problems[0].size, 19);
  // Without GN the title is made from the number of the tree. PL and SZ are absent too, so the two
  // checks above cover reading without them.
  EXPECT_EQ(reading.problems[0].title, "Problem 1");
}

TEST(ProblemSetReader, SeveralTreesWithBrokenOnesLoadTheRest) {
  const std::string sgf =
      "(;GN[First]AB[aa]AW[bb];B[ab]C[Correct])\n"
      "(;GN[No stones];B[ab]C[Correct])\n"
      "(;GN[Only wrong]AB[aa]AW[bb];B[ba]C[Wrong])\n"
      "(;GN[Too big]SZ[25]AB[aa];B[ab]C[Correct])\n"
      "(;GN[Br\\]acket]AB[aa:ab]AW[cc];W[dd]C[Wrong](;B[ee]C[right]))\n"
      "(;AB[aa]AW[bb];B[cc]C[RIGHT])";
  const ProblemSetReading reading = ProblemSetReader::read_set(sgf);
  // Trees 1, 5 and 6 load. In tree 5 the "Wrong" on dd is in mid-line, so the "right" on its last
  // node decides.
  ASSERT_EQ(reading.problems.size(), 3u);
  EXPECT_EQ(reading.problems[0].title, "First");
  EXPECT_EQ(reading.problems[1].title, "Br]acket");
  EXPECT_EQ(reading.problems[1].black.size(), 2u) << "a compressed point list is expanded";
  // Numbers count all trees in the text, including rejected ones: this is the third problem loaded
  // but the sixth tree, in step with the numbers in the errors.
  EXPECT_EQ(reading.problems[2].title, "Problem 6");
  EXPECT_EQ(reading.errors,
            (std::vector<std::string>{"Problem 2 (No stones): no setup stones (AB/AW)",
                                      "Problem 3 (Only wrong): no right line in the answer tree",
                                      "Problem 4 (Too big): board size 25 is not 2 to 19"}));
  // Each problem keeps the text of its own tree, which reads back alone.
  const Problem again = ProblemSetReader::read_problem(reading.problems[1].sgf, false);
  EXPECT_EQ(again.title, "Br]acket");
  EXPECT_EQ(again.nodes.size(), reading.problems[1].nodes.size());
}

TEST(ProblemSetReader, TextWithoutGameTreeIsReported) {
  for (const std::string text : {"", "just some words", "; B[aa]"}) {
    SCOPED_TRACE(text);
    const ProblemSetReading reading = ProblemSetReader::read_set(text);
    EXPECT_TRUE(reading.problems.empty());
    ASSERT_EQ(reading.errors.size(), 1u);
    EXPECT_EQ(reading.errors[0], "not an SGF file: no game tree found");
  }
  // Reading a single problem throws where read_set would collect an error. This tree has neither
  // setup stones nor moves.
  EXPECT_THROW(ProblemSetReader::read_problem("(;GN[x])", false), std::invalid_argument);
}

TEST(ProblemSetReader, SplitsTreesOutsideValues) {
  const auto trees =
      ProblemSetReader::split_game_trees("junk (;C[a ( b ) \\] c](;B[aa])) more (;B[bb]");
  // Parentheses inside a value do not count, and the escaped bracket keeps that value open, so the
  // first tree ends at its real closing parenthesis. Words between trees are dropped, and an
  // unclosed last tree runs to the end of the text.
  ASSERT_EQ(trees.size(), 2u);
  EXPECT_EQ(trees[0], "(;C[a ( b ) \\] c](;B[aa]))");
  EXPECT_EQ(trees[1], "(;B[bb]");
}

}  // namespace
}  // namespace vemu

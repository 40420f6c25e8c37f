#include "core/joseki/joseki_sgf_parser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vemu {
namespace {

using Moves = std::vector<JosekiMove>;

TEST(JosekiSGFParser, ContinuationsAndMovesAtDepth) {
  JosekiSGFParser parser;
  parser.parse("(;GM[1]FF[4];B[pd](;W[dd];B[pq])(;W[pp];B[dd]))");
  EXPECT_EQ(parser.get_continuations({}), (Moves{{"B", 16, 4}}));
  EXPECT_EQ(parser.get_continuations({{"B", 16, 4}}), (Moves{{"W", 4, 4}, {"W", 16, 16}}));
  EXPECT_EQ(parser.get_continuations({{"B", 16, 4}, {"W", 16, 16}}), (Moves{{"B", 4, 4}}));
  EXPECT_EQ(parser.get_all_moves_at_depth(2), (std::set<JosekiMove>{{"B", 16, 17}, {"B", 4, 4}}));
  EXPECT_EQ(parser.get_all_moves_at_depth(0), (std::set<JosekiMove>{{"B", 16, 4}}));
  EXPECT_TRUE(parser.get_all_moves_at_depth(7).empty());
  // Colour is part of the match; a sequence that leaves the tree gives nothing.
  EXPECT_TRUE(parser.get_continuations({{"W", 16, 4}}).empty());
  EXPECT_TRUE(parser.get_continuations({{"B", 16, 4}, {"W", 3, 3}}).empty());
}

TEST(JosekiSGFParser, NothingParsedGivesNothing) {
  const JosekiSGFParser parser;
  EXPECT_EQ(parser.root(), nullptr);
  EXPECT_TRUE(parser.get_continuations({}).empty());
  EXPECT_TRUE(parser.get_all_moves_at_depth(0).empty());
}

TEST(JosekiSGFParser, PassesAndPointsWithoutAMove) {
  JosekiSGFParser parser;
  parser.parse("(;B[];W[t];B[tt];W[aa])");
  EXPECT_EQ(parser.get_continuations({}), (Moves{{"B", -1, -1}}));
  EXPECT_EQ(parser.get_continuations({{"B", -1, -1}}), (Moves{{"W", -1, -1}}));
  // B[tt] is a node without a move: it is not a continuation, but its child follows it.
  const JosekiNode& pass = *parser.root()->children[0]->children[0];
  ASSERT_EQ(pass.children.size(), 1U);
  EXPECT_FALSE(pass.children[0]->move.has_value());
  EXPECT_TRUE(parser.get_continuations({{"B", -1, -1}, {"W", -1, -1}}).empty());
  EXPECT_EQ(pass.children[0]->get_next_moves(), (Moves{{"W", 1, 1}}));
}

TEST(JosekiSGFParser, PropertyValuesAndMarks) {
  JosekiSGFParser parser;
  const JosekiNode& root =
      parser.parse("(;C[game\n  info];B[pd]C[a\\]b]AB[dd][pp];W[qf]TE[1];B[qd]BM[2];;W[qe]C[x])");
  EXPECT_EQ(root.comment, "game info");
  EXPECT_FALSE(root.move.has_value());
  const JosekiNode& first = *root.children.at(0);
  // The value ends at the first "]": a backslash escapes nothing; the second AB value is skipped.
  EXPECT_EQ(first.comment, "a\\");
  EXPECT_EQ(first.move, (JosekiMove{"B", 16, 4}));
  EXPECT_FALSE(first.is_mistake);
  const JosekiNode& tesuji = *first.children.at(0);
  EXPECT_TRUE(tesuji.is_mistake);
  EXPECT_FALSE(tesuji.is_tenuki);
  const JosekiNode& bad = *tesuji.children.at(0);
  EXPECT_TRUE(bad.is_mistake);
  // ";;" adds no empty node.
  ASSERT_EQ(bad.children.size(), 1U);
  EXPECT_EQ(bad.children[0]->move, (JosekiMove{"W", 17, 5}));
}

TEST(JosekiSGFParser, FirstNodeWithAMoveIsAnOrdinaryChild) {
  JosekiSGFParser parser;
  const JosekiNode& root = parser.parse("(;B[pd]C[first];W[qf])");
  EXPECT_EQ(root.comment, "");
  ASSERT_EQ(root.children.size(), 1U);
  EXPECT_EQ(root.children[0]->comment, "first");
  EXPECT_EQ(parser.get_continuations({{"B", 16, 4}}), (Moves{{"W", 17, 6}}));
}

TEST(JosekiSGFParser, MalformedTextNeverThrows) {
  JosekiSGFParser parser;
  // Unclosed variations end at the end of the text.
  parser.parse("(;GM[1];B[pd](;W[qf](;B[qh]");
  EXPECT_EQ(parser.get_continuations({{"B", 16, 4}, {"W", 17, 6}}), (Moves{{"B", 17, 8}}));
  // A stray ")" at the top level ends the reading early.
  parser.parse("(;GM[1];B[pd]))(;W[dd])");
  EXPECT_EQ(parser.get_continuations({}), (Moves{{"B", 16, 4}}));
  EXPECT_TRUE(parser.get_continuations({{"B", 16, 4}}).empty());
  // Junk, a value that never closes and lower-case ids.
  parser.parse("junk (;GM[1];xyzB[cc];W[dd]C[never closed");
  EXPECT_EQ(parser.get_continuations({}), (Moves{{"B", 3, 3}}));
  parser.parse("");
  EXPECT_TRUE(parser.root()->children.empty());
}

TEST(JosekiSGFParser, DeepNestingNeedsNoRecursion) {
  std::string text = "(;GM[1]";
  constexpr int kDepth = 200000;
  for (int i = 0; i < kDepth; ++i) text += i % 2 == 0 ? "(;B[pd]" : "(;W[dp]";
  JosekiSGFParser parser;
  parser.parse(text);
  EXPECT_EQ(parser.get_all_moves_at_depth(kDepth - 1), (std::set<JosekiMove>{{"W", 4, 16}}));
}

// A long run of capitals that never becomes a property was read once per suffix (about 25 s
// for 400,000 letters); it is now skipped in one step and the moves around it still count.
TEST(JosekiSGFParser, LongRunOfCapitalsIsSkippedWhole) {
  const std::string text = "(;B[pd]" + std::string(400000, 'A') + "W[dd];W[dp]C[x])";
  JosekiSGFParser parser;
  parser.parse(text);
  EXPECT_EQ(parser.get_continuations({}), (Moves{{"B", 16, 4}}));
  EXPECT_EQ(parser.get_continuations({{"B", 16, 4}}), (Moves{{"W", 4, 16}}));
}

TEST(JosekiSGFParser, RealJosekiDictionary) {
  const std::filesystem::path file =
      std::filesystem::path(VEMU_SHARED_DATA_DIR) / "pachi-joseki" / "joseki_44.sgf";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no shared data";
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  JosekiSGFParser parser;
  parser.parse(text.str());
  EXPECT_EQ(parser.get_continuations({}), (Moves{{"B", 16, 4}}));
  // Black's tenuki is written B[] and is a pass.
  const auto after_33 = parser.get_continuations(
      {{"B", 16, 4}, {"W", 17, 6}, {"B", 14, 3}, {"W", 18, 4}, {"B", 17, 3}, {"W", 17, 9}});
  EXPECT_EQ(after_33, (Moves{{"B", -1, -1}}));
  EXPECT_GT(parser.get_all_moves_at_depth(1).size(), 5U);
}

}  // namespace
}  // namespace vemu

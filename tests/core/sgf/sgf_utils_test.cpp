/*
 * Checks the conversion between move lists and SGF text in both directions: bare move nodes
 * through moves_to_sgf and sgf_to_moves, and a full record with comments and side flag through
 * create_variation_sgf and parse_variation_sgf. Several tests write a value, read the text back
 * and compare, so a change to the writer's escaping needs a matching change in the reader.
 * Coordinates count from 1, and comments are keyed by the zero-based index of their move.
 */
#include "core/sgf/sgf_utils.h"

#include <gtest/gtest.h>

namespace vemu {
namespace {

using Moves = std::vector<VariationMove>;

TEST(SgfUtils, MoveNodesRoundTrip) {
  const Moves moves{{"B", 4, 4}, {"W", 16, 16}};
  EXPECT_EQ(moves_to_sgf(moves), ";B[dd];W[pp]");
  EXPECT_EQ(moves_to_sgf({}), "");
  const auto [read, comments] = sgf_to_moves(";B[dd];W[pp]");
  EXPECT_EQ(read, moves);
  EXPECT_TRUE(comments.empty());
}

TEST(SgfUtils, ReadingSkipsWhatItCannotRead) {
  struct Case {
    const char* text;
    Moves moves;
  };
  // A skipped node leaves no gap and stops nothing: in the row with B[abc], X[dd] and B[d] only
  // W[cc] is kept, as the first move.
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {";W[];B[dd]", {{"B", 4, 4}}},                   // ;W[] is too short
      {";b[aa];w[tt]", {{"B", 1, 1}, {"W", 20, 20}}},  // lower case colours; no range test
      {";B[abc];X[dd];B[d];W[cc]", {{"W", 3, 3}}},
      {"(;FF[4];B[dd]C[x];W[ee])", {{"B", 4, 4}, {"W", 5, 5}}},
  };
  for (const Case& c : cases) EXPECT_EQ(sgf_to_moves(c.text).first, c.moves) << c.text;
}

TEST(SgfUtils, CommentsSurviveEveryCharacter) {
  const Moves moves{{"B", 4, 4}, {"W", 16, 4}, {"B", 3, 16}};
  const MoveComments comments{{0, "a;b]c\\d"}, {2, "end\\"}};
  const std::string text = create_variation_sgf(moves, "why ;] \\ here]", comments, "better_white");
  // The backslash is escaped as well as "]". Otherwise the last comment, which ends in a
  // backslash, would hide its own closing bracket.
  EXPECT_EQ(text,
            "(;FF[4]GM[1]SZ[19]C[why ;\\] \\\\ here\\]]SF[better_white];B[dd]C[a;b\\]c\\\\d]"
            ";W[pd];B[cp]C[end\\\\])");
  const VariationRecord record = parse_variation_sgf(text);
  EXPECT_EQ(record, (VariationRecord{moves, "why ;] \\ here]", comments, "better_white"}));
  EXPECT_EQ(sgf_to_moves(moves_to_sgf(moves, comments)).second, comments);
}

TEST(SgfUtils, OlderTextsWithLoneBackslashesReadAsBefore) {
  // Older texts escaped only "]", so a lone backslash stands for itself.
  const auto [moves, comments] = sgf_to_moves(";B[dd]C[C:\\games\\x \\] y]");
  ASSERT_EQ(moves.size(), 1u);
  // Only the backslash before "]" is dropped; those before "g" and "x" stay.
  EXPECT_EQ(comments.at(0), "C:\\games\\x ] y");
}

TEST(SgfUtils, VariationDefaultsAndComments) {
  EXPECT_EQ(parse_variation_sgf(""), VariationRecord{});
  const Moves moves{{"B", 17, 4}, {"W", 15, 3}};
  const VariationRecord first_comment =
      parse_variation_sgf(create_variation_sgf(moves, "", {{0, "approach"}}));
  // The header has no comment here, so the first C[ in the text belongs to move 0 and must not be
  // taken for the variation comment.
  EXPECT_EQ(first_comment.variation_comment, "");
  EXPECT_EQ(first_comment.move_comments, (MoveComments{{0, "approach"}}));
  EXPECT_EQ(first_comment.side_flag, "joseki");
  EXPECT_EQ(first_comment.moves, moves);
  // Without GM[1] there are no moves.
  EXPECT_TRUE(parse_variation_sgf("(;FF[4]SF[x];B[dd])").moves.empty());
  EXPECT_EQ(parse_variation_sgf("(;FF[4]SF[x];B[dd])").side_flag, "x");
  // A comment mentioning SF[ does not fool the side flag.
  EXPECT_EQ(
      parse_variation_sgf(create_variation_sgf(moves, "see SF[bad]", {}, "better_black")).side_flag,
      "better_black");
}

TEST(SgfUtils, PointsOutsideTheLettersAreRejected) {
  // A coordinate v becomes the character 96 + v, so -3 gives 93, while 200 gives 296, which does
  // not fit in one byte.
  EXPECT_THROW(moves_to_sgf({{"B", -3, 1}}), std::invalid_argument);  // would be "]"
  EXPECT_THROW(moves_to_sgf({{"B", 1, 200}}), std::invalid_argument);
  // Tenuki (0, 0) is written as "``" and read back as (0, 0).
  EXPECT_EQ(sgf_to_moves(moves_to_sgf({{"W", 0, 0}})).first, (Moves{{"W", 0, 0}}));
}

}  // namespace
}  // namespace vemu

/*
 * Checks how a game's opening is sorted into categories and turned into a key that ignores board
 * orientation. The table cases share one path: parse_main_line turns compact text into a Line,
 * transform makes its eight images, and classify_opening must give the same bit mask for each
 * image. The other tests pin down the edges: lines shorter than eight moves, moves after the
 * eighth, which player a formation belongs to, other move orders, and passes.
 */
#include "core/fuseki/opening_classifier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vemu::fuseki {
namespace {

using C = Category;

// Joins the categories by OR, so their order does not matter and a repeated one changes nothing.
// An empty list gives 0, the value a game too short to classify also gets.
CategoryMask mask_of(std::initializer_list<Category> categories) {
  CategoryMask mask = 0;
  for (Category c : categories) {
    mask |= bit(c);
  }
  return mask;
}

struct OpeningCase {
  // Becomes the suffix of the generated test's name, so GoogleTest needs it to be unique in the
  // table and free of spaces and dashes.
  const char* name;
  // Eight moves as a compact main line (Q16 is "pd", R4 "qp", Q10 "pj", R10 "qj").
  const char* moves;
  // The whole mask is compared, so a surplus category fails as surely as a missing one. A low
  // Chinese opening, for example, needs Parallel, Chinese and LowChinese together, while a
  // mini-Chinese one does not carry the Chinese bit.
  CategoryMask expected;
};

// Hand-made openings, each with the categories its first eight moves belong to. The near misses
// move one stone of a formation by a line or turn it the wrong way.
const std::vector<OpeningCase> kOpenings = {
    {"Parallel", "B[pd];W[dd];B[pp];W[dp];B[nc];W[fq];B[cn];W[jj]", mask_of({C::Parallel})},
    {"Diagonal", "B[pd];W[dd];B[dp];W[pp];B[fq];W[nq];B[cf];W[jj]", mask_of({C::Diagonal})},
    {"Sanrensei", "B[pd];W[dd];B[pp];W[dp];B[pj];W[fq];B[cn];W[jd]",
     mask_of({C::Parallel, C::Sanrensei})},
    {"SanrenseiPlayedByWhite", "B[dd];W[pd];B[dp];W[pp];B[fc];W[pj];B[cn];W[nq]",
     mask_of({C::Parallel, C::Sanrensei})},
    {"SanrenseiSideStoneOffTheStarPoint", "B[pd];W[dd];B[pp];W[dp];B[pi];W[fq];B[cn];W[jd]",
     mask_of({C::Parallel})},
    {"LowChinese", "B[pd];W[dd];B[qp];W[dp];B[qj];W[fq];B[cn];W[jd]",
     mask_of({C::Parallel, C::Chinese, C::LowChinese})},
    {"LowChineseKomokuTurned", "B[pd];W[dd];B[pq];W[dp];B[qk];W[fq];B[cn];W[jd]",
     mask_of({C::Parallel, C::Chinese, C::LowChinese})},
    {"HighChinese", "B[pd];W[dd];B[qp];W[dp];B[pj];W[fq];B[cn];W[jd]",
     mask_of({C::Parallel, C::Chinese, C::HighChinese})},
    {"ChineseSideStoneTooHighUp", "B[pd];W[dd];B[qp];W[dp];B[qh];W[fq];B[cn];W[jd]",
     mask_of({C::Parallel})},
    {"ChineseSideStoneOnTheFifthLine", "B[pd];W[dd];B[qp];W[dp];B[oj];W[fq];B[cn];W[jd]",
     mask_of({C::Parallel})},
    {"ChineseShapeWithTwoStarPoints", "B[pd];W[dd];B[pp];W[dp];B[qj];W[fq];B[cn];W[jd]",
     mask_of({C::Parallel})},
    {"MiniChinese", "B[pd];W[dd];B[qp];W[dp];B[ql];W[fq];B[cn];W[jd]",
     mask_of({C::Parallel, C::MiniChinese})},
    {"MiniChineseAfterAnApproach", "B[qd];W[dd];B[qp];W[dq];B[do];W[qn];B[ql];W[pm]",
     mask_of({C::Parallel, C::MiniChinese})},
    {"Kobayashi", "B[qd];W[dd];B[dp];W[pp];B[qn];W[qq];B[fq];W[jd]",
     mask_of({C::Diagonal, C::Kobayashi})},
    {"KobayashiKomokuTurnedAway", "B[pc];W[dd];B[dp];W[pp];B[qn];W[qq];B[fq];W[jd]",
     mask_of({C::Diagonal})},
    {"KobayashiApproachTooFar", "B[qd];W[dd];B[dp];W[pp];B[qj];W[qq];B[fq];W[jd]",
     mask_of({C::Diagonal})},
    {"EarlyApproachIsOther", "B[pd];W[dp];B[dd];W[qf];B[pp];W[nd];B[jp];W[jj]",
     mask_of({C::Other})},
    {"TengenIsOther", "B[jj];W[dd];B[pd];W[dp];B[pp];W[fc];B[jc];W[jq]", mask_of({C::Other})},
};

class OpeningClassifierTest : public ::testing::TestWithParam<OpeningCase> {};

TEST_P(OpeningClassifierTest, AllEightImagesBelongToTheSameCategories) {
  const OpeningCase& opening = GetParam();
  const Line line = parse_main_line(opening.moves);
  // A pass in the text would cut the line short, and a short line classifies as 0, so the length
  // is settled before the images are compared.
  ASSERT_EQ(line.size(), 8u);
  for (int s = 0; s < 8; ++s) {
    EXPECT_EQ(classify_opening(transform(line, s)), opening.expected) << "symmetry " << s;
  }
}

INSTANTIATE_TEST_SUITE_P(Openings, OpeningClassifierTest, ::testing::ValuesIn(kOpenings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OpeningClassifierTest, ShortGamesAreNotClassified) {
  // These are the first seven moves of the Sanrensei row. Black's three star points are already in
  // place, yet the mask stays 0 until an eighth move exists.
  EXPECT_EQ(classify_opening(parse_main_line("B[pd];W[dd];B[pp];W[dp];B[pj];W[fq];B[cn]")), 0u);
  EXPECT_EQ(classify_opening({}), 0u);
}

TEST(OpeningClassifierTest, OnlyTheFirstEightMovesCount) {
  // The side stone of a Chinese formation played as Black's fifth stone does not make one.
  const Line late = parse_main_line("B[pd];W[dd];B[qp];W[dp];B[cn];W[fq];B[fc];W[jd];B[qj]");
  // Here qj is the ninth move. As the fifth move in the LowChinese row it adds Chinese and
  // LowChinese.
  EXPECT_EQ(classify_opening(late), bit(C::Parallel));
}

TEST(OpeningClassifierTest, FormationsNameThePlayerWhoBuiltThem) {
  const Line white = parse_main_line("B[dd];W[pd];B[dp];W[pp];B[fc];W[pj];B[cn];W[nq]");
  // The table classifies this same line as Parallel and Sanrensei. Only the Sanrensei bit comes
  // back here, because the corner layout is not credited to either player.
  EXPECT_EQ(formations_of(white, 'W'), bit(C::Sanrensei));
  EXPECT_EQ(formations_of(white, 'B'), 0u);
}

TEST(OpeningKeyTest, ImagesAndMoveOrdersShareOneKey) {
  const Line line = parse_main_line("B[pd];W[dd];B[qp];W[dp];B[qj];W[fq];B[cn];W[jd]");
  const OpeningKey key = opening_key(line);
  for (int s = 0; s < 8; ++s) {
    EXPECT_EQ(opening_key(transform(line, s)).position, key.position) << "symmetry " << s;
  }
  // Each colour ends on the same four points as in the first line; only the order in which they
  // were played differs.
  const Line other_order = parse_main_line("B[qp];W[dp];B[pd];W[dd];B[qj];W[jd];B[cn];W[fq]");
  EXPECT_EQ(opening_key(other_order).position, key.position);
  // The key's line is an image of the game, in the order played.
  EXPECT_EQ(opening_key(key.line).position, key.position);
  EXPECT_EQ(key.line.size(), 8u);
  // The fifth move is qk instead of qj. One stone shifted by one line must already give another
  // key.
  EXPECT_NE(
      opening_key(parse_main_line("B[pd];W[dd];B[qp];W[dp];B[qk];W[fq];B[cn];W[jd]")).position,
      key.position);
}

TEST(FusekiMoveTest, InverseSymmetryUndoesEveryImage) {
  // The point lies on no axis or diagonal of the board, so its eight images are all different and
  // a wrong inverse cannot land on it by chance.
  const Move move{'B', 15, 2};
  for (int s = 0; s < 8; ++s) {
    EXPECT_EQ(transform(transform(move, s), inverse_symmetry(s)), move) << "symmetry " << s;
  }
}

TEST(FusekiMoveTest, MainLinesStopAtPasses) {
  // An empty point is a pass and ends the line, so W[pp] after it is not counted. In the next
  // check tt, which lies outside a 19x19 board, is a pass too.
  EXPECT_EQ(parse_main_line(";B[pd];W[dd];B[];W[pp]").size(), 2u);
  EXPECT_EQ(parse_main_line(";B[pd];W[tt]").size(), 1u);
  EXPECT_EQ(format_line(parse_main_line(";B[pd];W[dd]")), "B[pd];W[dd]");
  // Rows count from the bottom, so y = 3 gives 19 - 3 = 16. Columns skip the letter I, so x = 8 is
  // J.
  EXPECT_EQ(display_point(15, 3), "Q16");
  EXPECT_EQ(display_point(8, 18), "J1");
}

}  // namespace
}  // namespace vemu::fuseki

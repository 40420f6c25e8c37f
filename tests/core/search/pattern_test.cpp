#include <gtest/gtest.h>

#include <string>

#include "core/search/game_moves.h"
#include "core/search/pattern.h"

namespace vemu::search {
namespace {

std::vector<PackedMove> game(const std::vector<std::string>& points) {
  std::vector<PackedMove> out;
  for (std::size_t i = 0; i < points.size(); ++i) {
    out.push_back(pack_move(*parse_sgf_point(points[i], i % 2 == 0 ? 'B' : 'W')));
  }
  return out;
}

std::vector<RawHit> run(const Pattern& pattern, const std::vector<PackedMove>& moves,
                        bool swap = false) {
  const PatternMatcher matcher(pattern, swap);
  GamePositions positions = index_positions(moves);
  std::vector<RawHit> hits;
  if (matcher.may_match(positions.black_points, positions.white_points)) {
    matcher.match(1, kBlackWon, moves, positions.black_points, positions.white_points, hits);
  }
  return hits;
}

TEST(PatternText, ReadsPlacementSignsAndAnywhere) {
  const Pattern p = parse_pattern("# corner\nat pa\n? . . .\nx . O .\n\n. . . .\n");
  EXPECT_EQ(p.width, 4);
  EXPECT_EQ(p.height, 3);
  EXPECT_EQ(p.x, 15);
  EXPECT_EQ(p.y, 0);
  EXPECT_FALSE(p.anywhere);
  EXPECT_EQ(p.at(0, 1), 'X');
  EXPECT_EQ(p.at(2, 1), 'O');
  EXPECT_EQ(parse_pattern(format_pattern(p)).cells, p.cells);
  EXPECT_TRUE(parse_pattern("anywhere\nat 3 4\nXO\n").anywhere);
}

TEST(PatternText, RefusesMalformedGridsNamingTheFault) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"X.\nX..\n", "line 2: the row has 3 points, the rows above have 2"},
      {"X.\nXZ\n", "line 2: unknown sign 'Z'"},
      {"# nothing\n", "the pattern has no grid"},
      {"at sa\nXX\n", "does not fit"},
      {"at zz\nX\n", "line 1: the placement"},
  };
  for (const auto& [text, message] : cases) {
    try {
      parse_pattern(text);
      ADD_FAILURE() << text;
    } catch (const PatternError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

// A 3x3 upper-right corner: a black stone on the 3-3 point "qc" with the corner behind it
// empty; "qa", "qb" and "rc" may hold anything.
const char* kCorner = "at qa\n? . .\n? . .\nX ? .\n";

TEST(PatternMatch, AnyPointsMatchWhateverStandsThereAndEmptyPointsMustBeEmpty) {
  const Pattern corner = parse_pattern(kCorner);
  // 3-3 in the lower-left corner (an image of the pattern); White answers beside it on an
  // "any" point, then Black plays away.
  const auto hits = run(corner, game({"cq", "bq", "pd"}));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].hit.move_number, 1);
  // White's "bq", one line nearer the edge than the 3-3 stone, maps back to the point beside
  // "qc" on the edge side: "rc", or "qb" in the pattern's mirror image.
  ASSERT_TRUE(hits[0].hit.next_move);
  const SearchMove next = *hits[0].hit.next_move;
  EXPECT_EQ(next.color, 'W');
  EXPECT_TRUE(to_sgf_point(next) == "rc" || to_sgf_point(next) == "qb") << to_sgf_point(next);
  // A stone on an empty point of the pattern: no match while it stands there.
  EXPECT_TRUE(run(corner, game({"bb", "pd", "cc"})).empty());
  // A white stone on the 3-3 point matches only with colours swapped, and then reports the
  // game's winner in the pattern's colours.
  EXPECT_TRUE(run(corner, game({"pd", "cc"})).empty());
  const auto swapped = run(corner, game({"pd", "cc"}), true);
  ASSERT_EQ(swapped.size(), 1u);
  EXPECT_TRUE(swapped[0].hit.swapped);
  EXPECT_EQ(swapped[0].winner, kWhiteWon);
}

TEST(PatternMatch, ACaptureCanBringThePatternAboutAndHitsCountAppearances) {
  // A 1x2 pattern on the top edge: empty "aa" with a black stone beside it at "ba".
  const Pattern edge = parse_pattern("at aa\n. X\n");
  // It appears with Black's ba, goes when White plays aa and comes back when Black's ab
  // captures that stone: two hits.
  const auto hits = run(edge, game({"ba", "aa", "ab", "", "ss"}));
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].hit.move_number, 1);
  EXPECT_EQ(to_sgf_point(*hits[0].hit.next_move), "aa");
  EXPECT_EQ(hits[1].hit.move_number, 3);
  ASSERT_TRUE(hits[1].hit.next_move);
  EXPECT_TRUE(hits[1].hit.next_move->is_pass());
}

TEST(PatternMatch, AnywhereFindsTheShapeAtAnyOffsetAndMapsTheNextMoveBack) {
  // A black stone with a white one diagonally below-right, placed in the middle of the query.
  const Pattern shape = parse_pattern("anywhere\nat jj\nX .\n. O\n");
  // In the game the shape stands at de/ef; the next move "fe" is beside it, one to the right of
  // the black stone: in the query's orientation "lj"... or its mirror image "jl".
  const auto hits = run(shape, game({"de", "ef", "fe"}));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].hit.move_number, 2);
  ASSERT_TRUE(hits[0].hit.next_move);
  const std::string next = to_sgf_point(*hits[0].hit.next_move);
  EXPECT_TRUE(next == "lj" || next == "jl") << next;
  // Without "anywhere" the shape only matches at the images of its own placement.
  const Pattern fixed = parse_pattern("at jj\nX .\n. O\n");
  EXPECT_TRUE(run(fixed, game({"de", "ef"})).empty());
  EXPECT_EQ(run(fixed, game({"jj", "kk"})).size(), 1u);
}

}  // namespace
}  // namespace vemu::search

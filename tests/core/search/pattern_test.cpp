#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/search/game_moves.h"
#include "core/search/pattern.h"
#include "core/search/position_key.h"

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

// Whether the pattern stands on the board in any placement, tried point by point.
bool stands_on(const Pattern& pattern, bool swap, const PositionBoard& board) {
  for (int swapped = 0; swapped <= (swap ? 1 : 0); ++swapped) {
    for (int s = 0; s < kSymmetryCount; ++s) {
      for (int dx = -18; dx <= 18; ++dx) {
        for (int dy = -18; dy <= 18; ++dy) {
          if (!pattern.anywhere && (dx != 0 || dy != 0)) continue;
          bool fits = true;
          bool holds = true;
          for (int r = 0; r < pattern.height && fits && holds; ++r) {
            for (int c = 0; c < pattern.width && fits && holds; ++c) {
              const int m = map_point_index(s, (pattern.x + c) * kBoardSize + pattern.y + r);
              const int x = m / kBoardSize + dx;
              const int y = m % kBoardSize + dy;
              if (x < 0 || y < 0 || x >= kBoardSize || y >= kBoardSize) {
                fits = false;
                break;
              }
              const char sign = pattern.at(c, r);
              const std::uint8_t here = board.at(x, y);
              if (sign == '.') holds = here == PositionBoard::kEmpty;
              if (sign == 'X' || sign == 'O') {
                const bool black = (sign == 'X') != (swapped == 1);
                holds = here == (black ? PositionBoard::kBlack : PositionBoard::kWhite);
              }
            }
          }
          if (fits && holds) return true;
        }
      }
    }
  }
  return false;
}

// The moves after which the pattern appears, found by trying every placement on the replayed
// board.
std::vector<int> appearances(const Pattern& pattern, bool swap,
                             const std::vector<PackedMove>& moves) {
  PositionBoard board(false);
  std::vector<int> out;
  bool before = stands_on(pattern, swap, board);
  if (before) out.push_back(0);
  for (std::size_t i = 0; i < moves.size(); ++i) {
    board.play(unpack_move(moves[i]));
    const bool now = stands_on(pattern, swap, board);
    if (now && !before) out.push_back(static_cast<int>(i) + 1);
    before = now;
  }
  return out;
}

TEST(PatternMatch, HitsAgreeWithAPointByPointSearchAndTheMoveListPathWithTheReplay) {
  // Random games crowded into the upper-left corner capture often; games spread over the whole
  // board seldom do, and take the move-list path.
  const std::vector<std::pair<std::string, bool>> patterns = {
      {"at aa\n? . .\n. X .\n. O .\n", false},
      {"at aa\n? . .\n. X .\n. O .\n", true},
      {"at aa\n. X\nX ?\n", false},
      {"at bb\n. . .\n. . .\n", false},
      {"anywhere\nat cc\nX O\n. X\n", false},
      {"anywhere\nat cc\nX O\n. X\n", true},
  };
  std::mt19937 random(11);
  int fast = 0;
  int hits_seen = 0;
  for (int g = 0; g < 60; ++g) {
    const int span = g % 2 == 0 ? 5 : 19;
    std::vector<PackedMove> moves;
    PointSet played{};
    for (int i = 0; i < 60; ++i) {
      int x = 0;
      int y = 0;
      do {
        x = static_cast<int>(random() % span);
        y = static_cast<int>(random() % span);
      } while (span == kBoardSize && has_point(played, x * kBoardSize + y));
      add_point(played, x * kBoardSize + y);
      moves.push_back(pack_move(SearchMove{i % 2 == 0 ? 'B' : 'W', x, y}));
    }
    const GamePositions positions = index_positions(moves);
    for (const auto& [text, swap] : patterns) {
      const Pattern pattern = parse_pattern(text);
      const PatternMatcher matcher(pattern, swap);
      std::vector<RawHit> replayed;
      std::vector<RawHit> listed;
      if (matcher.may_match(positions.black_points, positions.white_points)) {
        matcher.match(1, kBlackWon, moves, positions.black_points, positions.white_points,
                      replayed);
        matcher.match(1, kBlackWon, moves, positions.black_points, positions.white_points, listed,
                      &positions.unstable_points);
      }
      std::vector<int> numbers;
      for (const RawHit& h : replayed) numbers.push_back(h.hit.move_number);
      EXPECT_EQ(numbers, appearances(pattern, swap, moves)) << text << " game " << g;
      ASSERT_EQ(listed.size(), replayed.size()) << text << " game " << g;
      for (std::size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i].hit.move_number, replayed[i].hit.move_number);
        EXPECT_EQ(listed[i].hit.next_move, replayed[i].hit.next_move);
        EXPECT_EQ(listed[i].hit.swapped, replayed[i].hit.swapped);
        EXPECT_EQ(listed[i].winner, replayed[i].winner);
      }
      hits_seen += static_cast<int>(replayed.size());
      if (!pattern.anywhere && positions.unstable_points == PointSet{}) ++fast;
    }
  }
  // Both kinds of game and hits of every kind were there.
  EXPECT_GT(hits_seen, 100);
  EXPECT_GT(fast, 0);
}

}  // namespace
}  // namespace vemu::search

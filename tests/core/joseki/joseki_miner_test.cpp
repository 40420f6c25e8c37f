#include "core/joseki/joseki_miner.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstddef>

#include <string>
#include <utility>
#include <vector>

#include "core/joseki/joseki_sgf_parser.h"
#include "core/joseki/zobrist_hasher.h"

namespace vemu {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHeapIsMeasurable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kHeapIsMeasurable = false;
#else
constexpr bool kHeapIsMeasurable = true;
#endif
#else
constexpr bool kHeapIsMeasurable = true;
#endif

// The bytes the C library's allocator has handed out and not taken back, in every arena.
std::size_t heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

using Points = std::vector<std::pair<int, int>>;

// An SGF record of the moves (1-based points, (0, 0) a pass), Black first.
std::string record(const Points& moves, const std::string& result = "B+R",
                   const std::string& extra = "") {
  std::string text = "(;GM[1]FF[4]SZ[19]RE[" + result + "]" + extra;
  for (std::size_t i = 0; i < moves.size(); ++i) {
    text += i % 2 == 0 ? ";B[" : ";W[";
    if (moves[i].first != 0) {
      text += static_cast<char>('a' + moves[i].first - 1);
      text += static_cast<char>('a' + moves[i].second - 1);
    }
    text += "]";
  }
  return text + ")";
}

// The moves under one of the eight symmetries of the board.
Points image(const Points& moves, int symmetry) {
  Points out;
  for (const auto& [x, y] : moves) out.push_back(ZobristHasher::map_point(symmetry, x, y));
  return out;
}

std::string canonical_hash(const Points& line) {
  std::vector<ZobristHasher::Move> moves;
  for (const auto& [x, y] : line) {
    moves.push_back({x, y, moves.size() % 2 == 0 ? ZobristHasher::BLACK : ZobristHasher::WHITE});
  }
  return compute_position_hash(moves);
}

// The main line of the tree (first child at every step) as points.
Points main_line(const MinedMove& root) {
  Points line;
  for (const MinedMove* node = &root; !node->children.empty(); node = &node->children.front()) {
    line.emplace_back(node->children.front().x, node->children.front().y);
  }
  return line;
}

// A 3-4 point opening in the upper-right corner with an approach and answers.
const Points kCornerLine{{17, 4}, {15, 3}, {15, 4}, {14, 3}, {13, 5}};

TEST(JosekiMiner, OneLineInFourCornersAndOrientationsIsOneLineOfFourGames) {
  JosekiMiner miner({.min_games = 1, .max_moves = 20});
  // Rotations and reflections that put the line in each corner, two of them mirrored.
  for (const int symmetry : {0, 2, 5, 7}) miner.add_sgf(record(image(kCornerLine, symmetry)));
  const MinedMove root = miner.build_tree();

  ASSERT_EQ(JosekiMiner::count_moves(root), 5);
  const Points line = main_line(root);
  EXPECT_EQ(line, kCornerLine);
  for (const MinedMove* node = &root.children.front();;) {
    EXPECT_EQ(node->games, 4);
    if (node->children.empty()) break;
    node = &node->children.front();
  }
  // The written line is an image of every game's line.
  EXPECT_EQ(canonical_hash(line), canonical_hash(image(kCornerLine, 5)));
}

TEST(JosekiMiner, TheFirstMoveOffTheDiagonalFixesTheReflection) {
  // 4-4, then the approach from either side and the answer beside it: both games become the
  // approach below the stone, and the answer follows the reflection.
  JosekiMiner miner({.min_games = 1, .max_moves = 20});
  miner.add_sgf(record({{16, 4}, {14, 3}, {16, 3}}));
  miner.add_sgf(record({{16, 4}, {17, 6}, {17, 4}}));
  const MinedMove root = miner.build_tree();
  EXPECT_EQ(JosekiMiner::count_moves(root), 3);
  EXPECT_EQ(main_line(root), (Points{{16, 4}, {17, 6}, {17, 4}}));
}

TEST(JosekiMiner, ALinePlayedInTwoCornersOfOneGameCountsOnce) {
  JosekiMiner miner({.min_games = 1, .max_moves = 20});
  // The line in the upper right and, two moves at a time, its image in the lower left.
  const Points& line = kCornerLine;
  const Points other = image(kCornerLine, 2);
  const Points both{line[0],  line[1],  other[0], other[1], line[2], line[3],
                    other[2], other[3], line[4],  {0, 0},   other[4]};
  miner.add_sgf(record(both));
  miner.add_sgf(record(kCornerLine));
  // The same record found twice in a collection is one game.
  miner.add_sgf(record(kCornerLine));
  const MinedMove root = miner.build_tree();
  ASSERT_EQ(root.children.size(), 1U);
  EXPECT_EQ(root.children.front().games, 2);
  EXPECT_EQ(miner.stats().sequences, 3);
  EXPECT_EQ(miner.stats().duplicates, 1);
}

TEST(JosekiMiner, CornerSequencesRecordTenukiOnlyWhenTheTurnInTheCornerChanges) {
  const Points far{{4, 16}, {16, 16}, {4, 4}, {3, 16}, {17, 16}};  // other corners
  struct Case {
    const char* name;
    Points moves;
    Points expected;  // the upper-right sequence
  };
  const std::vector<Case> cases{
      {"black answers elsewhere",
       {{16, 4}, {17, 6}, far[0], {14, 3}},
       {{16, 4}, {17, 6}, {0, 0}, {14, 3}}},
      {"two moves elsewhere leave the turn",
       {{16, 4}, far[0], far[1], {17, 6}},
       {{16, 4}, {17, 6}}},
      {"a pass is a move elsewhere", {{16, 4}, {0, 0}, {16, 3}}, {{16, 4}, {0, 0}, {17, 4}}},
      {"a middle-line move does not start a corner but continues one",
       {{10, 4}, {16, 4}, {10, 3}},
       {{16, 4}, {17, 10}}},
      {"a stone beyond the middle line is elsewhere",
       {{16, 4}, {9, 3}, {16, 10}},
       {{16, 4}, {0, 0}, {16, 10}}},
      {"the centre point belongs to no corner",
       {{16, 4}, {10, 10}, {17, 6}},
       {{16, 4}, {0, 0}, {17, 6}}},
      {"nor does a point off the sides", {{16, 4}, {12, 9}, {17, 6}}, {{16, 4}, {0, 0}, {17, 6}}},
      {"a side point does not start a corner",
       {{17, 9}, {16, 4}, {0, 0}, {17, 6}},
       {{16, 4}, {0, 0}, {17, 6}}},
      {"no trailing tenuki", {{16, 4}, far[0], far[1], far[2]}, {{16, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto sequences =
        JosekiMiner::corner_sequences(JosekiMiner::read_game(record(c.moves)), 20);
    ASSERT_FALSE(sequences.empty());
    // The upper-right corner starts first in every case.
    EXPECT_EQ(sequences.front(), c.expected);
  }
}

TEST(JosekiMiner, ASequenceStartedByWhiteMakesWhiteTheTreesBlack) {
  // Black takes another corner, White takes the upper right, Black approaches there.
  const auto sequences = JosekiMiner::corner_sequences(
      JosekiMiner::read_game(record({{4, 16}, {16, 4}, {17, 6}})), 20);
  ASSERT_EQ(sequences.size(), 2U);
  EXPECT_EQ(sequences[1], (Points{{16, 4}, {17, 6}}));
}

TEST(JosekiMiner, GamesOfAnotherSizeWithSetupStonesOrWithoutMovesAreLeftOut) {
  JosekiMiner miner({.min_games = 1, .max_moves = 20});
  miner.add_sgf("(;GM[1]SZ[13];B[jd];W[jj])");
  miner.add_sgf(record(kCornerLine, "W+R", "HA[2]AB[dp][pd]"));
  miner.add_sgf("(;GM[1]SZ[19]RE[B+R])");
  miner.add_sgf("not a record");
  EXPECT_TRUE(miner.build_tree().children.empty());
  const JosekiMinerStats stats = miner.stats();
  EXPECT_EQ(stats.games_read, 4);
  EXPECT_EQ(stats.games_used, 0);
  EXPECT_EQ(stats.other_size, 1);
  EXPECT_EQ(stats.with_setup, 1);
  EXPECT_EQ(stats.without_moves, 2);
}

TEST(JosekiMiner, ThresholdsPruneRareMovesAndCutLongSequences) {
  JosekiMiner miner({.min_games = 2, .max_moves = 3});
  for (const char* result : {"B+R", "W+R", "Void"}) miner.add_sgf(record(kCornerLine, result));
  miner.add_sgf(record({{17, 4}, {15, 3}, {16, 6}}));  // a rare answer
  const MinedMove root = miner.build_tree();
  EXPECT_EQ(JosekiMiner::count_moves(root), 3);
  EXPECT_EQ(main_line(root), (Points{{17, 4}, {15, 3}, {15, 4}}));
  EXPECT_EQ(root.children.front().games, 4);
  EXPECT_EQ(root.children.front().children.front().children.front().games, 3);
}

TEST(JosekiMiner, ContinuationsComeMostPlayedFirstWithTheMoversResults) {
  JosekiMiner miner({.min_games = 1, .max_moves = 2});
  miner.add_sgf(record({{16, 4}, {17, 6}}, "W+2.5"));
  miner.add_sgf(record({{16, 4}, {17, 6}}, "B+R"));
  miner.add_sgf(record({{16, 4}, {17, 6}}, "Void"));
  miner.add_sgf(record({{16, 4}, {17, 3}}, "W+R"));
  const MinedMove root = miner.build_tree();
  const MinedMove& star = root.children.front();
  ASSERT_EQ(star.children.size(), 2U);
  EXPECT_EQ(JosekiMiner::statistics_comment(star, 0), "Played in 4 games; Black won 33%");
  EXPECT_EQ(JosekiMiner::statistics_comment(star.children[0], 1),
            "Played in 3 games; White won 50%");
  EXPECT_EQ(JosekiMiner::statistics_comment(star.children[1], 1),
            "Played in 1 game; White won 100%");
  MinedMove undecided;
  undecided.games = 2;
  EXPECT_EQ(JosekiMiner::statistics_comment(undecided, 0), "Played in 2 games");
}

TEST(JosekiMiner, StatisticsCommentsAreToldFromAPersonsText) {
  for (const char* text : {"Played in 312 games; Black won 54%", "Played in 1 game",
                           "Played in 20 games; White won 100%"}) {
    EXPECT_TRUE(JosekiMiner::is_statistics_comment(text)) << text;
  }
  for (const char* text : {"", "Played in games", "Played in 3 games; Black won 54",
                           "Played in 312 games; Black won 54%. A slow move.",
                           "The usual answer. Played in 3 games"}) {
    EXPECT_FALSE(JosekiMiner::is_statistics_comment(text)) << text;
  }
}

TEST(JosekiMiner, TheWrittenTreeReadsBackWithItsVariationsAndComments) {
  JosekiMiner miner({.min_games = 1, .max_moves = 20});
  miner.add_sgf(record({{16, 4}, {17, 6}, {0, 0}, {17, 3}}));
  miner.add_sgf(record({{16, 4}, {17, 6}, {15, 6}}));
  miner.add_sgf(record({{16, 4}, {17, 3}}));
  miner.add_sgf(record({{17, 4}}));
  const std::string sgf = JosekiMiner::write_sgf(miner.build_tree(), "Mined");

  JosekiSGFParser parser;
  const JosekiNode& root = parser.parse(sgf);
  EXPECT_EQ(root.comment, "Mined");
  EXPECT_EQ(root.get_next_moves(), (std::vector<JosekiMove>{{"B", 16, 4}, {"B", 17, 4}}));
  EXPECT_EQ(parser.get_continuations({{"B", 16, 4}}),
            (std::vector<JosekiMove>{{"W", 17, 6}, {"W", 17, 3}}));
  EXPECT_EQ(parser.get_continuations({{"B", 16, 4}, {"W", 17, 6}}),
            (std::vector<JosekiMove>{{"B", -1, -1}, {"B", 15, 6}}));
  EXPECT_EQ(parser.get_continuations({{"B", 16, 4}, {"W", 17, 6}, {"B", -1, -1}}),
            (std::vector<JosekiMove>{{"W", 17, 3}}));
  EXPECT_EQ(root.children.front()->comment, "Played in 3 games; Black won 100%");
}

TEST(JosekiMiner, MiningOnSeveralThreadsCountsLikeOneByOne) {
  std::vector<std::string> texts;
  for (int i = 0; i < 500; ++i) {
    Points line = image(kCornerLine, i % 8);
    line.resize(2 + static_cast<std::size_t>(i % 4));
    // A last move that makes every record another game.
    line.emplace_back(0, 0);
    line.emplace_back(1 + i % 19, 1 + i / 19 % 19);
    texts.push_back(record(line, i % 3 == 0 ? "W+R" : "B+R"));
  }
  JosekiMiner sequential({.min_games = 5, .max_moves = 20});
  for (const std::string& text : texts) sequential.add_sgf(text);
  JosekiMiner threaded({.min_games = 5, .max_moves = 20});
  std::size_t next = 0;
  std::int64_t reported = 0;
  threaded.mine(
      [&](std::string& text) {
        if (next == texts.size()) return false;
        text = texts[next++];
        return true;
      },
      2, [&](std::int64_t records) { reported = records; });
  EXPECT_EQ(reported, 500);
  EXPECT_EQ(threaded.stats().games_used, 500);
  EXPECT_EQ(JosekiMiner::write_sgf(threaded.build_tree(), ""),
            JosekiMiner::write_sgf(sequential.build_tree(), ""));
}

// Large records among small ones: the counts are those of counting one by one, and what the
// miner holds at once does not grow with the number of large records (before, a batch of 64
// texts was handed over whatever their size).
TEST(JosekiMiner, LargeRecordsAreCountedWithoutHoldingManyOfThemAtOnce) {
  constexpr std::size_t kLarge = 1024 * 1024;
  constexpr int kRecords = 60;
  const auto text_of = [&](int i) {
    Points line = image(kCornerLine, i % 8);
    line.resize(2 + static_cast<std::size_t>(i % 4));
    line.emplace_back(0, 0);
    line.emplace_back(1 + i % 19, 1 + i / 19 % 19);
    // Every fifth record carries a long comment.
    const std::string comment = i % 5 == 0 ? "C[" + std::string(kLarge, 'x') + "]" : "";
    return record(line, i % 3 == 0 ? "W+R" : "B+R", comment);
  };
  JosekiMiner sequential({.min_games = 3, .max_moves = 20});
  for (int i = 0; i < kRecords; ++i) sequential.add_sgf(text_of(i));

  JosekiMiner threaded({.min_games = 3, .max_moves = 20});
  const std::size_t before = heap_in_use();
  std::size_t peak = 0;
  int next = 0;
  threaded.mine(
      [&](std::string& text) {
        peak = std::max(peak, heap_in_use());
        if (next == kRecords) return false;
        text = text_of(next++);
        return true;
      },
      2);
  EXPECT_EQ(threaded.stats().games_used, kRecords);
  EXPECT_EQ(JosekiMiner::write_sgf(threaded.build_tree(), ""),
            JosekiMiner::write_sgf(sequential.build_tree(), ""));
  if (kHeapIsMeasurable) {
    // A large text being handed over and one being counted, with room to spare; the twelve
    // large texts together hold 12 MiB.
    EXPECT_LT(peak - std::min(peak, before), 4 * kLarge)
        << "held " << (peak - before) / (1024 * 1024) << " MiB at once";
  }
}

}  // namespace
}  // namespace vemu

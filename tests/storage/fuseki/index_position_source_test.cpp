#include "storage/fuseki/index_position_source.h"

#include <gtest/gtest.h>

#include "../games/games_test_support.h"
#include "core/fuseki/practice.h"
#include "core/util/random.h"
#include "storage/games/games_database.h"
#include "storage/search/position_index.h"

namespace vemu {
namespace {

using fuseki::parse_main_line;

std::string describe(const std::vector<fuseki::Continuation>& continuations) {
  std::string text;
  for (const fuseki::Continuation& c : continuations) {
    text += std::string(1, c.letter) + ":" + fuseki::sgf_point(c.move.x, c.move.y) + " " +
            std::to_string(c.count) + " (" + std::to_string(c.black_wins) + "/" +
            std::to_string(c.white_wins) + ") ";
  }
  return text;
}

// The small collection of the practice tests, stored and indexed: G4 reaches G1's position after
// three moves in another order and orientation, G5 is G1 mirrored, G6 opens on a 3-4 point.
class IndexPositionSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* const games[][2] = {
        {"B+R", ";B[pd];W[dd];B[pp];W[dp]"}, {"W+R", ";B[pd];W[dd];B[pp];W[dq]"},
        {"B+R", ";B[pd];W[dd];B[qp];W[dp]"}, {"W+R", ";B[pd];W[dp];B[pp];W[dd]"},
        {"B+R", ";B[dd];W[pd];B[dp];W[pp]"}, {"B+R", ";B[qd];W[dd];B[dp];W[pp]"},
    };
    GamesDatabase db(dir / "games.db");
    for (const auto& g : games) {
      db.add_game(std::string("(;GM[1]SZ[19]RE[") + g[0] + "]" + g[1] + ")");
    }
  }

  testing::TempDir dir;
};

TEST_F(IndexPositionSourceTest, CountsMatchTheHandWorkedCollection) {
  std::unique_ptr<IndexPositionSource> source =
      IndexPositionSource::open(dir / "games.db", nullptr, nullptr);
  ASSERT_NE(source, nullptr);
  const fuseki::PositionSummary after_one = source->summarize(parse_main_line("B[pd]"), 10);
  EXPECT_EQ(after_one.games, 5u);
  EXPECT_EQ(describe(after_one.continuations), "A:dd 4 (3/1) B:dp 1 (0/1) ");
  const fuseki::PositionSummary after_three =
      source->summarize(parse_main_line("B[pd];W[dd];B[pp]"), 2);
  EXPECT_EQ(after_three.games, 4u);
  EXPECT_EQ(describe(after_three.continuations), "A:dp 3 (2/1) B:dq 1 (0/1) ");
  EXPECT_EQ(after_three.hits.size(), 2u);

  // Practice over the index: the judgement and the game count the tests worked out by hand.
  seed(5);
  fuseki::PracticeSession practice(*source, 'B', parse_main_line("B[pd];W[dd]"), 2);
  practice.begin();
  const std::optional<fuseki::Judgement> judgement = practice.play({'B', 16, 15});
  ASSERT_TRUE(judgement.has_value());
  EXPECT_EQ(judgement->text, "played in 1 of 4 games");
  EXPECT_TRUE(practice.finished());
}

}  // namespace
}  // namespace vemu

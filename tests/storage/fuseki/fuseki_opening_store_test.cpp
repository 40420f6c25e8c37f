/*
 * Fills a games database with six short games and checks the opening summaries the store derives
 * from them: results, players, years and shared openings for each category. The store works on the
 * database's own connection. refresh() classifies the games and saves the summaries there,
 * is_current() tells whether they still match the games, and a later store on the same connection
 * can load them without a new refresh.
 */
#include "storage/fuseki/fuseki_opening_store.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "../games/games_test_support.h"
#include "storage/games/games_database.h"

namespace vemu {
namespace {

using fuseki::Category;

// Wraps header properties and moves into a single 19x19 game record.
std::string game(const std::string& header, const std::string& moves) {
  return "(;GM[1]FF[4]SZ[19]" + header + moves + ")";
}

// Low Chinese for Black, and the same opening mirrored left to right.
const std::string kLowChinese = ";B[pd];W[dd];B[qp];W[dp];B[qj];W[fq];B[cn];W[jd];B[nc]";
// Mirroring changes only the column letter, counted from a = 0, to 18 minus itself: pd (15)
// becomes dd (3), qp (16) becomes cp (2), and jd (9) stays where it is.
const std::string kLowChineseMirrored = ";B[dd];W[pd];B[cp];W[pp];B[cj];W[nq];B[qn];W[jd];B[fc]";
// White holds pd, pj and pp, three points on one column.
const std::string kWhiteSanrensei = ";B[dd];W[pd];B[dp];W[pp];B[fc];W[pj];B[cn];W[nq]";
const std::string kEarlyApproach = ";B[pd];W[dp];B[dd];W[qf];B[pp];W[nd];B[jp];W[jj]";

// The folder is declared before the database, so the database is closed before the folder goes
// away.
class FusekiOpeningStoreTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  GamesDatabase games{dir / "games.db"};

  void SetUp() override {
    // The first two games are one opening in two orientations. Alice is Black in both, with one
    // win for each colour, so merged and separate counts can be told apart.
    games.add_game(game("PB[Alice]PW[Bob]RE[B+R]DT[2019-05-01]", kLowChinese));
    games.add_game(game("PB[Alice]PW[Carol]RE[W+2.5]DT[2021-01-02]", kLowChineseMirrored));
    games.add_game(game("PB[Dave]PW[Erin]RE[B+0.5]DT[2020]", kWhiteSanrensei));
    games.add_game(game("PB[Bob]PW[Dave]RE[W+R]DT[2020-07-07]", kEarlyApproach));
    games.add_game(
        game("PB[Ann]PW[Ben]HA[2]RE[B+R]", ";W[pd];B[dd];W[pp];B[dp];W[qj];B[fq];W[cn];B[jd]"));
    games.add_game(game("PB[Ann]PW[Ben]", ";B[pd];W[dd];B[qp]"));
  }

  // The summaries are indexed by the numeric value of the category.
  const FusekiCategorySummary& of(const FusekiSummaries& s, Category c) {
    return s[static_cast<std::size_t>(c)];
  }
};

TEST_F(FusekiOpeningStoreTest, RefreshSumsUpEachCategory) {
  FusekiOpeningStore store(games.connection());
  EXPECT_FALSE(store.is_current());
  std::size_t reported = 0;
  ASSERT_TRUE(store.refresh([&](std::size_t done, std::size_t) { reported = done; }));
  // Progress covers all six games, including the two that end up in no category.
  EXPECT_EQ(reported, 6u);
  EXPECT_TRUE(store.is_current());
  const std::optional<FusekiSummaries> summaries = store.load_summaries();
  ASSERT_TRUE(summaries.has_value());

  const FusekiCategorySummary& low = of(*summaries, Category::LowChinese);
  EXPECT_EQ(low.games, 2);
  EXPECT_EQ(low.black_wins, 1);
  EXPECT_EQ(low.white_wins, 1);
  // This opening is Black's choice, so Alice is listed with two games and her opponents are not.
  ASSERT_EQ(low.players.size(), 1u);
  EXPECT_EQ(low.players[0], (std::pair<std::string, int>("Alice", 2)));
  EXPECT_EQ(low.years, (std::vector<std::pair<int, int>>{{2019, 1}, {2021, 1}}));
  // Both games are one opening: its image and line are shared.
  ASSERT_EQ(low.openings.size(), 1u);
  EXPECT_EQ(low.openings[0].games, 2);
  // Classification gives a set of bits, as a line may belong to several categories; the mask tests
  // for this one alone.
  EXPECT_EQ(fuseki::classify_opening(low.openings[0].line) & fuseki::bit(Category::LowChinese),
            fuseki::bit(Category::LowChinese));

  // The two low Chinese games count here as well. Categories overlap, so their totals may add up
  // to more than the number of games.
  EXPECT_EQ(of(*summaries, Category::Chinese).games, 2);
  EXPECT_EQ(of(*summaries, Category::Parallel).games, 3);
  // White built the sanrensei, so White's player chose it.
  const FusekiCategorySummary& sanrensei = of(*summaries, Category::Sanrensei);
  EXPECT_EQ(sanrensei.games, 1);
  ASSERT_EQ(sanrensei.players.size(), 1u);
  EXPECT_EQ(sanrensei.players[0].first, "Erin");
  // The handicap game and the short game belong nowhere, not even to Other.
  EXPECT_EQ(of(*summaries, Category::Other).games, 1);
  EXPECT_EQ(of(*summaries, Category::Kobayashi).games, 0);
}

TEST_F(FusekiOpeningStoreTest, FollowsNewAndDeletedGamesAndKeepsItsSummaries) {
  {
    FusekiOpeningStore store(games.connection());
    ASSERT_TRUE(store.refresh());
  }
  // The third black corner-side move is at pj instead of qj, which makes this a high Chinese and
  // raises the general Chinese count from 2 to 3.
  const std::int64_t added = games.add_game(
      game("PB[Fay]PW[Gus]RE[B+R]DT[2022]", ";B[pd];W[dd];B[qp];W[dp];B[pj];W[fq];B[cn];W[jd]"));
  FusekiOpeningStore store(games.connection());
  EXPECT_FALSE(store.is_current());
  ASSERT_TRUE(store.refresh());
  EXPECT_EQ(store.load_summaries()->at(static_cast<std::size_t>(Category::HighChinese)).games, 1);
  EXPECT_EQ(store.load_summaries()->at(static_cast<std::size_t>(Category::Chinese)).games, 3);

  games.delete_game(added);
  FusekiOpeningStore after_delete(games.connection());
  EXPECT_FALSE(after_delete.is_current());
  ASSERT_TRUE(after_delete.refresh());
  // Facts are kept for all six original games, also for those that belong to no category.
  EXPECT_EQ(after_delete.load_facts().size(), 6u);
  // A store opened later reads the stored summaries without classifying again.
  FusekiOpeningStore reopened(games.connection());
  EXPECT_TRUE(reopened.is_current());
  EXPECT_EQ(reopened.load_summaries()->at(static_cast<std::size_t>(Category::Chinese)).games, 2);
}

TEST_F(FusekiOpeningStoreTest, ACancelledRefreshIsNotCurrent) {
  FusekiOpeningStore store(games.connection());
  // The flag is set before the work starts, so refresh() reports failure and the store stays out
  // of date. The later call without a flag shows that a cancelled run can simply be repeated.
  const std::atomic<bool> cancel{true};
  EXPECT_FALSE(store.refresh(nullptr, &cancel));
  EXPECT_FALSE(store.is_current());
  EXPECT_TRUE(store.refresh());
}

TEST(FusekiOpeningStoreHelpersTest, WinnersAndYears) {
  EXPECT_EQ(FusekiOpeningStore::winner_of("B+R"), 'B');
  EXPECT_EQ(FusekiOpeningStore::winner_of("W+3.5"), 'W');
  // A result that names no winning colour gives the number 0, not the character '0'.
  EXPECT_EQ(FusekiOpeningStore::winner_of("0"), 0);
  EXPECT_EQ(FusekiOpeningStore::winner_of("Void"), 0);
  EXPECT_EQ(FusekiOpeningStore::year_of("2019-05-01"), 2019);
  EXPECT_EQ(FusekiOpeningStore::year_of("1846-09-11,12"), 1846);
  // Four digits count as a year only when no further digit follows: "1846-09-11,12" gives 1846,
  // "12345" gives 0.
  EXPECT_EQ(FusekiOpeningStore::year_of("12345"), 0);
  EXPECT_EQ(FusekiOpeningStore::year_of(""), 0);
}

TEST(FusekiSummarizeGamesTest, CountsThePlayersOfTheChosenColour) {
  FusekiGameFacts a{1, 0, 'B', 2020, "Ann", "Ben", 0, "", ""};
  FusekiGameFacts b{2, 0, 'W', 2021, "Cid", "Ben", 0, "", ""};
  // The colour selects whose names are counted, here Ben as White in both games. Wins are still
  // counted for both sides.
  const FusekiCategorySummary s = summarize_games({&a, &b}, 'W');
  EXPECT_EQ(s.games, 2);
  EXPECT_EQ(s.black_wins, 1);
  EXPECT_EQ(s.white_wins, 1);
  EXPECT_EQ(s.players, (std::vector<std::pair<std::string, int>>{{"Ben", 2}}));
}

}  // namespace
}  // namespace vemu

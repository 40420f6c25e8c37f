/*
 * Tests opening practice against a collection of professional games, from counting continuations
 * up to a whole session. A source folds symmetric positions together and lists how often each next
 * move was played. Those counts are what judge_move grades a move by and what weighted_reply draws
 * an answer from. A PracticeSession is started with begin(), after which play() judges the
 * student's move and either adds a reply to the line or finishes the practice. The session tests
 * share the same six small games, so their expected texts can be checked by hand.
 */
#include "core/fuseki/practice.h"

#include <gtest/gtest.h>

#include "core/fuseki/memory_position_source.h"
#include "core/util/random.h"

namespace vemu::fuseki {
namespace {

// Six games whose counts are worked out by hand in the tests. G4 reaches G1's position after
// three moves in another order and orientation; G5 is G1 mirrored; G6 opens on a 3-4 point.
MemoryPositionSource small_collection() {
  // Each entry holds the game's number, its winner and its moves. The winners feed the black and
  // white win counts expected below.
  return MemoryPositionSource({
      {1, 'B', parse_main_line("B[pd];W[dd];B[pp];W[dp]")},
      {2, 'W', parse_main_line("B[pd];W[dd];B[pp];W[dq]")},
      {3, 'B', parse_main_line("B[pd];W[dd];B[qp];W[dp]")},
      {4, 'W', parse_main_line("B[pd];W[dp];B[pp];W[dd]")},
      {5, 'B', parse_main_line("B[dd];W[pd];B[dp];W[pp]")},
      {6, 'B', parse_main_line("B[qd];W[dd];B[dp];W[pp]")},
  });
}

// Writes each continuation as letter, point, count and (Black's wins/White's wins), for example
// "A:pd 5 (3/2) ". The space after each entry is kept, so expected strings end with one too.
std::string describe(const std::vector<Continuation>& continuations) {
  std::string text;
  for (const Continuation& c : continuations) {
    text += std::string(1, c.letter) + ":" + sgf_point(c.move.x, c.move.y) + " " +
            std::to_string(c.count) + " (" + std::to_string(c.black_wins) + "/" +
            std::to_string(c.white_wins) + ") ";
  }
  return text;
}

TEST(MemoryPositionSourceTest, CountsFoldTheImagesOfSymmetricPositions) {
  MemoryPositionSource source = small_collection();
  // From the empty board the four 4-4 points are one move, shown at the upper right.
  PositionSummary empty = source.summarize({}, 10);
  EXPECT_EQ(empty.games, 6u);
  // G1 to G5 open on a 4-4 point and were won by B, W, B, W and B, hence 5 (3/2). G6 opened on qd,
  // which is shown as its mirror image pc.
  EXPECT_EQ(describe(empty.continuations), "A:pd 5 (3/2) B:pc 1 (1/0) ");
  // After Black's 4-4 the other two 4-4 points on its diagonal are one answer.
  PositionSummary after_one = source.summarize(parse_main_line("B[pd]"), 10);
  // G6 drops out because it began on a 3-4 point.
  EXPECT_EQ(after_one.games, 5u);
  // G1, G2, G3 and, mirrored, G5 answer in an adjacent corner, with three Black wins and one White
  // win. G4 answers in the opposite corner, which no symmetry turns into an adjacent one.
  EXPECT_EQ(describe(after_one.continuations), "A:dd 4 (3/1) B:dp 1 (0/1) ");
  // Three moves: G4 joins by transposition, G5 in its mirror image.
  PositionSummary after_three = source.summarize(parse_main_line("B[pd];W[dd];B[pp]"), 2);
  EXPECT_EQ(after_three.games, 4u);
  // G1, G4 and G5 all continue at dp once turned the same way, and G2 plays dq.
  EXPECT_EQ(describe(after_three.continuations), "A:dp 3 (2/1) B:dq 1 (0/1) ");
  // The second argument limits the games listed, not the games counted: four games match but two
  // are returned.
  EXPECT_EQ(after_three.hits.size(), 2u);
  EXPECT_EQ(source.summarize(parse_main_line("B[jj]"), 10).games, 0u);
}

TEST(JudgeMoveTest, SaysHowOftenTheProfessionalsPlayedTheMove) {
  // The counts add up to 1240 + 700 + 300 + 40 + 1 = 2281, the total that the expected texts
  // quote.
  const std::vector<Continuation> continuations = {
      {'A', {'B', 15, 3}, 1240, 600, 640}, {'B', {'B', 16, 3}, 700, 0, 0},
      {'C', {'B', 15, 2}, 300, 0, 0},      {'D', {'B', 9, 9}, 40, 0, 0},
      {'E', {'B', 2, 2}, 1, 0, 0},
  };
  // Rank is the place in the list counted from 1, and 0 means the move is not in it. Quality does
  // not follow from rank alone: the second move earns 4 here for 700 of 2,281 games, but a second
  // move with 1 of 4 games earns 3 in a session below.
  struct Case {
    Move move;
    int quality;
    int rank;
    const char* text;
  };
  const Case cases[] = {
      {{'B', 15, 3}, 5, 1, "played in 1,240 of 2,281 games — the most popular"},
      {{'B', 16, 3}, 4, 2, "played in 700 of 2,281 games"},
      {{'B', 15, 2}, 3, 3, "played in 300 of 2,281 games"},
      {{'B', 9, 9}, 1, 4, "played in 40 of 2,281 games"},
      {{'B', 2, 2}, 1, 5, "played in 1 of 2,281 games"},
      {{'B', 10, 10}, 0, 0, "played by no professional in this collection"},
  };
  for (const Case& c : cases) {
    const Judgement j = judge_move(c.move, continuations);
    EXPECT_EQ(j.quality, c.quality) << c.text;
    EXPECT_EQ(j.rank, c.rank) << c.text;
    EXPECT_EQ(j.text, c.text);
  }
  EXPECT_EQ(with_thousands(1234567), "1,234,567");
  EXPECT_EQ(with_thousands(999), "999");
}

TEST(WeightedReplyTest, ChoosesInProportionToTheCounts) {
  // A fixed seed makes the 5000 draws the same on every run.
  seed(7);
  const std::vector<Continuation> continuations = {{'A', {'W', 3, 3}, 4, 0, 0},
                                                   {'B', {'W', 3, 15}, 1, 0, 0}};
  int first = 0;
  for (int i = 0; i < 5000; ++i) {
    const std::optional<Move> reply = weighted_reply(continuations);
    ASSERT_TRUE(reply.has_value());
    // Both candidates have x = 3, so y alone tells them apart.
    first += reply->y == 3 ? 1 : 0;
  }
  // The first move has 4 of the 5 games, so its expected share is 0.8. Over 5000 draws the
  // standard deviation is about 0.006, which leaves the tolerance of 0.03 roughly five deviations
  // wide.
  EXPECT_NEAR(first / 5000.0, 0.8, 0.03);
  EXPECT_FALSE(weighted_reply({}).has_value());
}

TEST(PracticeSessionTest, TheMostPopularMoveKeepsThePracticeGoing) {
  seed(1);
  MemoryPositionSource source = small_collection();
  // The last argument sets how many games must remain. With 2, the four games left here let the
  // practice go on, while the single game left in the next test ends it.
  PracticeSession practice(source, 'B', parse_main_line("B[pd];W[dd]"), 2);
  practice.begin();
  ASSERT_FALSE(practice.finished());
  EXPECT_EQ(practice.games_remaining(), 4u);
  // pp is one of the 4-4 points the games played (G1, G2, G4 and G5 in its mirror image).
  const std::optional<Judgement> judgement = practice.play({'B', 15, 15});
  ASSERT_TRUE(judgement.has_value());
  // The judgement counts the games at the position before the move. G1, G2 and G5 played pp there
  // and G3 played qp, which makes 3 of 4.
  EXPECT_EQ(judgement->text, "played in 3 of 4 games — the most popular");
  EXPECT_EQ(judgement->quality, 5);
  // The program answered White's fourth move with one of the professionals' replies.
  ASSERT_EQ(practice.line().size(), 4u);
  const Move reply = practice.line()[3];
  EXPECT_EQ(reply.color, 'W');
  // The reply is drawn at random in proportion to the counts, so either move the games contain is
  // accepted.
  EXPECT_TRUE(sgf_point(reply.x, reply.y) == "dp" || sgf_point(reply.x, reply.y) == "dq");
  // What is stored is the position the student faced, without the move that was judged.
  EXPECT_EQ(practice.judged_positions().front(), parse_main_line("B[pd];W[dd]"));
}

TEST(PracticeSessionTest, EndsWithASummaryWhenTooFewGamesRemain) {
  MemoryPositionSource source = small_collection();
  PracticeSession practice(source, 'B', parse_main_line("B[pd];W[dd]"), 2);
  practice.begin();
  const std::optional<Judgement> judgement = practice.play({'B', 16, 15});  // qp: only G3
  ASSERT_TRUE(judgement.has_value());
  EXPECT_EQ(judgement->text, "played in 1 of 4 games");
  EXPECT_EQ(judgement->quality, 3);
  EXPECT_TRUE(practice.finished());
  EXPECT_EQ(practice.summary_text(),
            "Practice finished: 1 move judged, 0 the most popular, 0 played by no professional; "
            "the line left the collection after 3 moves (1 game remains).");
  // A finished session gives no judgement for further moves.
  EXPECT_FALSE(practice.play({'B', 3, 15}).has_value());
}

TEST(PracticeSessionTest, AMoveNoProfessionalPlayedEndsIt) {
  MemoryPositionSource source = small_collection();
  PracticeSession practice(source, 'B', {}, 2);
  practice.begin();
  const std::optional<Judgement> judgement = practice.play({'B', 9, 9});
  ASSERT_TRUE(judgement.has_value());
  EXPECT_EQ(judgement->text, "played by no professional in this collection");
  EXPECT_EQ(judgement->quality, 0);
  EXPECT_TRUE(practice.finished());
}

TEST(PracticeSessionTest, AnImageOfAPopularMoveCountsAsThatMove) {
  MemoryPositionSource source = small_collection();
  PracticeSession practice(source, 'B', {}, 2);
  practice.begin();
  // dd is the 4-4 point of another corner: the same opening move as pd.
  const std::optional<Judgement> judgement = practice.play({'B', 3, 3});
  ASSERT_TRUE(judgement.has_value());
  // The count is that of the folded 4-4 opening, so all five games that began on such a point are
  // included.
  EXPECT_EQ(judgement->text, "played in 5 of 6 games — the most popular");
}

TEST(PracticeSessionTest, TheProgramOpensWhenTheStudentPlaysWhite) {
  seed(3);
  MemoryPositionSource source = small_collection();
  PracticeSession practice(source, 'W', {}, 2);
  practice.begin();
  ASSERT_EQ(practice.line().size(), 1u);
  EXPECT_EQ(practice.line()[0].color, 'B');
  EXPECT_FALSE(practice.play({'B', 3, 3}).has_value()) << "not the student's colour";
  // The program's opening is drawn from the collection, so the occupied point is read from the
  // line instead of being written out.
  EXPECT_FALSE(practice.play({'W', practice.line()[0].x, practice.line()[0].y}).has_value())
      << "an occupied point";
}

}  // namespace
}  // namespace vemu::fuseki

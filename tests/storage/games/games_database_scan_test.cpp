/*
 * Pins down how GamesDatabase reads SGF text without opening a database. The functions form a
 * chain: the digest is taken over the line that extract_main_line returns, so a change in the scan
 * also changes which games count as duplicates. Many expected values fix plain text-scanning
 * behaviour, such as a parenthesis inside a comment ending the line, rather than what a full SGF
 * parser would give. The last test runs the same chain over real files and is skipped when they
 * are absent.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <variant>

#include "games_test_support.h"
#include "storage/games/games_database.h"

namespace vemu {
namespace {

struct MainLineCase {
  const char* name;
  const char* sgf;
  const char* main_line;
};

TEST(GamesDatabaseScan, MainLineFollowsTheFirstTreeUpToItsFirstBranching) {
  // Parentheses count even inside values. In the "skips a group" row the "(" in the first comment
  // opens a group that the ")" in the second closes, so W[dd] is dropped and B[pq] is back on the
  // main line. A value ends at the first "]", escaped or not, which is why the last row keeps the
  // backslash and loses "d]".
  const MainLineCase cases[] = {
      {"plain", "(;GM[1];B[pd];W[dd];B[pq])", ";B[pd];W[dd];B[pq]"},
      {"variations end the line", "(;GM[1];B[pd](;W[dd];B[pq])(;W[dp]))", ";B[pd]"},
      {"paren in comment ends the line", "(;GM[1];B[pd]C[a smile :)];W[dd])", ";B[pd]"},
      {"open paren in comment skips a group", "(;B[pd]C[(];W[dd]C[)];B[pq])", ";B[pd];B[pq]"},
      {"line break after the opening paren", "(\n;GM[1]\n;B[pd]\n;W[dd])", ";B[pd];W[dd]"},
      {"CRLF and spaces after the opening paren", "(\r\n  ;GM[1];B[pd])", ";B[pd]"},
      {"prose and a paren without node first", "text (x) more (;B[aa])", ";B[aa]"},
      {"no game tree", "GM[1];B[pd]", ""},
      {"no node after any paren", "(GM[1];B[pd])", ""},
      {"passes count as moves", "(;B[];W[tt];B[aa])", ";B[];W[tt];B[aa]"},
      {"node not starting with a move", "(;GM[1];C[hi]B[aa];W[bb])", ";W[bb]"},
      {"lower-case colour is not a move", "(;b[aa];W[bb])", ";W[bb]"},
      {"unterminated value ends the scan", "(;B[aa];W[bb", ";B[aa]"},
      {"only the first tree", "(;B[aa];W[bb])(;B[cc];W[dd])", ";B[aa];W[bb]"},
      {"value kept as found", "(;B[ pd ];W[d\\]d])", ";B[ pd ];W[d\\]"},
  };
  for (const auto& c : cases) {
    const std::string line = GamesDatabase::extract_main_line(c.sgf);
    EXPECT_EQ(line, c.main_line) << c.name;
    // Counting on the expected text instead of on line keeps this check independent of the
    // extraction result above.
    EXPECT_EQ(GamesDatabase::count_moves_in_sgf(c.sgf),
              GamesDatabase::count_moves_in_main_line(c.main_line))
        << c.name;
  }
  // The loop only shows that the two counters agree, so literal numbers are needed to show that
  // they agree on the right count.
  EXPECT_EQ(GamesDatabase::count_moves_in_sgf("(;GM[1];B[pd](;W[dd];B[pq])(;W[dp]))"), 1);
  EXPECT_EQ(GamesDatabase::count_moves_in_sgf("(;B[];W[tt];B[aa])"), 3);
  EXPECT_EQ(GamesDatabase::count_moves_in_sgf("no tree"), 0);
}

TEST(GamesDatabaseScan, DigestCoversTheFirstHundredMovesWithoutTheLeadingSemicolon) {
  // Reference value: SHA-256 of "B[pd];W[dd];B[pq]", first 16 hex digits.
  EXPECT_EQ(GamesDatabase::generate_move_hash(";B[pd];W[dd];B[pq]"), "44ed0968b0e9686d");
  // No moves give an empty digest, not the SHA-256 of empty text; add_game depends on this to let
  // several games without moves in.
  EXPECT_EQ(GamesDatabase::generate_move_hash(""), "");

  const std::string long_line = GamesDatabase::extract_main_line(testing::make_game(150));
  const std::string first_hundred = GamesDatabase::extract_main_line(testing::make_game(100));
  // Without this the equality below could pass for the wrong reason, with a helper that stops at
  // 100 moves.
  ASSERT_EQ(GamesDatabase::count_moves_in_main_line(long_line), 150);
  EXPECT_EQ(GamesDatabase::generate_move_hash(long_line),
            GamesDatabase::generate_move_hash(first_hundred));
  // The check above shows that moves 101 to 150 are ignored; this one shows that move 100 still
  // counts, so the limit is exactly 100.
  const std::string ninety_nine = GamesDatabase::extract_main_line(testing::make_game(99));
  EXPECT_NE(GamesDatabase::generate_move_hash(ninety_nine),
            GamesDatabase::generate_move_hash(first_hundred));
  EXPECT_EQ(GamesDatabase::generate_move_hash(long_line).size(), 16U);
}

TEST(GamesDatabaseScan, DigestOfFilesWithoutLineBreakIsUnchangedByTheWhiteSpaceRule) {
  // The same game with and without a break after "(" has one digest.
  const std::string tight = "(;GM[1];B[pd];W[dd];B[pq])";
  const std::string broken = "(\n;GM[1];B[pd];W[dd];B[pq])";
  EXPECT_EQ(GamesDatabase::generate_move_hash(GamesDatabase::extract_main_line(tight)),
            "44ed0968b0e9686d");
  EXPECT_EQ(GamesDatabase::generate_move_hash(GamesDatabase::extract_main_line(broken)),
            "44ed0968b0e9686d");
}

TEST(GamesDatabaseScan, MetadataTakesTheFirstOccurrenceOfEachProperty) {
  const Row row = GamesDatabase::extract_sgf_metadata(
      "(;GM[1]SZ[19:19]PB[  Lee Sedol \n]KM[6.5]HA[2]RE[B+R]SO[kifu]C[PW[not a root value]])"
      "(;SZ[13]PW[Second]EV[Cup]GN[x]US[])");
  EXPECT_EQ(row.get_int("Board_Size"), 13);  // the first all-digit SZ
  EXPECT_EQ(row.get_text("Black_Player"), "Lee Sedol");
  EXPECT_EQ(row.get_text("White_Player"), "not a root value");  // no check of what precedes
  EXPECT_EQ(row.get_double("Komi"), 6.5);
  EXPECT_EQ(row.get_int("Handicap"), 2);
  EXPECT_EQ(row.get_text("Event"), "Cup");  // from the second tree
  // An empty US[] still creates its column, with empty text, while a property that is not found
  // creates no column.
  EXPECT_EQ(row.get_text("User"), "");
  EXPECT_FALSE(row.contains("Black_Rank"));
  EXPECT_FALSE(row.contains("Game_Comment"));
  // Board_Size first, then the properties in the fixed table order.
  ASSERT_GE(row.size(), 2U);
  EXPECT_EQ(row.columns()[0].first, "Board_Size");
  EXPECT_EQ(row.columns()[1].first, "Black_Player");
}

TEST(GamesDatabaseScan, NumbersThatDoNotConvertBecomeNull) {
  struct Case {
    const char* sgf;
    const char* column;
    Value expected;
  };
  // The whole value has to be a number apart from spaces around it: "6.5pts" is not read as 6.5,
  // nor "2.5" as a handicap of 2.
  const Case cases[] = {
      {"(;KM[6.5])", "Komi", 6.5},         {"(;KM[ 7 ])", "Komi", 7.0},
      {"(;KM[])", "Komi", Value()},        {"(;KM[x])", "Komi", Value()},
      {"(;KM[6.5pts])", "Komi", Value()},  {"(;HA[2])", "Handicap", std::int64_t{2}},
      {"(;HA[2.5])", "Handicap", Value()}, {"(;HA[])", "Handicap", Value()},
  };
  for (const auto& c : cases) {
    const Row row = GamesDatabase::extract_sgf_metadata(c.sgf);
    // A value that does not convert leaves a null column, which is different from a missing one,
    // so presence is checked first.
    ASSERT_TRUE(row.contains(c.column)) << c.sgf;
    EXPECT_EQ(row.at(c.column), c.expected) << c.sgf;
  }
  // This 19 is the default, not a reading of "19:19": the test above passes over that form and
  // takes the later SZ[13].
  EXPECT_EQ(GamesDatabase::extract_sgf_metadata("(;SZ[19:19])").get_int("Board_Size"), 19);
  EXPECT_EQ(GamesDatabase::extract_sgf_metadata("(;SZ[9])").get_int("Board_Size"), 9);
  EXPECT_EQ(GamesDatabase::extract_sgf_metadata("(;GM[1])").get_int("Board_Size"), 19);
  // An unclosed value is absent.
  EXPECT_FALSE(GamesDatabase::extract_sgf_metadata("(;PB[open").contains("Black_Player"));
}

// The collection's list of duplicate pairs was computed with the same digest rule.
TEST(GamesDatabaseScan, RealCollectionDuplicatePairsShareTheirDigest) {
  const auto data = testing::shared_data_dir();
  if (data.empty()) GTEST_SKIP() << "shared data not present";
  const auto games = data / "cwi-brouwer" / "games";
  std::istringstream lines(testing::read_file(data / "cwi-brouwer" / "DUPLICATES.tsv"));
  std::string line;
  int pairs = 0;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string digest, a, b;
    fields >> digest >> a >> b;
    const auto hash_of = [&games](const std::string& file) {
      return GamesDatabase::generate_move_hash(
          GamesDatabase::extract_main_line(testing::read_file(games / file)));
    };
    EXPECT_EQ(hash_of(a), digest) << a;
    EXPECT_EQ(hash_of(b), digest) << b;
    ++pairs;
  }
  // The fixed count also catches a list that reads as empty, for which the loop would check
  // nothing.
  EXPECT_EQ(pairs, 55);
  // A ")" inside a value ends the main line early; files without moves give an empty one.
  EXPECT_EQ(GamesDatabase::extract_main_line(testing::read_file(games / "Shusaku" / "030.sgf")),
            "");
  // A real file that breaks the line after "(" still has its moves.
  const auto bom = data / "sabaki-sgf" / "utf8bom.sgf";
  EXPECT_GT(GamesDatabase::count_moves_in_sgf(testing::read_file(bom)), 0);
}

}  // namespace
}  // namespace vemu

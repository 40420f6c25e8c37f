/*
 * Imports archives and single SGF files into a fresh collection on disk and checks each report
 * against what was stored. Small archives are built on the spot with write_zip and make_game, then
 * read by import_zip_file, which counts a game member as imported, duplicate or error and carries
 * on after a bad one. Single files go through import_sgf_file, which throws, or import_sgf_files,
 * which gathers failures in a report. For an archive that opens, total equals imported plus
 * duplicates plus errors.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <string>
#include <tuple>

#include "games_test_support.h"
#include "storage/games/games_database.h"

namespace vemu {
namespace {

using Members = std::vector<std::pair<std::string, std::string>>;

class GamesImportTest : public ::testing::Test {
 protected:
  // Declared before db on purpose: members are built in order and destroyed in reverse, so the
  // directory exists when the database opens and is removed after the connection has closed.
  testing::TempDir dir;
  GamesDatabase db{dir / "games.db"};
};

TEST_F(GamesImportTest, ZipImportsSgfMembersAndReportsEachFailure) {
  const auto zip = dir / "collection.zip";
  const std::string latin1 = "(;GM[1]PB[J\xF6rg];B[cc])";  // ISO-8859-1, not UTF-8
  // Five of these eight members count as games: the .sgf ending is matched in either case and
  // inside nested folders, which leaves out readme.txt, the folder entry and game.sgf.txt. The
  // copy names another player but has the moves of a.SGF, and the moves decide what is a
  // duplicate.
  testing::write_zip(zip, {{"a.SGF", testing::make_game(5, 0)},
                           {"readme.txt", "not a game"},
                           {"nested/", ""},
                           {"nested/deeper/b.sgf", testing::make_game(5, 40)},
                           {"latin1.sgf", latin1},
                           {"copy-of-a.sgf", testing::make_game(5, 0, "PB[again]")},
                           {"empty.sgf", ""},
                           {"game.sgf.txt", testing::make_game(5, 80)}});
  std::vector<std::tuple<int, int, std::string>> calls;
  const auto report = db.import_zip_file(zip, [&calls](int n, int total, const std::string& name) {
    calls.emplace_back(n, total, name);
  });
  EXPECT_EQ(report.total, 5);
  EXPECT_EQ(report.imported, 3);  // a.SGF, b.sgf and the empty member (no moves)
  EXPECT_EQ(report.duplicates, 1);
  ASSERT_EQ(report.errors.size(), 1U);
  EXPECT_EQ(report.errors[0].first, "latin1.sgf");
  EXPECT_NE(report.errors[0].second.find("UTF-8"), std::string::npos);
  ASSERT_EQ(calls.size(), 5U);
  // The total is known at the first call, and members that are not games take no number.
  // Duplicates and failures do take one, so the last call is 5 of 5 although only three games were
  // stored.
  EXPECT_EQ(calls[0], std::make_tuple(1, 5, std::string("a.SGF")));
  EXPECT_EQ(calls[4], std::make_tuple(5, 5, std::string("empty.sgf")));

  const auto games = db.get_all_games(10, 0, "Game_ID", "ASC");
  ASSERT_EQ(games.size(), 3U);
  EXPECT_EQ(games[0].get_text("Source"), "ZIP: collection.zip / a.SGF");
  EXPECT_EQ(games[1].get_text("Source"), "ZIP: collection.zip / nested/deeper/b.sgf");

  // A second import of the same archive adds nothing.
  const auto again = db.import_zip_file(zip);
  EXPECT_EQ(again.total, 5);
  EXPECT_EQ(again.imported, 1);  // only the member without moves, which is never a duplicate
  // Both a.SGF and b.sgf are now in the collection, and the copy matches again. With one import
  // and the repeated latin1.sgf error this makes 1 + 3 + 1 = 5.
  EXPECT_EQ(again.duplicates, 3);
  EXPECT_EQ(db.get_game_count(), 4);
}

TEST_F(GamesImportTest, OversizedMemberIsRefusedAndTheOthersStillImport) {
  const auto zip = dir / "bomb.zip";
  // The filler alone fills the limit, and the 17 characters around it push the member just over.
  std::string huge = "(;GM[1]C[" + std::string(GamesDatabase::kMaxZipMemberBytes, 'x') + "];B[aa])";
  testing::write_zip(zip, {{"first.sgf", testing::make_game(3, 0)},
                           {"bomb.sgf", huge},
                           {"last.sgf", testing::make_game(3, 30)}});
  huge.clear();
  huge.shrink_to_fit();
  const auto report = db.import_zip_file(zip);
  EXPECT_EQ(report.total, 3);
  EXPECT_EQ(report.imported, 2);
  ASSERT_EQ(report.errors.size(), 1U);
  EXPECT_EQ(report.errors[0].first, "bomb.sgf");
  EXPECT_NE(report.errors[0].second.find("16 MiB"), std::string::npos) << report.errors[0].second;
}

// The TEMP trigger exists only on db's own connection, so the import has to insert through that
// connection to meet it. ABORT undoes the failing statement but leaves a surrounding transaction
// open, which lets ok2.sgf still be stored after bad.sgf.
TEST_F(GamesImportTest, FailingMemberRollsBackAloneAndTheArchiveCommitsOnce) {
  // A trigger stands in for any database failure while adding one member.
  db.connection().exec(
      "CREATE TEMP TRIGGER refuse BEFORE INSERT ON Games WHEN NEW.SGF LIKE '%refuse%' "
      "BEGIN SELECT RAISE(ABORT, 'refused by trigger'); END");
  const auto zip = dir / "mixed.zip";
  testing::write_zip(zip, {{"ok1.sgf", testing::make_game(4, 0)},
                           {"bad.sgf", testing::make_game(4, 10, "C[refuse]")},
                           {"ok2.sgf", testing::make_game(4, 20)},
                           {"dup-of-ok2.sgf", testing::make_game(4, 20)}});
  const auto report = db.import_zip_file(zip);
  EXPECT_EQ(report.imported, 2);
  EXPECT_EQ(report.duplicates, 1);
  ASSERT_EQ(report.errors.size(), 1U);
  EXPECT_EQ(report.errors[0].first, "bad.sgf");
  EXPECT_NE(report.errors[0].second.find("refused by trigger"), std::string::npos);
  // Committed: another connection sees the rows.
  SQLite::Database other((dir / "games.db").string(), SQLite::OPEN_READONLY);
  SQLite::Statement count(other, "SELECT COUNT(*) FROM Games");
  ASSERT_TRUE(count.executeStep());
  EXPECT_EQ(count.getColumn(0).getInt64(), 2);
}

// A file that cannot be opened as an archive causes no exception here. The total stays 0 and the
// single error carries the fixed name "ZIP file", since there is no member to name. The first case
// starts with a ZIP signature, so a check of the leading bytes would not be enough.
TEST_F(GamesImportTest, UnreadableArchiveIsReportedAsAWhole) {
  testing::write_file(dir / "broken.zip", "PK\x03\x04 this is not really an archive");
  for (const auto& path : {dir / "broken.zip", dir / "missing.zip"}) {
    const auto report = db.import_zip_file(path);
    EXPECT_EQ(report.total, 0);
    ASSERT_EQ(report.errors.size(), 1U) << path;
    EXPECT_EQ(report.errors[0].first, "ZIP file");
    EXPECT_FALSE(report.errors[0].second.empty());
  }
}

TEST_F(GamesImportTest, SingleFilesUseTheirNameAsSourceAndPropagateErrors) {
  const auto game = dir / "game one.sgf";
  // Line breaks between the nodes must not disturb the count of plays, and the SO property must
  // not replace the file name as Source.
  testing::write_file(game, "(\r\n;GM[1]SO[ignored]\r\n;B[pd]\r\n;W[dd])");
  const auto id = db.import_sgf_file(game);
  const auto row = db.get_game(id);
  EXPECT_EQ(row->get_text("Source"), "game one.sgf");
  EXPECT_EQ(row->get_int("Num_plays"), 2);
  EXPECT_THROW(db.import_sgf_file(game), DuplicateGameError);
  testing::write_file(dir / "latin1.sgf", "(;PB[J\xF6rg];B[aa])");
  // std::invalid_argument does not derive from std::runtime_error, so a caller can tell bad text
  // from a file that cannot be read.
  EXPECT_THROW(db.import_sgf_file(dir / "latin1.sgf"), std::invalid_argument);
  EXPECT_THROW(db.import_sgf_file(dir / "missing.sgf"), std::runtime_error);

  // The same failures no longer throw in a batch. The first file was stored above and is a
  // duplicate, which adds no entry to errors, so the second file becomes errors[0]: 0 imported + 1
  // duplicate + 3 errors = 4.
  const auto report =
      db.import_sgf_files({game, dir / "latin1.sgf", dir / "missing.sgf", dir / "new.sgf"});
  EXPECT_EQ(report.total, 4);
  EXPECT_EQ(report.duplicates, 1);
  EXPECT_EQ(report.errors.size(), 3U);  // new.sgf does not exist either
  EXPECT_EQ(report.errors[0].first, (dir / "latin1.sgf").string());
}

// The two assembled archives of the shared collection, with the outcomes their README gives.
TEST_F(GamesImportTest, RealArchivesGiveTheExpectedReports) {
  const auto data = testing::shared_data_dir();
  if (data.empty()) GTEST_SKIP() << "shared data not present";
  const auto castle = db.import_zip_file(data / "zip-assembled" / "cwi-dosaku-castle.zip");
  EXPECT_EQ(castle.total, 684);
  EXPECT_EQ(castle.imported, 674);
  EXPECT_EQ(castle.duplicates, 10);
  EXPECT_TRUE(castle.errors.empty());

  // A collection of its own keeps the games of the first archive from counting as duplicates here.
  GamesDatabase edge(dir / "edge.db");
  const auto report = edge.import_zip_file(data / "zip-assembled" / "edge-cases.zip");
  EXPECT_EQ(report.total, 14);
  EXPECT_EQ(report.imported, 11);
  EXPECT_EQ(report.duplicates, 1);
  ASSERT_EQ(report.errors.size(), 2U);
  EXPECT_EQ(report.errors[0].first, "gb2312-no-utf8.sgf");
  EXPECT_EQ(report.errors[1].first, "utf16le-bom.sgf");
  const auto second = edge.import_zip_file(data / "zip-assembled" / "edge-cases.zip");
  // Only the members with an empty main line add again: the empty file, the game without moves,
  // the one whose root holds a ")" and the one whose first tree has no moves.
  EXPECT_EQ(second.imported, 4);
  // Of the 11 games stored by the first run, 7 have moves and now match, and the earlier duplicate
  // matches again. The two unreadable members fail as before: 4 + 8 + 2 = 14.
  EXPECT_EQ(second.duplicates, 8);
}

}  // namespace
}  // namespace vemu

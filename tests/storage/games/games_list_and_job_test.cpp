// The game list's read of the collection and the cancellable import job.

#include <gtest/gtest.h>

#include <string>

#include "games_test_support.h"
#include "storage/games/games_database.h"
#include "storage/games/games_import_job.h"

namespace vemu {
namespace {

// Reads the list through the same connection that added the games, with no import involved.
class GameListReadTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  GamesDatabase db{dir / "games.db"};
};

TEST_F(GameListReadTest, ListsNewestFirstWithoutTextsAndKeepsMissingFieldsAbsent) {
  // The seeds 0, 10 and 20 give three different main lines. With equal moves a later game would be
  // a duplicate of an earlier one.
  const auto first = db.add_game(testing::make_game(3, 0, "PB[Lee]PW[Cho]RE[B+R]DT[2001-02-03]EV[Cup]"));
  const auto second = db.add_game(testing::make_game(4, 10, "GM[1]"));
  const auto third = db.add_game(testing::make_game(5, 20, "PB[Kim]"));
  // The three share their Date_Added second, so Game_ID decides: newest first.
  const auto all = db.get_game_list();
  ASSERT_EQ(all.size(), 3U);
  EXPECT_EQ(all[0].game_id, third);
  EXPECT_EQ(all[1].game_id, second);
  EXPECT_EQ(all[2].game_id, first);
  EXPECT_EQ(all[2].black_player, "Lee");
  EXPECT_EQ(all[2].white_player, "Cho");
  EXPECT_EQ(all[2].result, "B+R");
  EXPECT_EQ(all[2].game_date, "2001-02-03");
  EXPECT_EQ(all[2].event, "Cup");
  EXPECT_EQ(all[2].num_plays, "3");
  // A property the record lacks comes back as nullopt, not as an empty string, so a reader can
  // tell absent from blank.
  EXPECT_EQ(all[1].black_player, std::nullopt);
  EXPECT_EQ(all[1].event, std::nullopt);

  const auto two = db.get_game_list(2);
  ASSERT_EQ(two.size(), 2U);
  EXPECT_EQ(two[0].game_id, third);
  // Zero is a real limit and gives no rows; only the call without an argument lists the whole
  // collection here.
  EXPECT_TRUE(db.get_game_list(0).empty());
}

// Holds only the path of the collection, not an open database. The job is given that path, and the
// tests open short-lived connections of their own to prepare or inspect the file.
class GamesImportJobTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  std::filesystem::path collection = dir / "games.db";
};

TEST_F(GamesImportJobTest, ImportsMembersCountsDuplicatesAndListsErrors) {
  // The temporary closes its connection at the end of this statement, before the job starts. The
  // stored game has the moves of a.sgf below, which makes that member the one duplicate.
  GamesDatabase(collection).add_game(testing::make_game(5, 0));
  const auto zip = dir / "games.zip";
  testing::write_zip(zip, {{"a.sgf", testing::make_game(5, 0)},
                           {"b.SGF", testing::make_game(5, 30)},
                           {"notes.txt", "no game"},
                           {"latin1.sgf", "(;GM[1]PB[J\xF6rg];B[cc])"},
                           {"c.sgf", testing::make_game(5, 60)}});
  std::vector<std::string> seen;
  const auto result = GamesImportJob(collection).import_zip(
      zip, [&](int, int, const std::string& name) { seen.push_back(name); }, nullptr);
  EXPECT_FALSE(result.cancelled);
  EXPECT_EQ(result.report.total, 4);
  EXPECT_EQ(result.report.imported, 2);
  EXPECT_EQ(result.report.duplicates, 1);
  ASSERT_EQ(result.report.errors.size(), 1U);
  EXPECT_EQ(result.report.errors[0].first, "latin1.sgf");
  // Progress names the duplicate and the failing member as well, in archive order; only notes.txt
  // is passed over.
  EXPECT_EQ(seen, (std::vector<std::string>{"a.sgf", "b.SGF", "latin1.sgf", "c.sgf"}));
  GamesDatabase check(collection);
  EXPECT_EQ(check.get_game_count(), 3);
  // The earlier game has id 1, b.SGF gets 2 and c.sgf gets 3: neither the duplicate nor the failed
  // member uses up an id.
  EXPECT_EQ(check.get_game_list(1)[0].game_id, 3);
  EXPECT_EQ(check.get_game(3)->text_or("Source", ""), "ZIP: games.zip / c.sgf");
}

TEST_F(GamesImportJobTest, CancelStopsBetweenGamesAndKeepsWhatWasStored) {
  const auto zip = dir / "games.zip";
  std::vector<std::pair<std::string, std::string>> members;
  for (int i = 0; i < 6; ++i) {
    // Steps of 7 give each game a different first move, so none is a duplicate of another.
    members.emplace_back("g" + std::to_string(i) + ".sgf", testing::make_game(6, i * 7));
  }
  testing::write_zip(zip, members);
  // The job asks once before each game. The first two answers are false and the third is true, so
  // exactly two games are stored; asking more often per game would change the expected count.
  int checks = 0;
  const auto result =
      GamesImportJob(collection).import_zip(zip, nullptr, [&checks] { return ++checks > 2; });
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.report.imported, 2);
  // Another connection sees them: they were committed.
  EXPECT_EQ(GamesDatabase(collection).get_game_count(), 2);
  // Importing again completes the collection and counts the first two as duplicates.
  const auto again = GamesImportJob(collection).import_zip(zip, nullptr, nullptr);
  EXPECT_EQ(again.report.imported, 4);
  EXPECT_EQ(again.report.duplicates, 2);
}

// The job is stricter than GamesDatabase::import_zip_file, which reports such archives and imports
// what it can. Here an unreadable archive throws, and one member over the limit refuses the whole
// archive.
TEST_F(GamesImportJobTest, RefusedArchivesChangeNothing) {
  GamesDatabase(collection).add_game(testing::make_game(5, 0));
  const auto not_zip = dir / "fake.zip";
  testing::write_file(not_zip, testing::make_game(5, 50));
  EXPECT_THROW(GamesImportJob(collection).import_zip(not_zip, nullptr, nullptr),
               std::runtime_error);

  const auto big = dir / "big.zip";
  // The first member is a valid new game, so the final count of 1 shows that the size check
  // rejects the archive before anything is kept from it.
  testing::write_zip(big, {{"a.sgf", testing::make_game(5, 70)},
                           {"huge.sgf", std::string(GamesDatabase::kMaxZipMemberBytes + 1, ' ')}});
  try {
    GamesImportJob(collection).import_zip(big, nullptr, nullptr);
    FAIL() << "an archive with a member above the limit is refused";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("huge.sgf"), std::string::npos) << e.what();
  }
  EXPECT_EQ(GamesDatabase(collection).get_game_count(), 1);
}

TEST_F(GamesImportJobTest, FolderScanTakesTopLevelSgfFilesInAnyCase) {
  // create_directory makes one level at a time, so the parent has to come first.
  std::filesystem::create_directory(dir / "in");
  std::filesystem::create_directory(dir / "in" / "sub");
  for (const char* name : {"b.sgf", "A.SGF", "notes.txt", "sub/c.sgf"}) {
    testing::write_file(dir / "in" / name, "(;GM[1])");
  }
  const auto files = GamesImportJob::sgf_files_in(dir / "in");
  // The result is sorted and does not follow the order of creation: A.SGF was written after b.sgf
  // but comes first. The file in the subfolder is not looked at.
  ASSERT_EQ(files.size(), 2U);
  EXPECT_EQ(files[0].filename(), "A.SGF");
  EXPECT_EQ(files[1].filename(), "b.sgf");
}

}  // namespace
}  // namespace vemu

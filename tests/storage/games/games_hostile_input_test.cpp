// The collection facing hostile or unusual input: oversized files, a lock held by another
// program, records in other charsets, and folders of folders.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "games_test_support.h"
#include "storage/games/games_database.h"

namespace vemu {
namespace {

class GamesHostileInputTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  GamesDatabase db{dir / "games.db"};
};

// Sparse files: the size is refused before a single byte is read, so none of them costs memory.
// 2 GiB and 4 GiB + 36 bytes are the lengths a 32-bit text length would store empty or cut.
TEST_F(GamesHostileInputTest, OversizedFilesAreRefusedBeforeReadingAndNothingIsImported) {
  const std::uintmax_t sizes[] = {32ull * 1024 * 1024 + 1, 2ull << 30, (4ull << 30) + 36};
  std::vector<std::filesystem::path> files;
  for (const auto size : sizes) {
    const auto file = dir / ("big-" + std::to_string(size) + ".sgf");
    testing::write_file(file, "(;GM[1];B[aa]");
    std::filesystem::resize_file(file, size);
    files.push_back(file);
    try {
      db.import_sgf_file(file);
      ADD_FAILURE() << "imported " << file;
    } catch (const std::length_error& e) {
      EXPECT_NE(std::string(e.what()).find("larger than 32 MiB"), std::string::npos) << e.what();
    }
  }
  const auto report = db.import_sgf_files(files);
  EXPECT_EQ(report.total, 3);
  EXPECT_EQ(report.imported, 0);
  EXPECT_EQ(report.errors.size(), 3u);
  EXPECT_EQ(db.get_game_count(), 0);
}

TEST_F(GamesHostileInputTest, LockedCollectionSaysSoAndImportsOnceTheLockIsGone) {
  const auto game = dir / "game.sgf";
  testing::write_file(game, testing::make_game(10));
  db.set_busy_timeout(100);
  {
    SQLite::Database other((dir / "games.db").string(), SQLite::OPEN_READWRITE);
    other.exec("BEGIN IMMEDIATE");
    other.exec("INSERT INTO Games (SGF) VALUES ('(;B[ss])')");
    for (const auto& import : std::vector<std::function<void()>>{
             [&] { db.import_sgf_files({game}); }, [&] { db.import_sgf_file(game); }}) {
      try {
        import();
        ADD_FAILURE() << "imported while locked";
      } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("database is locked"), std::string::npos)
            << e.what();
      }
    }
    other.exec("ROLLBACK");
  }
  // No statement was left active by the failures: the same connection imports normally now.
  const auto report = db.import_sgf_files({game});
  EXPECT_EQ(report.imported, 1);
  EXPECT_TRUE(report.errors.empty());
  EXPECT_EQ(db.get_game_count(), 1);
}

// A lock released within the busy timeout is waited for, in a batch and for a single file.
TEST_F(GamesHostileInputTest, ShortLockIsWaitedFor) {
  const auto first = dir / "first.sgf";
  const auto second = dir / "second.sgf";
  testing::write_file(first, testing::make_game(10, 1));
  testing::write_file(second, testing::make_game(10, 2));
  db.get_game_count();  // reads once, as a window does before importing
  for (const auto& import : std::vector<std::function<void()>>{
           [&] { EXPECT_EQ(db.import_sgf_files({first}).imported, 1); },
           [&] { db.import_sgf_file(second); }}) {
    std::promise<void> locked;
    std::thread holder([&] {
      SQLite::Database other((dir / "games.db").string(), SQLite::OPEN_READWRITE);
      other.exec("BEGIN IMMEDIATE");
      locked.set_value();
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      other.exec("ROLLBACK");
    });
    locked.get_future().wait();
    EXPECT_NO_THROW(import());
    holder.join();
  }
  EXPECT_EQ(db.get_game_count(), 2);
}

// "古力" in GB2312, and the same record as UTF-8 with broken bytes under several declarations.
TEST_F(GamesHostileInputTest, DeclaredCharsetsAreNamedAndConvertedOnRequest) {
  const auto gb = dir / "gb.sgf";
  testing::write_file(gb, "(;GM[1]CA[GB2312]PB[\xB9\xC5\xC1\xA6]PW[Lee];B[pd];W[dd])");
  const auto latin = dir / "latin.sgf";
  testing::write_file(latin, "(;GM[1]CA[ISO8859_1]PB[J\xF6rg];B[aa])");
  const auto broken_utf8 = dir / "broken-utf8.sgf";
  testing::write_file(broken_utf8, "(;GM[1]CA[UTF-8]PB[\xB9\xC5];B[cc])");
  const auto undeclared = dir / "undeclared.sgf";
  testing::write_file(undeclared, "(;GM[1]PB[\xB9\xC5];B[ee])");
  const std::vector<std::filesystem::path> files = {gb, latin, broken_utf8, undeclared};

  const auto plain = db.import_sgf_files(files);
  EXPECT_EQ(plain.imported, 0);
  ASSERT_EQ(plain.errors.size(), 4u);
  EXPECT_NE(plain.errors[0].second.find("declares GB2312; use vemu import --convert-charsets"),
            std::string::npos)
      << plain.errors[0].second;
  EXPECT_NE(plain.errors[1].second.find("declares ISO8859_1"), std::string::npos);
  EXPECT_EQ(plain.errors[3].second, "The file is not valid UTF-8 text");

  db.set_convert_charsets(true);
  const auto converted = db.import_sgf_files(files);
  EXPECT_EQ(converted.imported, 2);
  EXPECT_EQ(converted.converted, 2);
  ASSERT_EQ(converted.errors.size(), 2u);
  EXPECT_EQ(converted.errors[0].first, broken_utf8.string());
  EXPECT_EQ(converted.errors[1].first, undeclared.string());

  GameSearch search;
  search.sort_by = "Game_ID";
  search.sort_order = "ASC";
  const auto rows = db.search_games(search);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].get_text("Black_Player"), "古力");
  EXPECT_EQ(rows[0].get_text("SGF"), "(;GM[1]CA[UTF-8]PB[古力]PW[Lee];B[pd];W[dd])");
  EXPECT_EQ(rows[1].get_text("Black_Player"), "Jörg");
}

TEST_F(GamesHostileInputTest, FolderScanDescendsOnRequestAndMatchesAnyLetterCase) {
  const auto root = dir / "collection";
  std::filesystem::create_directories(root / "1990" / "spring");
  testing::write_file(root / "a.sgf", "x");
  testing::write_file(root / "B.SGF", "x");
  testing::write_file(root / "notes.txt", "x");
  testing::write_file(root / "1990" / "c.Sgf", "x");
  testing::write_file(root / "1990" / "spring" / "d.sgf", "x");
  std::filesystem::create_directories(root / "folder.sgf");  // a folder is never a game

  std::error_code error;
  const auto flat = GamesDatabase::find_sgf_files(root, false, error);
  EXPECT_FALSE(error);
  EXPECT_EQ(flat, (std::vector<std::filesystem::path>{root / "B.SGF", root / "a.sgf"}));
  const auto deep = GamesDatabase::find_sgf_files(root, true, error);
  EXPECT_FALSE(error);
  EXPECT_EQ(deep, (std::vector<std::filesystem::path>{root / "1990" / "c.Sgf",
                                                       root / "1990" / "spring" / "d.sgf",
                                                       root / "B.SGF", root / "a.sgf"}));
  GamesDatabase::find_sgf_files(dir / "missing", true, error);
  EXPECT_TRUE(error);
}

}  // namespace
}  // namespace vemu

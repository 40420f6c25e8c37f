// The bundled collection of classic games: what the archive holds against what its README says
// and against the collection it is built from, how a first import and a repeated one go, and how
// a broken installation is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/util/paths.h"
#include "core/util/text.h"
#include "games_test_support.h"
#include "storage/games/classic_games.h"
#include "storage/games/games_database.h"
#include "storage/games/games_import_job.h"
#include "storage/games/zip_archive.h"

namespace vemu {
namespace {

namespace fs = std::filesystem;

// 16 shifted left by 20 is 16,777,216 bytes, the size limit handed to each read of an archive
// member.
constexpr std::uint64_t kMaxMember = 16u << 20;

// The number after `label` in the README's list ("- 4,816 games", "51 duplicates"), without
// thousands separators; -1 when absent.
int readme_count(const std::string& readme, const std::string& pattern) {
  // The pattern must hold one capture group around the number. For "4,816" the comma is erased and
  // 4816 returned.
  std::smatch match;
  if (!std::regex_search(readme, match, std::regex(pattern))) return -1;
  std::string digits = match[1].str();
  digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
  return std::stoi(digits);
}

struct Member {
  std::string name;
  std::string sgf;
};

// Reads the whole archive into memory and keeps its own member order, which the comparison with
// the source collection relies on.
std::vector<Member> archive_members(const fs::path& archive) {
  const ZipArchive zip(archive);
  std::vector<Member> members;
  for (std::uint64_t i = 0; i < zip.size(); ++i) {
    members.push_back({zip.name(i), zip.read(i, kMaxMember)});
  }
  return members;
}

// Expects the metadata to hold a Board_Size that reads as an integer.
std::int64_t board_size(const std::string& sgf) {
  return *GamesDatabase::extract_sgf_metadata(sgf).get_int("Board_Size");
}

TEST(ClassicGames, TheArchiveHoldsWhatItsReadmeSays) {
  const ClassicGames classics = ClassicGames::inspect();
  // The problem text is read only when the assertion fails, and that is when it is needed.
  ASSERT_TRUE(classics.available()) << *classics.problem;
  const std::string readme = testing::read_file(paths::shipped_data_dir() / "games" / "README.md");
  const int games = readme_count(readme, R"(- ([0-9,]+) games, every one on a 19×19 board)");
  // A missing sentence gives -1 and stops here, before the number is compared with anything.
  ASSERT_GT(games, 1000) << "the README states the number of games";
  EXPECT_EQ(classics.game_count, games);

  const std::vector<Member> members = archive_members(classics.archive);
  // Since game_count equals the same number, a member that is not a game would make the two
  // differ.
  EXPECT_EQ(members.size(), static_cast<std::size_t>(games)) << "only SGF members";
  std::map<std::string, std::string> first_with_digest;
  for (const Member& member : members) {
    SCOPED_TRACE(member.name);
    EXPECT_TRUE(to_lower_ascii(member.name).ends_with(".sgf"));
    EXPECT_FALSE(member.name.starts_with("unusual/"));
    EXPECT_EQ(board_size(member.sgf), 19);
    const std::string line = GamesDatabase::extract_main_line(member.sgf);
    EXPECT_GT(GamesDatabase::count_moves_in_main_line(line), 0);
    // emplace leaves an existing entry alone, so on a repeated digest `at` points to the earlier
    // member and the message can name it.
    const auto [at, fresh] =
        first_with_digest.emplace(GamesDatabase::generate_move_hash(line), member.name);
    EXPECT_TRUE(fresh) << "duplicate of " << at->second;
  }
}

// The archive is exactly the collection's 19x19 games with moves, outside unusual/, one per
// duplicate key, the first in path order: what scripts/build_classics_zip.py promises, decided
// here by the collection's own rules.
TEST(ClassicGames, TheArchiveIsTheSourceCollectionWithoutDuplicates) {
  const fs::path games = testing::shared_data_dir() / "cwi-brouwer" / "games";
  if (testing::shared_data_dir().empty() || !fs::is_directory(games)) {
    GTEST_SKIP() << "the CWI collection is not beside the project";
  }
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(games)) {
    if (entry.is_regular_file() && to_lower_ascii(entry.path().extension().string()) == ".sgf") {
      // Relative paths with forward slashes have the same form as the archive's names, on Windows
      // too, and let the unusual/ prefix be tested below.
      files.push_back(fs::relative(entry.path(), games).generic_string());
    }
  }
  // Directory iteration has no defined order. Sorting decides which of several duplicates is kept
  // and gives the order in which the names are compared.
  std::sort(files.begin(), files.end());
  std::set<std::string> digests;
  std::vector<std::string> expected;
  int duplicates = 0;
  for (const std::string& file : files) {
    if (file.starts_with("unusual/")) continue;
    const std::string sgf = testing::read_file(games / file);
    if (board_size(sgf) != 19) continue;
    const std::string digest =
        GamesDatabase::generate_move_hash(GamesDatabase::extract_main_line(sgf));
    // This must come before the insert: games with an empty digest would otherwise count as
    // duplicates of one another.
    if (digest.empty()) continue;
    // The insert succeeds only for the first file with a digest; later ones go to the duplicate
    // count.
    if (digests.insert(digest).second) {
      expected.push_back(file);
    } else {
      ++duplicates;
    }
  }
  std::vector<std::string> names;
  for (const Member& member : archive_members(paths::classic_games_archive())) {
    names.push_back(member.name);
  }
  // Comparing the vectors checks the order of the names as well as the names themselves.
  EXPECT_EQ(names, expected);
  const std::string readme = testing::read_file(paths::shipped_data_dir() / "games" / "README.md");
  EXPECT_EQ(readme_count(readme, R"(and ([0-9,]+) duplicates)"), duplicates);
}

// A first import stores every game; importing again adds nothing and counts every game as a
// duplicate.
TEST(ClassicGames, ARepeatedImportAddsNothing) {
  const ClassicGames classics = ClassicGames::inspect();
  ASSERT_TRUE(classics.available()) << *classics.problem;
  testing::TempDir folder;
  const fs::path collection = folder / "games.db";
  const GamesImportResult first =
      GamesImportJob(collection).import_zip(classics.archive, nullptr, nullptr);
  EXPECT_EQ(first.report.total, classics.game_count);
  EXPECT_EQ(first.report.imported, classics.game_count);
  EXPECT_EQ(first.report.duplicates, 0);
  EXPECT_TRUE(first.report.errors.empty());
  // A new job on the same database file has no memory of the first run, so the duplicates must be
  // recognised from what was stored.
  const GamesImportResult again =
      GamesImportJob(collection).import_zip(classics.archive, nullptr, nullptr);
  EXPECT_EQ(again.report.imported, 0);
  EXPECT_EQ(again.report.duplicates, classics.game_count);
  EXPECT_EQ(GamesDatabase(collection).get_game_count(), classics.game_count);
}

TEST(ClassicGames, AMissingOrDamagedArchiveIsSaidPlainly) {
  testing::TempDir folder;
  struct Case {
    std::string name;
    std::string bytes;  // empty: the file is not written
    std::string says;
  };
  // A zip file keeps its directory at the end, so the first 5000 bytes look like an archive at the
  // start but have lost their list of members.
  std::string truncated = testing::read_file(paths::classic_games_archive()).substr(0, 5000);
  const std::vector<Case> cases = {
      {"missing.zip", "", "The classic games are missing: "},
      {"text.zip", "(;GM[1];B[pd])", "The classic games are damaged: "},
      {"truncated.zip", truncated, "The classic games are damaged: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Writing nothing is what makes the first case a missing file rather than an empty one.
    if (!c.bytes.empty()) testing::write_file(folder / c.name, c.bytes);
    const ClassicGames classics = ClassicGames::inspect(folder / c.name);
    EXPECT_FALSE(classics.available());
    ASSERT_TRUE(classics.problem);
    // rfind limited to position 0 tests whether the message starts with the expected words. The
    // full path must appear in it too, so that the user can find the file.
    EXPECT_EQ(classics.problem->rfind(c.says, 0), 0u) << *classics.problem;
    EXPECT_NE(classics.problem->find((folder / c.name).string()), std::string::npos);
  }
  // A readable archive without any game is a problem of its own, with different words from a
  // damaged one.
  testing::write_zip(folder / "empty.zip", {{"readme.txt", "no games"}});
  const ClassicGames empty = ClassicGames::inspect(folder / "empty.zip");
  ASSERT_TRUE(empty.problem);
  EXPECT_NE(empty.problem->find("holds no games"), std::string::npos);
}

}  // namespace
}  // namespace vemu

// An import killed in a child process, at chosen games and at moments spread over its run, leaves
// a sound collection holding a prefix of the games, and the same import run again completes it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "games_test_support.h"
#include "storage/games/games_database.h"

namespace vemu {
namespace {

namespace fs = std::filesystem;

constexpr int kArchives = 4;
constexpr int kGamesPerArchive = 250;

// A game of 120 random moves, its main line unlike any other game's.
std::string random_game(int number) {
  std::mt19937 random(static_cast<unsigned>(number) + 1);
  std::uniform_int_distribution<int> letter(0, 18);
  std::string sgf = "(;GM[1]SZ[19]PB[Black " + std::to_string(number) + "]PW[White]";
  for (int i = 0; i < 120; ++i) {
    sgf += i % 2 == 0 ? ";B[" : ";W[";
    sgf += static_cast<char>('a' + letter(random));
    sgf += static_cast<char>('a' + letter(random));
    sgf += ']';
  }
  return sgf + ")";
}

class GamesImportKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int a = 0; a < kArchives; ++a) {
      std::vector<std::pair<std::string, std::string>> members;
      for (int g = 0; g < kGamesPerArchive; ++g) {
        const std::string name = "game" + std::to_string(g) + ".sgf";
        members.emplace_back(name, random_game(a * kGamesPerArchive + g));
        sources_.push_back("ZIP: part" + std::to_string(a) + ".zip / " + name);
      }
      archives_.push_back(dir_ / ("part" + std::to_string(a) + ".zip"));
      testing::write_zip(archives_.back(), members);
    }
  }

  // Imports every archive in order; `on_game` sees the running number of each game (from 1)
  // before it is stored.
  void import_all(const fs::path& db_path, const std::function<void(int)>& on_game,
                  ZipImportReport& sum) const {
    GamesDatabase db(db_path);
    int done = 0;
    for (const fs::path& archive : archives_) {
      const ZipImportReport report =
          db.import_zip_file(archive, [&](int number, int, const std::string&) {
            on_game(done + number);
          });
      done += report.total;
      sum.total += report.total;
      sum.imported += report.imported;
      sum.duplicates += report.duplicates;
      sum.errors.insert(sum.errors.end(), report.errors.begin(), report.errors.end());
    }
  }

  // Runs import_all in a child process that kills itself before storing game `kill_at` (0: not
  // at a game), or that the parent kills after `delay`. Returns the child's wait status.
  int run_child(const fs::path& db_path, int kill_at, std::chrono::microseconds delay) const {
    const pid_t child = fork();
    if (child == 0) {
      try {
        ZipImportReport sum;
        import_all(
            db_path, [kill_at](int number) { if (number == kill_at) raise(SIGKILL); }, sum);
      } catch (...) {
        _exit(3);
      }
      _exit(0);
    }
    if (delay.count() > 0) {
      std::this_thread::sleep_for(delay);
      kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
  }

  // Checks the collection left behind: sound, and holding the first games in order. Returns
  // their number.
  int check_prefix(const fs::path& db_path) const {
    if (!fs::exists(db_path)) return 0;
    SQLite::Database db(db_path.string(), SQLite::OPEN_READWRITE);
    EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
    // A child killed before the schema was committed leaves no table at all.
    if (!db.tableExists("Games")) return 0;
    SQLite::Statement rows(db, "SELECT Source FROM Games ORDER BY Game_ID");
    int count = 0;
    while (rows.executeStep()) {
      EXPECT_LT(count, static_cast<int>(sources_.size()));
      if (count < static_cast<int>(sources_.size())) {
        EXPECT_EQ(rows.getColumn(0).getString(), sources_[static_cast<std::size_t>(count)]);
      }
      ++count;
    }
    return count;
  }

  // Runs the import again, uninterrupted, and checks that it completes the collection.
  void check_completion(const fs::path& db_path, int kept) const {
    ZipImportReport sum;
    import_all(db_path, [](int) {}, sum);
    EXPECT_EQ(sum.total, kArchives * kGamesPerArchive);
    EXPECT_EQ(sum.duplicates, kept);
    EXPECT_EQ(sum.imported, kArchives * kGamesPerArchive - kept);
    EXPECT_TRUE(sum.errors.empty());
    EXPECT_EQ(check_prefix(db_path), kArchives * kGamesPerArchive);
  }

  testing::TempDir dir_;
  std::vector<fs::path> archives_;
  std::vector<std::string> sources_;
};

TEST_F(GamesImportKillTest, KilledAtAGameKeepsTheArchivesCommittedBefore) {
  // (game before which the child dies, games it leaves behind)
  const std::pair<int, int> cases[] = {
      {1, 0},
      {kGamesPerArchive / 2, 0},
      {kGamesPerArchive, 0},
      {kGamesPerArchive + 1, kGamesPerArchive},
      {3 * kGamesPerArchive - 7, 2 * kGamesPerArchive},
      {kArchives * kGamesPerArchive, (kArchives - 1) * kGamesPerArchive},
  };
  for (const auto& [kill_at, kept] : cases) {
    SCOPED_TRACE("killed before game " + std::to_string(kill_at));
    const fs::path db_path = dir_ / ("at" + std::to_string(kill_at) + ".db");
    const int status = run_child(db_path, kill_at, {});
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(check_prefix(db_path), kept);
    check_completion(db_path, kept);
  }
}

TEST_F(GamesImportKillTest, KilledAnyMomentLeavesASoundPrefix) {
  // The length of a whole run sets the moments: the kills fall on reading, inserting,
  // committing and switching the journal back, wherever the run happens to be.
  const auto start = std::chrono::steady_clock::now();
  const int status = run_child(dir_ / "whole.db", 0, {});
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_EQ(check_prefix(dir_ / "whole.db"), kArchives * kGamesPerArchive);

  for (int step = 1; step <= 9; ++step) {
    SCOPED_TRACE("killed after " + std::to_string(step) + "/10 of a run");
    const fs::path db_path = dir_ / ("moment" + std::to_string(step) + ".db");
    run_child(db_path, 0, whole * step / 10);
    const int kept = check_prefix(db_path);
    EXPECT_EQ(kept % kGamesPerArchive, 0) << kept;  // whole archives or nothing
    check_completion(db_path, kept);
  }
}

}  // namespace
}  // namespace vemu

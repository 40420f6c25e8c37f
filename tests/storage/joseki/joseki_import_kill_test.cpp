// A joseki import killed in a child process, at moments spread over its run, leaves the tree as it
// was before the import: a sound file with the moves it had (none for a tree the import created),
// whether a new tree starts with the write-ahead log or, as the command line's import makes it,
// with a rollback journal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "joseki_test_support.h"
#include "storage/joseki/joseki_importer.h"
#include "storage/joseki/vemu_joseki_tree.h"

namespace vemu {
namespace {

namespace fs = std::filesystem;

// 1,000 lines of eight random moves in the upper right quarter: about 8,000 new moves.
std::string large_pattern() {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> column(9, 18);
  std::uniform_int_distribution<int> row(0, 9);
  std::string sgf = "(;GM[1]FF[4]SZ[19]";
  for (int line = 0; line < 1000; ++line) {
    sgf += "(";
    for (int move = 0; move < 8; ++move) {
      sgf += move % 2 == 0 ? ";B[" : ";W[";
      sgf += static_cast<char>('a' + column(random));
      sgf += static_cast<char>('a' + row(random));
      sgf += ']';
    }
    sgf += ")";
  }
  return sgf + ")";
}

// The moves of the tree at `path`, after checking that the file is sound; 0 for no file or a file
// without the table.
std::int64_t moves_in(const fs::path& path) {
  if (!fs::exists(path)) return 0;
  SQLite::Database db(path.string(), SQLite::OPEN_READWRITE);
  EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
  if (!db.tableExists("joseki_moves")) return 0;
  return db.execAndGet("SELECT COUNT(*) FROM joseki_moves").getInt64();
}

using Journal = VemuJosekiTree::NewFileJournal;

void import(const fs::path& path, const std::string& sgf,
            Journal journal = Journal::WriteAheadLog) {
  VemuJosekiTree tree(path, default_clock(), journal);
  JosekiImporter(tree).import_text(sgf);
}

TEST(JosekiImportKill, KilledImportLeavesTheTreeAsItWas) {
  const testing::TempFolder folder;
  const std::string pattern = large_pattern();
  const std::string small = "(;GM[1](;B[pd];W[qf];B[nc])(;B[qd];W[oc]))";
  // Whole imports into a new tree and into one holding the small pattern: the moves they leave,
  // and the length of an import, to spread the kills over it.
  const auto start = std::chrono::steady_clock::now();
  import(folder / "whole-new.db", pattern);
  const auto whole = std::chrono::steady_clock::now() - start;
  import(folder / "whole-existing.db", small);
  import(folder / "whole-existing.db", pattern);
  const std::int64_t complete[] = {moves_in(folder / "whole-new.db"),
                                   moves_in(folder / "whole-existing.db")};
  ASSERT_GT(complete[0], 6000);

  int interrupted = 0;
  struct Case {
    const char* name;
    bool existing;
    Journal journal;
  };
  for (const Case& c :
       {Case{"new", false, Journal::WriteAheadLog}, Case{"new-rollback", false, Journal::Rollback},
        Case{"existing", true, Journal::WriteAheadLog}}) {
    const bool existing = c.existing;
    for (const int percent : {10, 40, 70}) {
      const fs::path path = folder / (c.name + std::to_string(percent) + ".db");
      std::int64_t before = 0;
      if (existing) {
        import(path, small);
        before = moves_in(path);
        ASSERT_EQ(before, 5);
      }
      const pid_t child = fork();
      if (child == 0) {
        try {
          import(path, pattern, c.journal);
        } catch (...) {
          _exit(3);
        }
        _exit(0);
      }
      std::this_thread::sleep_for(whole * percent / 100);
      kill(child, SIGKILL);
      int status = 0;
      waitpid(child, &status, 0);
      if (WIFEXITED(status)) {
        // Finished before the signal (a slow machine): then all of it is there.
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(moves_in(path), complete[existing ? 1 : 0]) << path;
      } else {
        // Killed: the tree is as it was, or (the signal came after the commit, while the
        // program was closing the file) the whole import is there; never a part of it.
        const std::int64_t moves = moves_in(path);
        if (moves == before) {
          ++interrupted;
        } else {
          EXPECT_EQ(moves, complete[existing ? 1 : 0]) << path;
        }
      }
    }
  }
  EXPECT_GT(interrupted, 0);
}

}  // namespace
}  // namespace vemu

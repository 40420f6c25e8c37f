/*
 * Covers the life of a problem in the store: import from text, folders and archives, recorded
 * tries, the review schedule and statistics derived from them, and the starter set. Each test has
 * its own temporary directory. An import collects unreadable items as error strings in its report
 * and carries on, while a wrong argument such as an unknown level throws. Some tests close the
 * database and open it again on the same file to show that the state is kept there.
 */
#include "storage/problems/problems_database.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

#include "../games/games_test_support.h"
#include "core/util/paths.h"

namespace vemu {
namespace {

using testing::TempDir;
using testing::write_file;
using testing::write_zip;

// Two problems, one recording its own level and type, and one broken problem.
const std::string kSet =
    "(;GN[Corner]VL[Dan]VT[Tesuji]AB[aa]AW[ba];B[ab]C[Correct])"
    "(;GN[Side]AB[ca]AW[da](;B[cb]C[RIGHT])(;B[ea]C[Wrong]))"
    "(;GN[Broken];B[ab]C[Correct])";

TEST(ProblemsDatabase, ImportTakesLevelsAndTypesAndSkipsDuplicates) {
  TempDir dir;
  ProblemsDatabase db(dir / "problems.db");
  // The level and type passed in are only fallbacks. "Corner" carries its own and keeps Dan and
  // Tesuji, while "Side" has none and becomes Beginner and Life & Death.
  const ProblemImportReport first = db.import_text(kSet, "set.sgf", "Beginner", "Life & Death");
  EXPECT_EQ(first.added, 2);
  EXPECT_EQ(first.duplicates, 0);
  // An error names the source, the problem's position counted from 1 and its title. The two good
  // problems are stored regardless.
  EXPECT_EQ(first.errors,
            (std::vector<std::string>{"set.sgf: Problem 3 (Broken): no setup stones (AB/AW)"}));
  const auto all = db.list();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].title, "Corner");
  EXPECT_EQ(all[0].level, "Dan");
  EXPECT_EQ(all[0].type, "Tesuji");
  EXPECT_EQ(all[1].level, "Beginner");
  EXPECT_EQ(all[1].type, "Life & Death");
  EXPECT_EQ(db.list(std::string("Dan")).size(), 1u);
  EXPECT_EQ(db.list(std::nullopt, std::string("Life & Death")).size(), 1u);
  // Level and type filters must both hold: the only Dan problem is a Tesuji, so nothing is left.
  EXPECT_TRUE(db.list(std::string("Dan"), std::string("Life & Death")).empty());

  // The same set again adds nothing, whatever level it is given.
  const ProblemImportReport again = db.import_text(kSet, "copy.sgf", "Expert", "Endgame");
  EXPECT_EQ(again.added, 0);
  // The file name and level differ this time, so neither makes a problem new. The broken problem
  // is not counted as a duplicate.
  EXPECT_EQ(again.duplicates, 2);
  EXPECT_EQ(db.count(), 2);
  EXPECT_THROW(db.import_text(kSet, "x.sgf", "Grandmaster", "Tesuji"), std::invalid_argument);

  const ProblemRecord record = db.get(all[1].id);
  EXPECT_EQ(record.set_name, "set.sgf");
  // The solution is marked C[RIGHT], so that word counts as a mark just as "Correct" does.
  EXPECT_FALSE(record.unmarked);
  EXPECT_NE(record.sgf.find("GN[Side]"), std::string::npos);
  EXPECT_THROW(db.get(9999), std::invalid_argument);
}

TEST(ProblemsDatabase, FoldersAndArchivesLoadWhatTheyCan) {
  TempDir dir;
  std::filesystem::create_directories(dir / "sets" / "deeper");
  write_file(dir / "sets" / "a.sgf", "(;AB[aa]AW[bb];B[cc])");
  // Shows that subfolders are searched and that the extension matches in upper case too.
  write_file(dir / "sets" / "deeper" / "b.SGF", "(;AB[dd]AW[ee];W[ff]C[Correct])");
  // Passed over because of its extension although it looks like SGF, and not reported as an error.
  write_file(dir / "sets" / "notes.txt", "(;AB[aa];B[bb])");
  write_file(dir / "sets" / "bad.sgf", "not sgf at all");
  write_zip(dir / "set.zip", {{"one.sgf", "(;AB[gg]AW[hh];B[ii])"}, {"readme.txt", "hello"}});
  ProblemsDatabase db(dir / "problems.db");
  const ProblemImportReport folder = db.import_path(dir / "sets", "Elementary", "Tesuji");
  EXPECT_EQ(folder.added, 2);
  EXPECT_EQ(folder.errors,
            (std::vector<std::string>{"bad.sgf: not an SGF file: no game tree found"}));
  const ProblemImportReport archive = db.import_path(dir / "set.zip", "Elementary", "Tesuji");
  EXPECT_EQ(archive.added, 1);
  EXPECT_TRUE(archive.errors.empty());
  // Two from the folder and one from the archive.
  EXPECT_EQ(db.count(), 3);
  // An unmarked set counts every line right, and the stored problem remembers it.
  EXPECT_TRUE(db.get(db.list().front().id).unmarked);
  const ProblemImportReport missing = db.import_path(dir / "nothing.sgf", "Elementary", "Tesuji");
  ASSERT_EQ(missing.errors.size(), 1u);
  // rfind() with start position 0 can only match at the beginning, so this is a prefix test that
  // leaves the rest of the message open.
  EXPECT_EQ(missing.errors[0].rfind("nothing.sgf: Cannot read file", 0), 0u) << missing.errors[0];
}

TEST(ProblemsDatabase, AnImportReportsItsProgressAndStopsWhenCancelled) {
  TempDir dir;
  std::filesystem::create_directories(dir / "sets" / "deeper");
  write_file(dir / "sets" / "a.sgf", "(;AB[aa]AW[bb];B[cc])");
  write_file(dir / "sets" / "b.sgf", "(;AB[dd]AW[ee];B[ff])");
  write_file(dir / "sets" / "deeper" / "c.sgf", "(;AB[gg]AW[hh];B[ii])");
  ProblemsDatabase db(dir / "problems.db");
  std::vector<std::string> seen;
  int files_started = 0;
  // Cancelled once the first file has started: that file is kept, the rest are not read.
  const ProblemImportReport stopped = db.import_path(
      dir / "sets", "Beginner", "Tesuji",
      [&](int number, int total, const std::string& item) {
        seen.push_back(std::to_string(number) + "/" + std::to_string(total) + " " + item);
        ++files_started;
      },
      [&] { return files_started >= 1; });
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_EQ(stopped.added, 1);
  EXPECT_EQ(db.count(), 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"0/3 a.sgf"}));

  // Run to the end: each file is announced with its place in the folder, then the total.
  seen.clear();
  const ProblemImportReport whole = db.import_path(
      dir / "sets", "Beginner", "Tesuji",
      [&](int number, int total, const std::string& item) {
        seen.push_back(std::to_string(number) + "/" + std::to_string(total) + " " + item);
      },
      [] { return false; });
  EXPECT_FALSE(whole.cancelled);
  // The file kept from the cancelled run counts as the one duplicate, so the import can simply be
  // repeated to finish it.
  EXPECT_EQ(whole.added, 2);
  EXPECT_EQ(whole.duplicates, 1);
  // Built through path so that the separator is the one of the platform.
  const std::string deeper = (std::filesystem::path("deeper") / "c.sgf").string();
  // The number is the count of files already finished, so it starts at 0. The closing report has
  // no file name, which leaves "3/3 " with a trailing space.
  EXPECT_EQ(seen, (std::vector<std::string>{"0/3 a.sgf", "1/3 b.sgf", "2/3 " + deeper, "3/3 "}));
}

TEST(ProblemsDatabase, TriesFeedStatisticsAndTheReviewSchedule) {
  TempDir dir;
  std::int64_t corner = 0;
  std::int64_t side = 0;
  {
    ProblemsDatabase db(dir / "problems.db");
    db.import_text(kSet, "set.sgf", "Beginner", "Life & Death");
    corner = db.list()[0].id;
    side = db.list()[1].id;
    db.record_try(corner, ProblemOutcome::Solved, "2026-05-01");
    db.record_try(side, ProblemOutcome::Failed, "2026-05-01");
    // A hinted solve counts as solved but not as clean: the problem ends with 2 attempts, 1 solved
    // and 0 clean.
    db.record_try(side, ProblemOutcome::SolvedWithHint, "2026-05-02");
  }
  ProblemsDatabase db(dir / "problems.db");  // the figures survive a reopening
  const ProblemRecord c = db.get(corner);
  EXPECT_EQ(c.attempts, 1);
  EXPECT_EQ(c.clean_solves, 1);
  EXPECT_EQ(c.review.due, "") << "a clean solve keeps a problem out of review";
  const ProblemRecord s = db.get(side);
  EXPECT_EQ(s.attempts, 2);
  EXPECT_EQ(s.solved, 1);
  EXPECT_EQ(s.clean_solves, 0);
  // One day after the last try on 2026-05-02. The earlier failure does not add to the repetitions.
  EXPECT_EQ(s.review.due, "2026-05-03");
  EXPECT_EQ(s.review.repetitions, 1);

  // A problem is due from its date onwards: not on the 2nd, but on the 3rd, and still in June if
  // nobody has tried it again.
  EXPECT_EQ(db.due_count("2026-05-02"), 0);
  EXPECT_EQ(db.due_count("2026-05-03"), 1);
  EXPECT_EQ(db.due_for_review("2026-06-01"), (std::vector<std::int64_t>{side}));

  const auto stats = db.statistics();
  ASSERT_EQ(stats.size(), 2u);
  EXPECT_EQ(stats[0].level, "Beginner");
  EXPECT_EQ(stats[0].type, "Life & Death");
  EXPECT_EQ(stats[0].problems, 1);
  // The hinted solve is enough to count the problem as solved.
  EXPECT_EQ(stats[0].solved_problems, 1);
  EXPECT_EQ(stats[0].attempts, 2);
  EXPECT_EQ(stats[0].solved_attempts, 1);
  // One solved attempt out of two.
  EXPECT_EQ(stats[0].success_rate(), 50);
  EXPECT_EQ(stats[1].level, "Dan");
  EXPECT_EQ(stats[1].success_rate(), 100);
}

TEST(ProblemsDatabase, StarterSetIsLoadedOncePerVersion) {
  TempDir dir;
  // Must come before shipped_data_dir() is asked, so that the starter file is looked up under the
  // temporary directory.
  paths::set_install_dir(dir.path());
  const auto starter = paths::shipped_data_dir() / "problems" / "starter.sgf";
  std::filesystem::create_directories(starter.parent_path());
  write_file(starter, kSet);
  {
    ProblemsDatabase db(dir / "problems.db");
    EXPECT_TRUE(db.ensure_starter_set());
    EXPECT_EQ(db.count(), 2);
  }
  ProblemsDatabase db(dir / "problems.db");
  // A later start with the same set reads nothing.
  EXPECT_FALSE(db.ensure_starter_set());
  const std::int64_t first = db.list().front().id;
  db.record_try(first, ProblemOutcome::Failed, "2026-05-01");
  // A new version of the program ships a larger set: only its new problem is added, and the
  // figures of the problems already stored stay.
  write_file(starter, kSet + "(;GN[New]AB[qq]AW[rr];B[ss]C[Correct])");
  // Only the file's content has changed since the last call, and that is enough to load it again.
  EXPECT_TRUE(db.ensure_starter_set());
  EXPECT_EQ(db.count(), 3);
  EXPECT_EQ(db.list().back().title, "New");
  EXPECT_EQ(db.get(first).attempts, 1);
  EXPECT_FALSE(db.ensure_starter_set());
  // The install directory outlives this test, so it is reset for the tests that run later in the
  // same process.
  paths::set_install_dir(std::nullopt);
}

}  // namespace
}  // namespace vemu

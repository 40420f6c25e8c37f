// Imports from the games window: one file, a folder and a ZIP archive.

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <SQLiteCpp/SQLiteCpp.h>

#include <chrono>
#include <thread>

#include "games_window_fixture.h"
#include "gui/games/game_list_model.h"
#include "gui/background/import_progress_dialog.h"
#include "storage/games/study_database.h"

namespace vemu {
namespace {

using testing::game_with;

// Adds a temporary folder to the games window fixture. The tests write their SGF and ZIP files
// into it, and each test gets a new one, as GoogleTest builds a new fixture object per test.
class GamesWindowImportTest : public testing::GamesWindowTest {
 protected:
  testing::TempDir files;
};

TEST_F(GamesWindowImportTest, OneFileImportsAndADuplicateIsRefusedWithTheExistingId) {
  const auto file = files / "game.sgf";
  // This file and copy.sgf below share the number 3 and differ in the PB value, yet the second is
  // refused. A different player name is therefore not enough to make a new game.
  testing::write_file(file, game_with(3, "PB[Lee]"));
  StudyGamesMainWindow& window = open_window();
  // The answer has to be queued before the call, because _import_sgf() asks for the file while it
  // runs. With nothing queued the chooser counts as cancelled, which the last step uses.
  prompts_.answer_open_file(file.string());
  window._import_sgf();
  ASSERT_EQ(prompts_.calls().size(), 2U);
  const PromptCall& chooser = prompts_.calls()[0];
  EXPECT_EQ(chooser.title, "Select SGF File");
  ASSERT_EQ(chooser.filters.size(), 2U);
  EXPECT_EQ(chooser.filters[0].name, "SGF files");
  EXPECT_EQ(chooser.filters[0].patterns, "*.sgf");
  EXPECT_EQ(chooser.filters[1].patterns, "*.*");
  EXPECT_EQ(prompts_.last().title, "Success");
  EXPECT_EQ(prompts_.last().text, "Game imported successfully! (ID: 1)");
  EXPECT_EQ(window.game_list_model().rowCount(), 1) << "the list is reloaded";

  prompts_.clear();
  const auto copy = files / "copy.sgf";
  testing::write_file(copy, game_with(3, "PB[Someone else]"));
  prompts_.answer_open_file(copy.string());
  window._import_sgf();
  EXPECT_EQ(prompts_.last().kind, PromptKind::Error);
  EXPECT_EQ(prompts_.last().title, "Error");
  EXPECT_EQ(prompts_.last().text, "Failed to import game: DUPLICATE_FOUND:1");

  prompts_.clear();
  const auto latin1 = files / "latin1.sgf";
  // 0xF6 is ö in Latin-1 but cannot begin a character in UTF-8, so the bytes do not decode. The
  // escape ends before the r, which is not a hex digit.
  testing::write_file(latin1, "(;GM[1]PB[J\xF6rg];B[cc])");
  prompts_.answer_open_file(latin1.string());
  window._import_sgf();
  EXPECT_EQ(prompts_.last().text, "Failed to import game: The file is not valid UTF-8 text");

  prompts_.clear();
  window._import_sgf();  // cancelled chooser
  EXPECT_EQ(prompts_.calls().size(), 1U);
  EXPECT_EQ(window.game_list_model().rowCount(), 1);
}

TEST_F(GamesWindowImportTest, FolderImportCountsOnlyNewGames) {
  store_games({game_with(1, "")});
  std::filesystem::create_directory(files / "sub");
  testing::write_file(files / "a.sgf", game_with(1, "PB[dup]"));
  testing::write_file(files / "b.sgf", game_with(2, ""));
  testing::write_file(files / "C.SGF", game_with(3, ""));
  testing::write_file(files / "broken.sgf", "\xFF\xFE");
  testing::write_file(files / "notes.txt", "x");
  testing::write_file(files / "sub" / "d.sgf", game_with(4, ""));
  StudyGamesMainWindow& window = open_window();
  prompts_.answer_folder(files.path().string());
  window._import_folder();
  EXPECT_EQ(prompts_.calls()[0].title, "Select Folder with SGF Files");
  // _import_folder() returns with the import still held by its runner and the dialog on screen, so
  // the result box and the reloaded list are checked after finish_import().
  ASSERT_NE(window.import_runner(), nullptr);
  ASSERT_NE(window.import_runner()->dialog(), nullptr);
  EXPECT_TRUE(window.import_runner()->dialog()->isVisible());
  finish_import();
  EXPECT_EQ(prompts_.last().title, "Success");
  EXPECT_EQ(prompts_.last().text, "Imported 2 games successfully!");
  EXPECT_EQ(window.game_list_model().rowCount(), 3);

  // A folder without SGF files says so and starts nothing.
  prompts_.clear();
  // sub/../sub_empty resolves to sub_empty beside sub. The answer is only text at this point, so
  // the folder may be created on the next line, before _import_folder() looks at it.
  prompts_.answer_folder((files / "sub" / "..").string() + "/sub_empty");
  std::filesystem::create_directory(files / "sub_empty");
  window._import_folder();
  EXPECT_EQ(window.import_runner(), nullptr);
  EXPECT_EQ(prompts_.last().title, "Info");
  EXPECT_EQ(prompts_.last().text, "No SGF files found in folder");
}

// A file over the size limit is refused before it is read, as "Import SGF File..." and the
// command line refuse it.
TEST_F(GamesWindowImportTest, FolderImportRefusesAFileOverTheSizeLimit) {
  testing::write_file(files / "a.sgf", game_with(1, ""));
  testing::write_file(files / "big.sgf", game_with(2, ""));
  // 32 MiB is 33,554,432 bytes, so the file is one byte over the limit. resize_file() fills the
  // added length with zero bytes and leaves the game at its start.
  std::filesystem::resize_file(files / "big.sgf", 32ull * 1024 * 1024 + 1);
  StudyGamesMainWindow& window = open_window();
  prompts_.answer_folder(files.path().string());
  window._import_folder();
  finish_import();
  EXPECT_EQ(prompts_.last().text, "Imported 1 games successfully!");
  EXPECT_EQ(window.game_list_model().rowCount(), 1);

  prompts_.clear();
  prompts_.answer_open_file((files / "big.sgf").string());
  window._import_sgf();
  EXPECT_NE(prompts_.last().text.find("The file is larger than 32 MiB and was not read"),
            std::string::npos)
      << prompts_.last().text;
}

// Another program writing the study database while the window opens: when the study tables and
// settings exist nothing is written and the window opens at once; when a setting is missing the
// window waits for the lock; when the lock outlasts the wait it says so and goes on with a
// study database in memory.
TEST_F(GamesWindowImportTest, TheWindowOpensWhileAnotherProgramWritesTheStudyDatabase) {
  store_games({game_with(1, ""), game_with(2, "")});
  const std::filesystem::path study_file = paths::default_games_db_path();
  { StudyDatabase prepared(study_file); }
  // Opened without OPEN_CREATE, so the file must already exist; the short-lived StudyDatabase
  // above has made it, with its tables and settings.
  SQLite::Database other(study_file.string(), SQLite::OPEN_READWRITE);
  // BEGIN IMMEDIATE takes SQLite's write lock at once instead of at the first write. SQLite does
  // not nest BEGIN, so each lock() needs a COMMIT or ROLLBACK before the next one.
  const auto lock = [&other] {
    other.exec("BEGIN IMMEDIATE");
    other.exec("INSERT INTO Games (SGF) VALUES ('(;B[ss])')");
  };

  // This thread holds the lock while it opens the window, so nobody could release it. If opening
  // had to write anything, it would run into the lock and the wait.
  lock();
  open_window();
  EXPECT_EQ(window_->game_list_model().rowCount(), 2);
  delete window_.data();
  other.exec("DELETE FROM Study_Settings WHERE Key = 'board2_size'");
  other.exec("COMMIT");

  lock();
  // other is used by this thread alone until join(), while the main thread waits inside
  // open_window() for the COMMIT.
  std::thread writer([&other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.exec("COMMIT");
  });
  open_window();
  writer.join();
  EXPECT_EQ(window_->game_list_model().rowCount(), 2);
  EXPECT_EQ(window_->study_db().get_setting_or("board2_size", ""), "600");
  EXPECT_TRUE(prompts_.calls().empty());
  delete window_.data();

  other.exec("DELETE FROM Study_Settings WHERE Key = 'board2_size'");
  lock();
  // The lock is released by this same thread, after the call, so the wait is bound to run out.
  const std::unique_ptr<StudyDatabase> fallback = StudyGamesMainWindow::open_study_database(100);
  other.exec("ROLLBACK");
  ASSERT_EQ(prompts_.calls().size(), 1u);
  EXPECT_EQ(prompts_.last().kind, PromptKind::Warning);
  EXPECT_EQ(prompts_.last().title, "Study Database Busy");
  EXPECT_NE(prompts_.last().text.find("is locked by another program"), std::string::npos);
  EXPECT_NE(prompts_.last().text.find("The games are listed"), std::string::npos);
  // The key is deleted in the file, so 600 can only come from the settings the fallback database
  // was seeded with.
  EXPECT_EQ(fallback->get_setting_or("board2_size", ""), "600");
  EXPECT_EQ(fallback->start_session(1), 1);
}

TEST_F(GamesWindowImportTest, ZipImportReportsImportedDuplicatesAndTheFirstErrors) {
  store_games({game_with(1, "")});
  std::vector<std::pair<std::string, std::string>> members = {
      {"dup.sgf", game_with(1, "")}, {"new1.sgf", game_with(2, "")},
      {"new2.SGF", game_with(3, "")}, {"readme.txt", "x"}};
  for (int i = 0; i < 7; ++i) {
    members.emplace_back("bad" + std::to_string(i) + ".sgf", "\xFF" + std::to_string(i));
  }
  const auto zip = files / "games.zip";
  testing::write_zip(zip, members);
  StudyGamesMainWindow& window = open_window();
  prompts_.answer_open_file(zip.string());
  window._import_zip();
  EXPECT_EQ(prompts_.calls()[0].title, "Select ZIP Archive");
  finish_import();
  EXPECT_EQ(prompts_.last().kind, PromptKind::Info);
  EXPECT_EQ(prompts_.last().title, "Import Complete");
  const std::string bad = ": The file is not valid UTF-8 text";
  // Of the 11 members readme.txt is not counted, which leaves 10 = 2 imported + 1 duplicate + 7
  // errors. The box names the first five bad files and sums up the other 7 - 5 = 2.
  EXPECT_EQ(prompts_.last().text,
            "games.zip: 10 games checked.\n\nImported: 2\nDuplicates: 1\nErrors: 7\n"
            "\nbad0.sgf" + bad + "\nbad1.sgf" + bad + "\nbad2.sgf" + bad + "\nbad3.sgf" + bad +
                "\nbad4.sgf" + bad + "\nand 2 more");
  EXPECT_EQ(window.game_list_model().rowCount(), 3);
}

TEST_F(GamesWindowImportTest, CancelledZipImportKeepsWhatWasImported) {
  std::vector<std::pair<std::string, std::string>> members;
  for (int i = 0; i < 400; ++i) {
    members.emplace_back("g" + std::to_string(i) + ".sgf", game_with(i, ""));
  }
  const auto zip = files / "many.zip";
  testing::write_zip(zip, members);
  StudyGamesMainWindow& window = open_window();
  prompts_.answer_open_file(zip.string());
  window._import_zip();
  ImportProgressDialog* dialog = window.import_runner()->dialog();
  dialog->cancel_button()->click();
  EXPECT_FALSE(dialog->cancel_button()->isEnabled());
  EXPECT_EQ(dialog->count_label()->text(), "Stopping after the current game...");
  finish_import();
  // How far the worker got before it saw the click differs from run to run, so the stored count is
  // read back and the other checks are built on it.
  const std::int64_t stored = window.games_db().get_game_count();
  EXPECT_EQ(window.game_list_model().rowCount(), stored);
  const PromptCall& box = prompts_.last();
  // The worker may have stored a few games before it saw Cancel; they stay, and the box says so.
  if (stored < 400) {
    EXPECT_EQ(box.title, "Import Cancelled");
    // rfind() with position 0 can match at the very start only, which makes it a test for a
    // prefix.
    EXPECT_EQ(box.text.rfind("Import cancelled after " + std::to_string(stored) + " of 400", 0),
              0U)
        << box.text;
  }
  // This holds whether or not the cancel came in time. The newline in the search keeps a count of
  // 4 from matching "Imported: 40".
  EXPECT_NE(box.text.find("Imported: " + std::to_string(stored) + "\n"), std::string::npos);
}

TEST_F(GamesWindowImportTest, RefusedArchiveShowsAnErrorAndChangesNothing) {
  const auto fake = files / "fake.zip";
  testing::write_file(fake, game_with(1, ""));
  StudyGamesMainWindow& window = open_window();
  prompts_.answer_open_file(fake.string());
  window._import_zip();
  finish_import();
  EXPECT_EQ(prompts_.last().kind, PromptKind::Error);
  EXPECT_EQ(prompts_.last().text.rfind("Failed to import ZIP archive: 'fake.zip' is not a readable "
                                       "ZIP archive",
                                       0),
            0U)
      << prompts_.last().text;
  EXPECT_EQ(window.games_db().get_game_count(), 0);
}

}  // namespace
}  // namespace vemu

// The games window on a first start: the offer to import the bundled classic games in the list
// area, the other imports beside it, a broken installation, and the line shown when a filter
// matches no game.

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "games_window_fixture.h"
#include "gui/games/empty_collection_panel.h"
#include "gui/games/game_list_model.h"
#include "gui/background/import_progress_dialog.h"

namespace vemu {
namespace {

using testing::game_with;

// Tests that need the archive call install_classics before open_window, because the offer's text
// and button state are checked right after the window opens. A test that leaves the call out gets
// an installation without the archive.
class FirstStartTest : public testing::GamesWindowTest {
 protected:
  // Writes the bundled archive of the temporary installation with `count` games.
  void install_classics(int count) {
    // The index goes into both the member name and the record, so a first import counts the games
    // as new and not as duplicates of one another.
    std::vector<std::pair<std::string, std::string>> members;
    for (int i = 0; i < count; ++i) {
      members.emplace_back("Classics/game" + std::to_string(i) + ".sgf", game_with(i, "SZ[19]"));
    }
    const std::filesystem::path install = install_.path().toStdString();
    std::filesystem::create_directories(install / "data" / "games");
    testing::write_zip(install / "data" / "games" / "classic_games.zip", members);
  }

  // Asked from the window at each call, so it is only usable once open_window has run.
  EmptyCollectionPanel* panel() const { return window_->empty_collection_panel(); }

  // Finds the action by its object name, not by its visible text, and returns null when none has
  // that name. The first test asserts on the result before it triggers the action.
  QAction* file_entry(const QString& text) const {
    for (QAction* action : window_->findChildren<QAction*>()) {
      if (action->objectName() == text) return action;
    }
    return nullptr;
  }

  testing::TempDir files;
};

// Runs the import twice: first from the button in the list area, then from the File menu on the
// collection that the first run filled.
TEST_F(FirstStartTest, AnEmptyCollectionOffersTheClassicsAndTheImportFillsTheList) {
  install_classics(3);
  StudyGamesMainWindow& window = open_window();
  EXPECT_FALSE(window.game_list_shown());
  EXPECT_TRUE(panel()->offer_shown());
  EXPECT_EQ(panel()->classics_button()->text(), "Import the classic games (3 games)");
  EXPECT_TRUE(panel()->classics_button()->isEnabled());
  EXPECT_TRUE(panel()->problem_label()->isHidden());

  panel()->classics_button()->click();
  // The runner is checked with ASSERT because the next line goes through it to the dialog.
  // finish_import must come before the prompt is read, as the counts are reported at the end.
  ASSERT_NE(window.import_runner(), nullptr);
  EXPECT_EQ(window.import_runner()->dialog()->windowTitle(), "Importing the Classic Games");
  finish_import();
  EXPECT_EQ(prompts_.last().title, "Import Complete");
  EXPECT_EQ(prompts_.last().text,
            "classic_games.zip: 3 games checked.\n\nImported: 3\nDuplicates: 0\nErrors: 0");
  EXPECT_TRUE(window.game_list_shown());
  EXPECT_EQ(window.game_list_model().rowCount(), 3);
  // In a fresh database the first stored game has id 1, here the archive's first member. Its
  // source names the zip file and the path inside it.
  EXPECT_EQ(window.games_db().get_game(1)->get_text("Source"),
            "ZIP: classic_games.zip / Classics/game0.sgf");

  // The File menu keeps the import for later; a second run adds nothing.
  QAction* later = file_entry("Import the Classic Games...");
  ASSERT_NE(later, nullptr);
  later->trigger();
  finish_import();
  // The second run still checks all 3 games, but each is already stored, so the 3 moves from
  // Imported to Duplicates and the game count stays at 3.
  EXPECT_EQ(prompts_.last().text,
            "classic_games.zip: 3 games checked.\n\nImported: 0\nDuplicates: 3\nErrors: 0");
  EXPECT_EQ(window.games_db().get_game_count(), 3);
  EXPECT_TRUE(window.game_list_shown());
}

// Separates two reasons for a hidden list: an empty collection brings the offer, while a filter
// without matches brings only the line that quotes the filter.
TEST_F(FirstStartTest, ACollectionWithGamesNeverShowsTheOfferAndAnEmptyFilterSaysSo) {
  install_classics(3);
  store_games({game_with(100, "PB[Honinbo Shusaku]")});
  StudyGamesMainWindow& window = open_window();
  EXPECT_TRUE(window.game_list_shown());

  auto* filter = find<QLineEdit>("filter_entry");
  filter->setText("xyz");
  // The filter is applied by a direct call, so the check does not depend on a key press or a delay
  // after typing.
  window._apply_filter();
  EXPECT_FALSE(window.game_list_shown());
  EXPECT_FALSE(panel()->offer_shown());
  EXPECT_EQ(panel()->no_match_label()->text(), "No game matches 'xyz'");
  // Text that looks like markup is shown as typed.
  filter->setText("<b>x</b>");
  window._apply_filter();
  // text() returns the raw string in either case, so the format has to be checked too: with
  // QLabel's default, AutoText, the label would draw a bold x and hide the tags.
  EXPECT_EQ(panel()->no_match_label()->textFormat(), Qt::PlainText);
  EXPECT_EQ(panel()->no_match_label()->text(), "No game matches '<b>x</b>'");

  // The lower-case text finds "Honinbo Shusaku", so the list comes back before the filter is
  // cleared.
  filter->setText("shusaku");
  window._apply_filter();
  EXPECT_TRUE(window.game_list_shown());
  window._clear_filter();
  EXPECT_TRUE(window.game_list_shown());
  EXPECT_EQ(window.game_list_model().rowCount(), 1);
}

TEST_F(FirstStartTest, AMissingArchiveIsSaidPlainlyAndTheOtherImportsStillWork) {
  StudyGamesMainWindow& window = open_window();
  EXPECT_TRUE(panel()->offer_shown());
  EXPECT_FALSE(panel()->classics_button()->isEnabled());
  EXPECT_FALSE(panel()->problem_label()->isHidden());
  // rfind with start position 0 can match only at the beginning, so this tests the prefix and
  // leaves the rest of the message open.
  EXPECT_EQ(
      panel()->problem_label()->text().toStdString().rfind("The classic games are missing: ", 0),
      0u)
      << panel()->problem_label()->text().toStdString();

  file_entry("Import the Classic Games...")->trigger();
  EXPECT_EQ(prompts_.last().kind, PromptKind::Error);
  // The menu entry stays usable without the archive, but it reports the same problem as the panel
  // and starts no runner.
  EXPECT_EQ(prompts_.last().text, panel()->problem_label()->text().toStdString());
  EXPECT_EQ(window.import_runner(), nullptr);

  const auto game = files / "mine.sgf";
  testing::write_file(game, game_with(7, ""));
  // The answer is queued before the click, because the file prompt is answered from the script
  // while the click is being handled.
  prompts_.answer_open_file(game.string());
  find<QPushButton>("offer_import_file")->click();
  EXPECT_EQ(prompts_.last().title, "Success");
  EXPECT_TRUE(window.game_list_shown());
  EXPECT_EQ(window.game_list_model().rowCount(), 1);
}

TEST_F(FirstStartTest, ACancelledClassicsImportKeepsWhatItStored) {
  install_classics(400);
  StudyGamesMainWindow& window = open_window();
  panel()->classics_button()->click();
  ImportProgressDialog* dialog = window.import_runner()->dialog();
  dialog->cancel_button()->click();
  finish_import();
  // How many games get in before the cancel takes effect is not fixed, so the count is read from
  // the database and the later checks are built on it. Zero is allowed too.
  const std::int64_t stored = window.games_db().get_game_count();
  EXPECT_EQ(window.game_list_model().rowCount(), stored);
  // The line break after the number makes the match exact: "Imported: 4" would otherwise also be
  // found in "Imported: 40".
  EXPECT_NE(prompts_.last().text.find("Imported: " + std::to_string(stored) + "\n"),
            std::string::npos)
      << prompts_.last().text;
  // Games stored before Cancel make the collection non-empty: the list replaces the offer.
  EXPECT_EQ(window.game_list_shown(), stored > 0);

  // Importing again completes the collection without storing a game twice.
  file_entry("Import the Classic Games...")->trigger();
  finish_import();
  // If 150 games were stored before the cancel, this run adds the other 250 and reports 150
  // duplicates.
  EXPECT_EQ(window.games_db().get_game_count(), 400);
  EXPECT_NE(prompts_.last().text.find("Duplicates: " + std::to_string(stored)), std::string::npos)
      << prompts_.last().text;
}

}  // namespace
}  // namespace vemu

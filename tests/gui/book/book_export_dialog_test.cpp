// "📖 Export as Book (PDF)..." in the games window: the dialog, the chooser, the worker and the
// report, all offscreen with scripted prompts and the manual scheduler.
#include "gui/book/book_export_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

#include <filesystem>

#include "book_pdf_support.h"
#include "games_window_fixture.h"
#include "gui/games/game_list_model.h"

namespace vemu {
namespace {

namespace fs = std::filesystem;

// Opens the dialog by the route a user takes, through the context menu of the game list, so the
// menu entry is tested along with it. The prompts are answered in advance, and polling advances
// under the test's control.
class BookExportDialogTest : public testing::GamesWindowTest {
 protected:
  // Opens the context menu on the first row and triggers the book entry; returns the dialog.
  BookExportDialog* open_dialog() {
    auto* list = find<QTableView>("game_list");
    // The menu is requested at the centre of a cell in row 0, so a game has to be stored before
    // the window is opened.
    window_->_show_game_context_menu(
        list->visualRect(window_->game_list_model().index(0, 1)).center());
    QMenu* menu = window_->game_context_menu();
    for (QAction* action : menu->actions()) {
      if (action->text() == QStringLiteral("📖 Export as Book (PDF)...")) {
        action->trigger();
        menu->close();
        flush_deletions();
        return window_->findChild<BookExportDialog*>();
      }
    }
    // Records a failure without ending the test, so callers assert on the null pointer before
    // using it.
    ADD_FAILURE() << "no book entry";
    return nullptr;
  }
};

TEST_F(BookExportDialogTest, WritesTheChosenGameOffTheInterfaceThread) {
  if (!testing::have_poppler()) GTEST_SKIP() << "poppler-utils is not installed";
  store_games({"(;GM[1]SZ[19]PB[Ann]PW[Bob];B[pd];W[dd];B[pq]C[A good move.];W[dp];B[qk])"});
  StudyGamesMainWindow& window = open_window();
  window.show();
  BookExportDialog* dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowTitle().toStdString(), "Export as Book (PDF)");
  EXPECT_EQ(dialog->moves_per_diagram()->value(), 50);
  // At the default of 50 the five moves would fit one diagram; at 2 they split into 1-2, 3-4 and
  // 5.
  dialog->moves_per_diagram()->setValue(2);
  dialog->paper()->setCurrentText("Letter");

  const fs::path out = home() / "book.pdf";
  // The answer has to be queued before the click, because the click itself asks for the file name.
  prompts_.answer_save_file(out.string());
  dialog->findChild<QPushButton*>("export_button")->click();
  EXPECT_TRUE(dialog->is_running());
  // The disabled button keeps a second export from being started while the first is running.
  EXPECT_FALSE(dialog->findChild<QPushButton*>("export_button")->isEnabled());
  EXPECT_EQ(prompts_.calls_of(PromptKind::SaveFile).size(), 1u);
  // Waiting first guarantees that the result is ready when the poll fires; in the reverse order
  // the poll could come while the worker is still writing.
  dialog->wait_for_worker();
  scheduler_.advance(BookExportDialog::kPollMs);
  flush_deletions();
  // The dialog pointer is dangling from here on, so the window is searched instead.
  EXPECT_EQ(window.findChild<BookExportDialog*>(), nullptr) << "the dialog closed";
  ASSERT_TRUE(fs::exists(out));
  EXPECT_EQ(testing::pdf_pages(out), 3);  // three diagrams of at most two moves
  EXPECT_NE(testing::pdf_page_text(out, 2).find("Diagram 2 (3\u20134)"), std::string::npos);
  // Letter paper is 8.5 by 11 inches, which is 612 by 792 points at 72 to the inch.
  EXPECT_NE(testing::run_output("pdfinfo '" + out.string() + "'").find("612 x 792"),
            std::string::npos);
  ASSERT_FALSE(prompts_.calls().empty());
  EXPECT_EQ(prompts_.last().title, "Success");
  EXPECT_NE(prompts_.last().text.find(out.string()), std::string::npos);
}

TEST_F(BookExportDialogTest, AFailureIsReportedAndCancellingTheChooserWritesNothing) {
  store_games({"(;GM[1]SZ[19]PB[Ann]PW[Bob];B[pd];W[dd])"});
  open_window().show();
  BookExportDialog* dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  // An empty answer stands for a cancelled chooser. No worker starts and the dialog stays open, so
  // the same dialog serves the second attempt below.
  prompts_.answer_save_file(std::nullopt);
  dialog->_export();
  EXPECT_FALSE(dialog->is_running());
  EXPECT_TRUE(dialog->isVisible());

  // The target folder does not exist, so the export fails in the worker and the error surfaces
  // with the next poll.
  prompts_.answer_save_file((home() / "no-such-folder" / "book.pdf").string());
  dialog->_export();
  dialog->wait_for_worker();
  scheduler_.advance(BookExportDialog::kPollMs);
  EXPECT_EQ(prompts_.last().title, "Error");
  // Only the prefix is compared, because the rest of the message depends on the failure.
  EXPECT_EQ(prompts_.last().text.rfind("Failed to export book: ", 0), 0u) << prompts_.last().text;
  // The export must not create the missing folder either.
  EXPECT_FALSE(fs::exists(home() / "no-such-folder"));
}

}  // namespace
}  // namespace vemu

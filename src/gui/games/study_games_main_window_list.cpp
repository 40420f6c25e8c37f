// The games window's list: loading, filter and sort, random pick, context menu and imports.

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTableView>
#include <fmt/format.h>


#include "core/util/logging.h"
#include "core/util/random.h"
#include "gui/games/empty_collection_panel.h"
#include "gui/games/game_list_model.h"
#include "gui/games/study_games_main_window.h"
#include "gui/toolkit/prompts.h"
#include "storage/games/games_database.h"

namespace vemu {
namespace {

// Takes the game list from the database to the screen and brings new games in. A load fills the
// model and sets collection_size_, then runs the filter, which refreshes the count label and
// chooses between the table and the empty panel. Folder and ZIP imports give a job and a report
// callback to _run_import, which admits one import at a time and, unless the job failed, reloads
// the list before the report is shown. A single SGF file skips that runner: it is imported
// directly and followed by the same load.
spdlog::logger& logger() { return log("study_games"); }

// The games the list holds with "All games" off: the most recently added ones.
constexpr int kRecentGames = 700;
// Error lines an import report lists before "and N more".
constexpr std::size_t kReportErrorLines = 5;

// Each line starts with a newline, so the result can be appended to a report as it is. Eight
// errors give five lines and "and 3 more"; exactly five give no closing line, and none give an
// empty string.
std::string error_lines(const ZipImportReport& report) {
  std::string text;
  const std::size_t shown = std::min(report.errors.size(), kReportErrorLines);
  for (std::size_t i = 0; i < shown; ++i) {
    text += fmt::format("\n{}: {}", report.errors[i].first, report.errors[i].second);
  }
  if (report.errors.size() > shown) {
    text += fmt::format("\nand {} more", report.errors.size() - shown);
  }
  return text;
}

}  // namespace

// A missing check box counts as off, which limits the list to kRecentGames. The filter runs last
// because it needs both the new rows and collection_size_.
void StudyGamesMainWindow::_load_game_list() {
  const bool all = all_games_check_ != nullptr && all_games_check_->isChecked();
  list_model_->set_games(games_db_->get_game_list(all ? std::nullopt
                                                      : std::optional<int>(kRecentGames)));
  if (all) {
    // Without a limit the loaded list is the whole collection, so its total serves and no count
    // query is needed.
    collection_size_ = list_model_->total();
  } else {
    try {
      collection_size_ = games_db_->get_game_count();
    } catch (const std::exception& e) {
      logger().error("Failed to count games: {}", e.what());
      // A failed count does not stop the list from appearing; the number of loaded games stands in
      // for the collection's size.
      collection_size_ = list_model_->total();
    }
  }
  _apply_filter();
}

// The model is filtered first, since the label and the list area both read its shown() count.
void StudyGamesMainWindow::_apply_filter() {
  list_model_->apply(filter_entry_->text(), sort_combo_->currentText().toStdString(),
                     desc_check_->isChecked());
  _refresh_count_label();
  _update_list_area();
}

// The collection test has to come first: an empty collection shows no rows either and would
// otherwise be reported as a filter without matches. No games stored leads to the offer, 50 stored
// with none shown to the no-match text, anything else to the table.
void StudyGamesMainWindow::_update_list_area() {
  if (collection_size_ == 0) {
    empty_panel_->show_offer(classic_games());
    list_area_->setCurrentWidget(empty_panel_);
  } else if (list_model_->shown() == 0) {
    empty_panel_->show_no_match(filter_entry_->text());
    list_area_->setCurrentWidget(empty_panel_);
  } else {
    list_area_->setCurrentWidget(game_list_);
  }
}

bool StudyGamesMainWindow::game_list_shown() const {
  return list_area_->currentWidget() == game_list_;
}

// The inspection runs on the first call and its result is kept, so the panel and the import work
// from the same answer. Later changes to the archive on disk are not noticed.
const ClassicGames& StudyGamesMainWindow::classic_games() {
  if (!classic_games_) classic_games_ = ClassicGames::inspect();
  return *classic_games_;
}

// The second number is the collection, not the loaded rows: with 2000 games stored, 700 loaded and
// 12 passing the filter, the label reads "12 of 2000 games".
void StudyGamesMainWindow::_refresh_count_label() {
  count_label_->setText(
      QString("%1 of %2 games").arg(list_model_->shown()).arg(collection_size_));
}

void StudyGamesMainWindow::_clear_filter() {
  filter_entry_->clear();
  _apply_filter();
}

// Row numbers hold only for the model's current filter and sort order, so callers get the game's
// id, or nullopt without a selection.
std::optional<std::int64_t> StudyGamesMainWindow::selected_game_id() const {
  const QModelIndexList rows = game_list_->selectionModel()->selectedRows();
  // A row at or beyond shown() has no game behind it; this keeps game_at within range.
  if (rows.isEmpty() || rows.front().row() >= list_model_->shown()) {
    return std::nullopt;
  }
  return list_model_->game_at(rows.front().row()).game_id;
}

void StudyGamesMainWindow::_select_random_game() {
  const std::vector<GameListRow>& games = list_model_->all_games();
  // An empty list leaves nothing to draw from, so this check must precede uniform_choice.
  if (games.empty()) {
    prompts().show_info("Info", "No games in database");
    return;
  }
  const GameListRow& game = uniform_choice(games);
  // The draw yields a game while the view needs a row; row_of translates one into the other.
  if (const auto row = list_model_->row_of(game.game_id)) {
    const QModelIndex index = list_model_->index(*row, 0);
    game_list_->selectRow(*row);
    game_list_->setCurrentIndex(index);
    game_list_->scrollTo(index);
  }
}

void StudyGamesMainWindow::_show_game_context_menu(const QPoint& pos) {
  const QModelIndex index = game_list_->indexAt(pos);
  if (!index.isValid()) {
    return;
  }
  // The clicked row becomes the selection before the menu opens, because _start_study and
  // _view_game act on the selected game, not on the click position.
  game_list_->selectRow(index.row());
  game_list_->setCurrentIndex(index);
  if (context_menu_) {
    context_menu_->close();
  }
  context_menu_ = _build_game_context_menu();
  // pos is in viewport coordinates, as indexAt expects, so the viewport has to map it; mapping
  // from the table itself would be off by the headers. popup() returns at once, so the menu must
  // outlive this call and is held in a member.
  context_menu_->popup(game_list_->viewport()->mapToGlobal(pos));
}

void StudyGamesMainWindow::_import_sgf() {
  const auto path =
      prompts().open_file("Select SGF File", {{"SGF files", "*.sgf"}, {"All files", "*.*"}});
  if (!path) {
    return;
  }
  try {
    const std::int64_t game_id = games_db_->import_sgf_file(*path);
    _load_game_list();
    prompts().show_info("Success", fmt::format("Game imported successfully! (ID: {})", game_id));
  } catch (const std::exception& e) {
    logger().error("Failed to import game: {}", e.what());
    prompts().show_error("Error", fmt::format("Failed to import game: {}", e.what()));
  }
}

// The files are listed before anything is started, so a folder that cannot be read or holds no SGF
// files ends with a message and no import.
void StudyGamesMainWindow::_import_folder() {
  const auto folder = prompts().choose_folder("Select Folder with SGF Files");
  if (!folder) {
    return;
  }
  std::vector<std::filesystem::path> files;
  try {
    files = GamesImportJob::sgf_files_in(*folder);
  } catch (const std::exception& e) {
    logger().error("Failed to import folder: {}", e.what());
    prompts().show_error("Error", fmt::format("Failed to import folder: {}", e.what()));
    return;
  }
  if (files.empty()) {
    prompts().show_info("Info", "No SGF files found in folder");
    return;
  }
  // The job opens the collection by path, and its lambda copies the path and the file list, so it
  // refers neither to the window nor to games_db_.
  const std::filesystem::path collection = games_db_->path();
  _run_import(
      "Importing SGF Files",
      [collection, files](const GamesImportJob::Progress& progress,
                          const GamesImportJob::CancelCheck& cancelled) {
        return GamesImportJob(collection).import_files(files, progress, cancelled);
      },
      [](const ImportRunner::Outcome& outcome) {
        if (outcome.failure) {
          logger().error("Failed to import folder: {}", *outcome.failure);
          prompts().show_error("Error",
                               fmt::format("Failed to import folder: {}", *outcome.failure));
          return;
        }
        // Errors of single files go to the log; the message box gives only the number of imported
        // games.
        for (const auto& [file, error] : outcome.result.report.errors) {
          logger().warn("Failed to import {}: {}", file, error);
        }
        std::string text =
            fmt::format("Imported {} games successfully!", outcome.result.report.imported);
        if (outcome.result.cancelled) {
          // Files handled so far are the sum of the three results: 12 imported, 3 duplicates and 1
          // error out of 40 read "after 16 of 40 files".
          text += fmt::format("\n\nThe import was cancelled after {} of {} files.",
                              outcome.result.report.imported + outcome.result.report.duplicates +
                                  static_cast<int>(outcome.result.report.errors.size()),
                              outcome.result.report.total);
        }
        prompts().show_info("Success", text);
      });
}

void StudyGamesMainWindow::_import_zip() {
  const auto path = prompts().open_file("Select ZIP Archive",
                                        {{"ZIP archives", "*.zip"}, {"All files", "*.*"}});
  if (!path) {
    return;
  }
  _import_zip_archive(*path, "Importing ZIP Archive");
}

void StudyGamesMainWindow::_import_classics() {
  const ClassicGames& classics = classic_games();
  if (!classics.available()) {
    // problem is dereferenced without a check, so it must be set whenever available() is false.
    logger().error("Failed to import the classic games: {}", *classics.problem);
    prompts().show_error("Error", *classics.problem);
    return;
  }
  _import_zip_archive(classics.archive, "Importing the Classic Games");
}

// Serves both a ZIP the user picks and the classic games; only the archive and the title differ.
void StudyGamesMainWindow::_import_zip_archive(const std::filesystem::path& archive,
                                               const std::string& title) {
  const std::filesystem::path collection = games_db_->path();
  _run_import(
      title,
      [collection, archive](const GamesImportJob::Progress& progress,
                            const GamesImportJob::CancelCheck& cancelled) {
        return GamesImportJob(collection).import_zip(archive, progress, cancelled);
      },
      [archive](const ImportRunner::Outcome& outcome) {
        if (outcome.failure) {
          logger().error("Failed to import ZIP archive: {}", *outcome.failure);
          prompts().show_error("Error",
                               fmt::format("Failed to import ZIP archive: {}", *outcome.failure));
          return;
        }
        const ZipImportReport& report = outcome.result.report;
        for (const auto& [member, error] : report.errors) {
          logger().warn("Failed to import {}: {}", member, error);
        }
        // Duplicates and errors count as processed too: 30 imported, 8 duplicates and 2 errors out
        // of 100 give "cancelled after 40 of 100".
        const int processed =
            report.imported + report.duplicates + static_cast<int>(report.errors.size());
        std::string text =
            outcome.result.cancelled
                ? fmt::format("Import cancelled after {} of {} games in {}.\n\n", processed,
                              report.total, archive.filename().string())
                : fmt::format("{}: {} games checked.\n\n", archive.filename().string(),
                              report.total);
        text += fmt::format("Imported: {}\nDuplicates: {}\nErrors: {}", report.imported,
                            report.duplicates, report.errors.size());
        if (!report.errors.empty()) {
          // This newline and the one error_lines starts with leave a blank line between the counts
          // and the errors.
          text += "\n" + error_lines(report);
        }
        prompts().show_info(outcome.result.cancelled ? "Import Cancelled" : "Import Complete",
                            text);
      });
}

// Starts the job unless another import is under way, in which case job and finished are dropped
// after a message. finished runs for failed and cancelled imports too, so it must check the
// outcome itself.
void StudyGamesMainWindow::_run_import(const std::string& title, ImportRunner::Job job,
                                       std::function<void(const ImportRunner::Outcome&)> finished) {
  if (import_runner_) {
    prompts().show_info("Info", "An import is already running");
    return;
  }
  // The window may be gone when the outcome arrives. The guarded pointer then reads null, and
  // neither the reload nor the report runs.
  QPointer<StudyGamesMainWindow> self(this);
  import_runner_ = new ImportRunner(
      this, title, std::move(job),
      [self, finished = std::move(finished)](const ImportRunner::Outcome& outcome) {
        if (!self) {
          return;
        }
        // Cleared before the reload and the report, so the guard above no longer refuses a new
        // import by the time the report is on screen.
        self->import_runner_ = nullptr;
        if (!outcome.failure) {
          // A reload error is only logged, because the import itself has succeeded and its report
          // must still appear.
          try {
            self->_load_game_list();
          } catch (const std::exception& e) {
            logger().error("Failed to reload the game list: {}", e.what());
          }
        }
        finished(outcome);
      });
  // Started only after import_runner_ is set, since the callback resets that member when the
  // import ends.
  import_runner_->start();
}

}  // namespace vemu

#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "gui/background/polled_worker.h"
#include "gui/book/book_writer.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace vemu {

class GamesDatabase;

// The small dialog behind "📖 Export as Book (PDF)...": moves per diagram, diagrams per page,
// paper and whether commented side lines are printed. "Export..." asks for the file (through
// Prompts), then writes the book on a worker thread while the dialog shows that it is working;
// the interface thread polls the worker through the Scheduler every kPollMs. When the book is
// written the dialog closes and an information box names the file; a failure shows an error box
// ("Failed to export book: ...") and leaves no file. Destroying the dialog waits for the worker.
class BookExportDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kTitle = "Export as Book (PDF)";
  static constexpr int kPollMs = 50;

  // `sgf_text` is the record to print; `suggested_name` the file name the chooser proposes.
  BookExportDialog(QWidget* parent, std::string sgf_text, std::string suggested_name);
  ~BookExportDialog() override;

  // The choices as they stand in the dialog.
  BookOptions options() const;

  // What "Export..." does: asks for the file and starts the worker; nothing when cancelled.
  void _export();
  // Starts writing to `path` with the current choices (the chooser already answered).
  void start(const std::string& path);
  // Checks the worker; when it has ended, reports and closes the dialog. Returns true while it
  // runs. The scheduled polls call it; tests may call it directly.
  bool poll();
  // Blocks until the worker has ended (tests use it before the last poll).
  void wait_for_worker();
  bool is_running() const { return worker_.running(); }

  QSpinBox* moves_per_diagram() const { return moves_; }
  QComboBox* diagrams_per_page() const { return per_page_; }
  QComboBox* paper() const { return paper_; }
  QCheckBox* variations() const { return variations_; }

 private:
  struct Shared;

  std::string sgf_text_;
  std::string suggested_name_;
  std::string path_;
  QSpinBox* moves_ = nullptr;
  QComboBox* per_page_ = nullptr;
  QComboBox* paper_ = nullptr;
  QCheckBox* variations_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* export_button_ = nullptr;
  QPushButton* cancel_button_ = nullptr;
  std::shared_ptr<Shared> shared_;
  // Last, so that it stops the polls and waits for the writing before the rest goes.
  PolledWorker worker_;
};

// Opens the dialog for game `game_id` of `db` over `parent`; the dialog deletes itself when
// closed. Shows an error box and returns null when the game cannot be read.
BookExportDialog* open_book_export_dialog(QWidget* parent, GamesDatabase& db, std::int64_t game_id);

}  // namespace vemu

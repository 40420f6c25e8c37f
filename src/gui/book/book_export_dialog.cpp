/*
 * Collects the book choices in a modal dialog and has the PDF written on a worker thread. The
 * Export button runs _export, which asks for a path, and then start, which hands copies of the
 * record and the options to the worker. The thread leaves either a result or an error text in a
 * Shared block; poll, run on the interface thread, picks it up, closes the dialog and reports.
 * Games are read from the database before a dialog is created, so an unreadable game never opens
 * one.
 */
#include "gui/book/book_export_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <exception>
#include <mutex>
#include <stdexcept>

#include <fmt/format.h>

#include "core/util/logging.h"
#include "gui/toolkit/prompts.h"
#include "storage/games/games_database.h"

namespace vemu {

namespace {

spdlog::logger& logger() { return log("book"); }

}  // namespace

// What the worker and the interface thread share; it outlives whichever of them ends last.
struct BookExportDialog::Shared {
  // Guards both fields below; held only while they are stored or copied, not during the writing.
  std::mutex mutex;
  // Stays empty unless write_book_pdf returned, so poll takes its presence as success.
  std::optional<BookWriteResult> result;
  // The exception's text; it counts only when result is empty.
  std::string failure;
};

BookExportDialog::BookExportDialog(QWidget* parent, std::string sgf_text,
                                   std::string suggested_name)
    : QDialog(parent), sgf_text_(std::move(sgf_text)), suggested_name_(std::move(suggested_name)) {
  setObjectName("book_export_dialog");
  setWindowTitle(kTitle);
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  moves_ = new QSpinBox(this);
  moves_->setObjectName("moves_per_diagram");
  moves_->setRange(1, 1000);
  moves_->setValue(50);
  moves_->setAccessibleName("Moves per diagram");
  form->addRow("Moves per diagram:", moves_);
  per_page_ = new QComboBox(this);
  per_page_->setObjectName("diagrams_per_page");
  // The second argument is the item data that options() reads, so the label wording can change
  // without altering the layout.
  per_page_->addItem("1 (text under the diagram)", 1);
  per_page_->addItem("2 (text beside each diagram)", 2);
  per_page_->addItem("4 (2 × 2)", 4);
  per_page_->setAccessibleName("Diagrams per page");
  form->addRow("Diagrams per page:", per_page_);
  paper_ = new QComboBox(this);
  paper_->setObjectName("paper");
  // These texts are also the names options() passes to book_paper, so they must stay names it
  // knows.
  paper_->addItems({"A4", "Letter"});
  paper_->setAccessibleName("Paper");
  form->addRow("Paper:", paper_);
  layout->addLayout(form);
  variations_ = new QCheckBox("Print commented side lines as diagrams of their own", this);
  variations_->setObjectName("variations");
  variations_->setChecked(true);
  layout->addWidget(variations_);
  status_ = new QLabel(this);
  status_->setObjectName("status");
  layout->addWidget(status_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  export_button_ = new QPushButton("Export...", this);
  export_button_->setObjectName("export_button");
  export_button_->setDefault(true);
  cancel_button_ = new QPushButton("Cancel", this);
  cancel_button_->setObjectName("cancel_button");
  buttons->addWidget(export_button_);
  buttons->addWidget(cancel_button_);
  layout->addLayout(buttons);
  connect(export_button_, &QPushButton::clicked, this, [this] { _export(); });
  connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);
}

// Ends the worker while the members still exist, because its poll callback uses this dialog.
BookExportDialog::~BookExportDialog() { worker_.finish(); }

// Reads the widgets, so it belongs on the interface thread; start calls it before the work is
// handed over.
BookOptions BookExportDialog::options() const {
  BookOptions options;
  options.content.moves_per_diagram = moves_->value();
  options.content.variations = variations_->isChecked();
  options.layout.paper = book_paper(paper_->currentText().toStdString());
  options.layout.diagrams_per_page = per_page_->currentData().toInt();
  return options;
}

void BookExportDialog::_export() {
  if (is_running()) return;
  const auto path = prompts().save_file(kTitle, {{"PDF files", "*.pdf"}, {"All files", "*.*"}},
                                        "pdf", suggested_name_);
  if (!path) return;
  start(*path);
}

void BookExportDialog::start(const std::string& path) {
  if (is_running()) return;
  // Kept for the messages in poll; the worker gets its own copy.
  path_ = path;
  // A fresh block for each run, so a result or failure from an earlier run cannot be taken for
  // this one's.
  shared_ = std::make_shared<Shared>();
  // Nothing enables these again, since poll closes the dialog after success and failure alike.
  for (QWidget* widget : std::initializer_list<QWidget*>{moves_, per_page_, paper_, variations_,
                                                         export_button_, cancel_button_}) {
    widget->setEnabled(false);
  }
  status_->setText("Writing the book...");
  worker_.start(
      [shared = shared_, sgf = sgf_text_, options = options(), path] {
        try {
          BookWriteResult result = write_book_pdf(sgf, options, path);
          // Locked only after the slow writing is over, so a poll never waits for the whole book.
          std::lock_guard lock(shared->mutex);
          shared->result = std::move(result);
        } catch (const std::exception& e) {
          std::lock_guard lock(shared->mutex);
          shared->failure = e.what();
        }
      },
      [this] { return poll(); }, kPollMs);
}

bool BookExportDialog::poll() {
  // Without a running worker there is nothing to report, so an extra call after the end shows no
  // second message.
  if (!worker_.running()) return false;
  if (!worker_.work_done()) return true;
  // Finishes the worker before its outcome is read and the dialog closes.
  worker_.finish();
  std::optional<BookWriteResult> result;
  std::string failure;
  {
    // Copies both values out so that the lock is gone before a message box opens.
    std::lock_guard lock(shared_->mutex);
    result = shared_->result;
    failure = shared_->failure;
  }
  // Used for failures too, so the dialog's result code does not tell whether a book was written.
  accept();
  if (result) {
    logger().info("Book written to {} ({} pages)", path_, result->pages);
    prompts().show_info(
        "Success", fmt::format("The book was written to {} ({} pages).", path_, result->pages));
  } else {
    logger().error("Failed to export book: {}", failure);
    prompts().show_error("Error", fmt::format("Failed to export book: {}", failure));
  }
  return false;
}

void BookExportDialog::wait_for_worker() { worker_.wait_for_work(); }

BookExportDialog* open_book_export_dialog(QWidget* parent, GamesDatabase& db,
                                          std::int64_t game_id) {
  std::optional<std::string> sgf;
  try {
    if (const auto row = db.get_game(game_id)) sgf = row->get_text("SGF");
    // Sends a missing game through the same log entry and error box as a database error.
    if (!sgf) throw std::runtime_error("no game with ID " + std::to_string(game_id));
  } catch (const std::exception& e) {
    logger().error("Failed to export book: {}", e.what());
    prompts().show_error("Error", fmt::format("Failed to export book: {}", e.what()));
    return nullptr;
  }
  auto* dialog = new BookExportDialog(parent, std::move(*sgf), fmt::format("game-{}.pdf", game_id));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Returns at once, unlike exec(); the caller gets the dialog while it is still open.
  dialog->show();
  return dialog;
}

}  // namespace vemu

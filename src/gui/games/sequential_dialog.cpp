/*
 * Asks in a modal dialog how many moves are memorised at a time. The box starts from the caller's
 * settings, and save() writes the choice to the database and then back to those settings.
 */
#include "gui/games/sequential_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "gui/games/study_games_settings.h"
#include "gui/shell/shell_widgets.h"
#include "storage/games/study_database.h"

namespace vemu {

SequentialDialog::SequentialDialog(QWidget* parent, StudyDatabase& study_db,
                                   StudyGamesSettings& settings)
    : QDialog(parent), study_db_(study_db), settings_(settings) {
  setObjectName(QStringLiteral("sequential_dialog"));
  setWindowTitle(QStringLiteral("Sequential Memorization Settings"));
  setModal(true);
  resize(350, 180);

  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("🧠 Sequential Memorization Configuration"), this);
  title->setFont(QFont(QStringLiteral("Arial"), 11, QFont::Bold));
  layout->addWidget(title);

  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Memorize moves at a time:"), this));
  chunk_size_ = new QSpinBox(this);
  chunk_size_->setObjectName(QStringLiteral("chunk_size"));
  chunk_size_->setRange(5, 30);
  // The box clamps to 5-30: a setting of 40 is shown as 30, and saving then stores 30.
  chunk_size_->setValue(settings.sequential_chunk_size);
  row->addWidget(chunk_size_);
  row->addStretch(1);
  layout->addLayout(row);

  auto* note = new QLabel(QStringLiteral("(5-30 moves per chunk)"), this);
  note->setFont(QFont(QStringLiteral("Arial"), 9));
  note->setStyleSheet(QStringLiteral("color: gray;"));
  layout->addWidget(note);
  layout->addStretch(1);

  shell::add_save_cancel_row(this, layout, [this] { save(); });
}

// Updates settings_ only after the database write has returned, then closes the dialog with the
// result configure() looks for.
void SequentialDialog::save() {
  study_db_.set_setting("sequential_chunk_size", std::to_string(chunk_size_->value()));
  settings_.sequential_chunk_size = chunk_size_->value();
  accept();
}

bool SequentialDialog::configure(QWidget* parent, StudyDatabase& study_db,
                                 StudyGamesSettings& settings) {
  SequentialDialog dialog(parent, study_db, settings);
  // Without a parent there is nothing to centre on, and the position is left to Qt.
  if (parent != nullptr) {
    dialog.move(parent->geometry().center() - dialog.rect().center());
  }
  // Blocks until the dialog is closed; true means save() has run.
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace vemu

/*
 * Asks for the game a study starts with and returns it as an optional number. The constructor
 * builds the controls, `ask` runs the dialog, and `_ok` copies the spin box value into `chosen_`
 * before accepting. Cancelling leaves `chosen_` empty, which `ask` reports as absent.
 */
#include "gui/games/starting_game_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/games/sr_dialogs.h"
#include "gui/shell/shell_widgets.h"

namespace vemu {

using shell::named_font;
using shell::qs;

StartingGameDialog::StartingGameDialog(QWidget* parent, int max_games) : QDialog(parent) {
  // A count of 0 or less becomes 1, so the label reads (1-1) and the spin box still has a value to
  // offer.
  max_games = std::max(1, max_games);
  setObjectName("starting_game_dialog");
  setWindowTitle("Select Starting Game");
  setModal(true);
  resize(350, 150);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  auto* title = new QLabel("Sequential Mode - Starting Game", this);
  title->setFont(named_font("Arial", 11, true));
  layout->addWidget(title);

  auto* row = new QHBoxLayout;
  auto* label = new QLabel(qs("Start from game # (1-" + std::to_string(max_games) + "):"), this);
  label->setFont(named_font("Arial", 10));
  row->addWidget(label);
  number_ = new QSpinBox(this);
  number_->setObjectName("starting_game_number");
  number_->setAccessibleName("Starting game number");
  number_->setRange(1, max_games);
  number_->setValue(1);
  number_->setMinimumWidth(number_->fontMetrics().averageCharWidth() * 6 + 30);
  row->addWidget(number_);
  row->addStretch(1);
  layout->addLayout(row);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("ok_button");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("cancel_button");
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] { _ok(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void StartingGameDialog::_ok() {
  // Text still being edited is parsed first, so `value()` is a number within the range even if the
  // box was left empty or half typed.
  number_->interpretText();
  chosen_ = number_->value();
  accept();
}

std::optional<int> StartingGameDialog::ask(QWidget* parent, int max_games) {
  StartingGameDialog dialog(parent, max_games);
  center_over_parent(&dialog);
  // "Cancel" and the frame's close button both end in a result other than Accepted, so both give
  // an absent number.
  if (dialog.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  return dialog.chosen();
}

}  // namespace vemu

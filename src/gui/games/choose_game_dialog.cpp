/*
 * Lets the student pick one game of the collection for a repetition and hands back its ID. The
 * constructor fills a table once from the database, and ask runs the dialog modally and turns its
 * outcome into an optional ID. The button and a double click both go through _select, which stores
 * the choice before it closes the dialog. Cancelling stores nothing.
 */
#include "gui/games/choose_game_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "gui/games/sr_dialogs.h"
#include "gui/shell/shell_widgets.h"
#include "gui/toolkit/prompts.h"
#include "storage/games/games_database.h"

namespace vemu {

using shell::named_font;
using shell::qs;

ChooseGameDialog::ChooseGameDialog(QWidget* parent, GamesDatabase& games_db, int repetition_number)
    : QDialog(parent) {
  const std::string rep = std::to_string(repetition_number);
  setObjectName("choose_game_dialog");
  setWindowTitle(qs("Choose Game (Repetition #" + rep + ")"));
  setModal(true);
  resize(600, 400);

  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(qs("Select Game for Repetition #" + rep), this);
  heading->setFont(named_font("Arial", 11, true));
  layout->addWidget(heading);

  table_ = new QTreeWidget(this);
  table_->setObjectName("choose_game_table");
  table_->setAccessibleName("Games");
  table_->setRootIsDecorated(false);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The scroll bar is shown even for a short list, so the width left for the columns does not
  // depend on the number of games.
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  table_->setHeaderLabels({"#", "Black", "White", "Result", "Date"});
  const int widths[] = {50, 150, 150, 80, 100};
  for (int column = 0; column < 5; ++column) {
    table_->setColumnWidth(column, widths[column]);
  }
  // Fifteen rows visible.
  table_->setMinimumHeight(table_->header()->sizeHint().height() +
                           15 * (table_->fontMetrics().height() + 4));
  for (const Row& game : games_db.get_all_games()) {
    auto* item = new QTreeWidgetItem(table_);
    const std::int64_t id = game.int_or("Game_ID", 0);
    item->setText(0, QString::number(id));
    // The ID is kept as a number beside its text, so _select reads it back without parsing what
    // the column shows. A record without an ID gets 0.
    item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(id));
    item->setText(1, qs(game.text_or("Black_Player", "Unknown")));
    item->setText(2, qs(game.text_or("White_Player", "Unknown")));
    item->setText(3, qs(game.text_or("Result", "")));
    item->setText(4, qs(game.text_or("Game_Date", "")));
  }
  layout->addWidget(table_, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* select = new QPushButton("Select Game", this);
  select->setObjectName("select_game_button");
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("cancel_button");
  buttons->addWidget(select);
  buttons->addWidget(cancel);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  connect(select, &QPushButton::clicked, this, [this] { _select(); });
  connect(table_, &QTreeWidget::itemDoubleClicked, this, [this] { _select(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ChooseGameDialog::_select() {
  // Single selection mode means at most one item here, so taking the front one below loses
  // nothing.
  const QList<QTreeWidgetItem*> selected = table_->selectedItems();
  if (selected.isEmpty()) {
    prompts().show_warning("Warning", "Please select a game");
    return;
  }
  // Set before accept(), because ask reads chosen() as soon as exec() returns with Accepted.
  chosen_ = selected.front()->data(0, Qt::UserRole).toLongLong();
  accept();
}

std::optional<std::int64_t> ChooseGameDialog::ask(QWidget* parent, GamesDatabase& games_db,
                                                  int repetition_number) {
  ChooseGameDialog dialog(parent, games_db, repetition_number);
  center_over_parent(&dialog);
  // Cancel, Escape and closing the dialog all end here as rejected, so the caller needs to test
  // only for an absent value.
  if (dialog.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  return dialog.chosen();
}

}  // namespace vemu

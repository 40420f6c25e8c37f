/*
 * Builds a read-only table from the statistics rows handed to the constructor, followed by a total
 * row summed along the way. One helper writes both kinds of row, so its cells must keep the order
 * of headings(), which also sets the number of columns. The rows are not kept, so later tries do
 * not change an open dialog.
 */
#include "gui/problems/problems_statistics_dialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gui/shell/shell_widgets.h"

namespace vemu {

using shell::qs;

const QStringList& ProblemsStatisticsDialog::headings() {
  static const QStringList list = {"Level",  "Type",     "Problems",
                                   "Solved", "Attempts", "Success Rate"};
  return list;
}

ProblemsStatisticsDialog::ProblemsStatisticsDialog(QWidget* parent,
                                                   const std::vector<ProblemStatisticsRow>& rows)
    : QDialog(parent) {
  setObjectName("problems_statistics_dialog");
  setWindowTitle("Problem Statistics");
  // The dialog deletes itself when closed, so it must be created with new and its pointer must not
  // be used afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(620, 420);
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel("📊 Solved problems, attempts and success rate", this);
  heading->setFont(shell::named_font("Arial", 12, true));
  layout->addWidget(heading);

  // One row more than the data, for the total; without data the table holds just that row.
  table_ = new QTableWidget(static_cast<int>(rows.size()) + 1, headings().size(), this);
  table_->setObjectName("problems_statistics_table");
  table_->setAccessibleName("Problem statistics by level and type");
  table_->setHorizontalHeaderLabels(headings());
  table_->verticalHeader()->setVisible(false);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table_->horizontalHeader()->setStretchLastSection(true);
  ProblemStatisticsRow total;
  total.level = "All";
  total.type = "";
  auto put = [this](int row, const ProblemStatisticsRow& r) {
    const QStringList cells = {qs(r.level),
                               qs(r.type),
                               QString::number(r.problems),
                               QString::number(r.solved_problems),
                               QString::number(r.attempts),
                               QString::number(r.success_rate()) + "%"};
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      // The first two columns are text; the figures from column 2 on are aligned right so that
      // their digits line up.
      if (c >= 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table_->setItem(row, c, item);
    }
  };
  int row = 0;
  for (const auto& r : rows) {
    put(row++, r);
    total.problems += r.problems;
    total.solved_problems += r.solved_problems;
    total.attempts += r.attempts;
    // This sum has no column of its own; it completes the total, whose rate comes from
    // success_rate() on the summed figures and not from averaging the percentages above.
    total.solved_attempts += r.solved_attempts;
  }
  // After the loop `row` equals rows.size(), the index of the last row.
  put(row, total);
  QFont bold = table_->font();
  bold.setBold(true);
  // item() returns null for a cell never set, so the total must be written before its font is
  // changed.
  for (int c = 0; c < table_->columnCount(); ++c) table_->item(row, c)->setFont(bold);
  layout->addWidget(table_, 1);

  auto* close = new QPushButton("Close", this);
  close->setObjectName("problems_statistics_close");
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  layout->addWidget(close, 0, Qt::AlignRight);
}

}  // namespace vemu

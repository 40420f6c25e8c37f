#pragma once

#include <QDialog>
#include <vector>

#include "storage/problems/problems_database.h"

class QTableWidget;

namespace vemu {

// "Problem Statistics": per level and type the problems stored, solved, the tries and the
// success rate, with a total row; the figures are read when the dialog is built.
class ProblemsStatisticsDialog : public QDialog {
  Q_OBJECT

 public:
  ProblemsStatisticsDialog(QWidget* parent, const std::vector<ProblemStatisticsRow>& rows);

  QTableWidget* table() const { return table_; }

  // The column headings, in order.
  static const QStringList& headings();

 private:
  QTableWidget* table_;
};

}  // namespace vemu

#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "storage/lessons/lessons_database.h"
#include "storage/sqlite_row.h"

class QTreeWidget;

namespace vemu {

// "Joseki Lessons": the active lessons of the lesson store in a table (title, difficulty,
// category, variation count, creator) with "▶ Start Lesson", "ℹ️ View Details" and "Close".
//
// A store error while listing is logged and shows as no lessons. "▶ Start Lesson" closes the
// list and hands the selected lesson's row to `start`. "ℹ️ View Details" shows the lesson with
// its variations, read in full from the store. Without a selection both warn "No Selection".
//
// The dialog is modal; the caller runs exec(). Tests select a row of table() and call the
// handlers.
class JosekiLessonList : public QDialog {
 public:
  using Start = std::function<void(const Row& lesson)>;

  // `db` must outlive the dialog.
  JosekiLessonList(QWidget* parent, LessonsDatabase& db, Start start);

  void _start_lesson();
  void _view_details();

  // The lesson rows as listed (empty when there are none or the store failed).
  const std::vector<Row>& lessons() const { return lessons_; }
  // The table; null when there are no lessons.
  QTreeWidget* table() const { return table_; }

  // The text of "ℹ️ View Details" for a lesson row and, when known, its variations.
  static std::string details_text(const Row& lesson,
                                  const std::vector<LessonVariation>* variations);

 private:
  const Row* _selected() const;

  LessonsDatabase& db_;
  Start start_;
  std::vector<Row> lessons_;
  QTreeWidget* table_ = nullptr;
};

}  // namespace vemu

#pragma once

#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "storage/lessons/lessons_database.h"

class QComboBox;
class QTreeWidget;

namespace vemu {

// Opens the joseki screen's lesson form over `parent`: for a new lesson when `lesson_id` is
// absent, otherwise for that lesson. `creator` becomes the creator of a new lesson (an edited
// lesson keeps its own); the two lists fill the form's difficulty and category choices;
// `refresh_callback` is to be called after every successful save. The form records variations by
// play on the joseki board, so the joseki screen that hosts the editor supplies this opener
// (its _show_lesson_form). The opener may throw; the editor shows the error.
using LessonFormOpener = std::function<void(
    QWidget* parent, std::optional<std::int64_t> lesson_id, const std::string& creator,
    const std::vector<std::string>& difficulty_levels, const std::vector<std::string>& categories,
    std::function<void()> refresh_callback)>;

// The teacher's list of joseki lessons: a panel that lists the active lessons of the lessons
// store, filters them by difficulty, deletes them (after asking) and opens the lesson form to
// create or edit one. Every change goes to the store at once and the list is reloaded after it;
// every store error is shown in an error box and the panel stays usable. Boxes go through the
// process-wide Prompts.
class LessonsEditor : public QWidget {
  Q_OBJECT

 public:
  // The creator name written into lessons made here.
  static constexpr const char* kCreator = "Admin";
  // The difficulty levels and categories the editor offers, in order.
  static const std::vector<std::string>& difficulty_levels();
  static const std::vector<std::string>& categories();

  // Builds the panel inside `parent` and fills the list. `open_lesson_form` is the joseki
  // screen's lesson form (empty when the editor runs without one: New and Edit then say the form
  // is not available). The lessons come from `db_path`, or from the default lessons file when
  // absent; the constructor throws what the store throws when the file cannot be opened.
  explicit LessonsEditor(QWidget* parent, LessonFormOpener open_lesson_form = {},
                         std::optional<std::filesystem::path> db_path = std::nullopt);

  // Releases the lesson store; the hosting window calls it before it closes. Afterwards the
  // buttons do nothing.
  void cleanup();

  // "🔄 Refresh" (also the filter, and after every save or deletion): reloads the table.
  void _refresh_lessons();
  // "➕ New Lesson", "✏️ Edit", "🗑️ Delete".
  void _new_lesson();
  void _edit_lesson();
  void _delete_lesson();

  QComboBox* difficulty_filter() const { return difficulty_filter_; }
  QTreeWidget* table() const { return table_; }

 private:
  void _build();
  // The id and title of the selected row, or absent without a selection.
  std::optional<std::pair<std::int64_t, std::string>> _selected() const;
  void _open_form(std::optional<std::int64_t> lesson_id);

  LessonFormOpener open_lesson_form_;
  std::optional<LessonsDatabase> lessons_db_;
  QComboBox* difficulty_filter_ = nullptr;
  QTreeWidget* table_ = nullptr;
};

}  // namespace vemu

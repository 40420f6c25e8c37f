/*
 * Fills a modal table with the stored lessons and turns the selected row into a started lesson or
 * a text of details. The constructor reads the rows once into lessons_ and adds one top-level item
 * per row in the same order, so a table index is also an index into lessons_. Both handlers go
 * through _selected(), which depends on that match. Starting works from the listed row alone,
 * while the details read the whole record again and fall back to the listed row.
 */
#include "gui/joseki/joseki_lesson_list.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>

#include "core/util/logging.h"
#include "gui/joseki/joseki_lesson_form.h"
#include "gui/shell/shell_widgets.h"
#include "gui/toolkit/prompts.h"

namespace vemu {

using shell::named_font;
using shell::qs;

namespace {

spdlog::logger& list_log() { return log("joseki_lessons"); }

// An absent value becomes an empty string; details_text() tests for that to leave out optional
// sections.
std::string text_of(const Row& row, const char* column) {
  return row.get_text(column).value_or("");
}

}  // namespace

JosekiLessonList::JosekiLessonList(QWidget* parent, LessonsDatabase& db, Start start)
    : QDialog(parent), db_(db), start_(std::move(start)) {
  setObjectName("joseki_lesson_list");
  setWindowTitle("Joseki Lessons");
  setModal(true);
  resize(700, 550);

  // The rows are read before the widgets because the result decides between two layouts. A failed
  // read ends in the same layout as a store without lessons.
  try {
    lessons_ = db_.get_all_lessons();
  } catch (const std::exception& e) {
    list_log().error("Failed to load lessons: {}", e.what());
    lessons_.clear();
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  auto* heading = new QLabel("📚 Joseki Lessons", this);
  heading->setFont(named_font("Arial", 14, true));
  layout->addWidget(heading);

  // Created ahead of the branch because both layouts place this button, each in its own row.
  auto* close = shell::make_button(this, "Close", "lesson_list_close", 10, true);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  if (lessons_.empty()) {
    auto* empty = new QLabel(
        "No lessons available yet\n\nTeacher can create lessons using Create New Lesson button",
        this);
    empty->setObjectName("no_lessons");
    empty->setFont(named_font("Arial", 12));
    empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(empty, 1);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(close);
    row->addStretch(1);
    layout->addLayout(row);
    // table_ stays null on this path, so _selected() must check it before use.
    return;
  }

  table_ = new QTreeWidget(this);
  table_->setObjectName("lesson_table");
  table_->setAccessibleName("Joseki lessons");
  table_->setRootIsDecorated(false);
  table_->setUniformRowHeights(true);
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  table_->setHeaderLabels({"Title", "Difficulty", "Category", "Variations", "Creator"});
  const int widths[] = {250, 90, 90, 80, 100};
  for (int column = 0; column < 5; ++column) table_->setColumnWidth(column, widths[column]);
  // Items are added in the order of lessons_ and sorting stays off. Sorting the table would break
  // the index lookup in _selected().
  for (const Row& lesson : lessons_) {
    auto* item = new QTreeWidgetItem(
        {qs(text_of(lesson, "title")), qs(text_of(lesson, "difficulty")),
         qs(text_of(lesson, "category")), qs(text_of(lesson, "variation_count")),
         qs(text_of(lesson, "creator"))});
    table_->addTopLevelItem(item);
  }
  // Room for 18 rows plus the header: a row hint of 20 pixels gives 360 plus the header height.
  // Row 0 exists here, since an empty list has already returned.
  table_->setMinimumHeight(table_->sizeHintForRow(0) * 18 + table_->header()->height());
  layout->addWidget(table_, 1);

  auto* buttons = new QHBoxLayout();
  auto* start_button = shell::make_button(this, "▶ Start Lesson", "lesson_list_start", 0, true);
  auto* details = shell::make_button(this, "ℹ️ View Details", "lesson_list_details", 0, true);
  buttons->addWidget(start_button);
  buttons->addWidget(details);
  buttons->addStretch(1);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  connect(start_button, &QPushButton::clicked, this, [this] { _start_lesson(); });
  connect(details, &QPushButton::clicked, this, [this] { _view_details(); });
  connect(table_, &QTreeWidget::itemDoubleClicked, this, [this] { _start_lesson(); });
}

// Returns a pointer into lessons_, or null without a table, a selection or a matching index. It
// holds only as long as lessons_ is not changed.
const Row* JosekiLessonList::_selected() const {
  if (!table_) return nullptr;
  const auto items = table_->selectedItems();
  if (items.isEmpty()) return nullptr;
  const int index = table_->indexOfTopLevelItem(items.front());
  if (index < 0 || index >= static_cast<int>(lessons_.size())) return nullptr;
  return &lessons_[static_cast<std::size_t>(index)];
}

void JosekiLessonList::_start_lesson() {
  const Row* lesson = _selected();
  if (!lesson) {
    prompts().show_warning("No Selection", "Please select a lesson to start!");
    return;
  }
  // The row is copied so that the callback does not depend on the list's storage. accept() comes
  // first, so the dialog is already hidden when the callback runs.
  const Row chosen = *lesson;
  accept();
  if (start_) start_(chosen);
}

std::string JosekiLessonList::details_text(const Row& lesson,
                                           const std::vector<LessonVariation>* variations) {
  std::string text = "📚 " + text_of(lesson, "title") + "\n\n";
  text += "📊 Difficulty: " + text_of(lesson, "difficulty") + "\n";
  text += "📂 Category: " + text_of(lesson, "category") + "\n";
  text += "✍️ Creator: " + text_of(lesson, "creator") + "\n";
  // Keeps the first ten characters, which cuts a text of the form YYYY-MM-DD hh:mm:ss down to its
  // day; a shorter text is kept whole.
  text += "📅 Created: " + text_of(lesson, "created_date").substr(0, 10);
  if (const std::string modified = text_of(lesson, "modified_date"); !modified.empty()) {
    text += "\n📝 Modified: " + modified.substr(0, 10);
  }
  if (const std::string tags = text_of(lesson, "tags"); !tags.empty()) {
    text += "\n\n🏷️ Tags: " + tags;
  }
  if (const std::string description = text_of(lesson, "description"); !description.empty()) {
    text += "\n\n📖 Description:\n" + description;
  }
  if (const std::string notes = text_of(lesson, "notes"); !notes.empty()) {
    text += "\n\n📝 Notes:\n" + notes;
  }
  // Loaded variations are counted directly; otherwise the row's own count is used, and a missing
  // one shows as 0.
  const std::string count = variations ? std::to_string(variations->size())
                                       : text_of(lesson, "variation_count");
  text += "\n\n📊 Variations: " + (count.empty() ? std::string("0") : count);
  if (variations && !variations->empty()) {
    text += "\n\nVariations:";
    int number = 1;
    for (const LessonVariation& variation : *variations) {
      text += "\n  " + std::to_string(number++) + ". " +
              JosekiLessonForm::moves_text(variation.moves);
      if (!variation.comment.empty()) text += "\n     💬 " + variation.comment;
    }
  }
  return text;
}

void JosekiLessonList::_view_details() {
  const Row* lesson = _selected();
  if (!lesson) {
    prompts().show_warning("No Selection", "Please select a lesson!");
    return;
  }
  // The list's rows carry only the count; the variations are read with the whole lesson.
  std::optional<LessonRecord> full;
  // full stays empty when the row has no id or the read throws. The details then come from the
  // listed row, with the count but no moves.
  if (const auto id = lesson->get_int("id")) {
    try {
      full = db_.get_lesson(*id);
    } catch (const std::exception& e) {
      list_log().error("Failed to load lesson {}: {}", *id, e.what());
    }
  }
  prompts().show_info("Lesson Details",
                      full ? details_text(full->lesson, &full->variations)
                           : details_text(*lesson, nullptr));
}

}  // namespace vemu

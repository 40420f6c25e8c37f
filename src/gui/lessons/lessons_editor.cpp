/*
 * Shows the stored lessons in a filterable table and turns the buttons into store calls or a
 * request for the lesson form. The table is a copy of the store's rows: each reload empties it and
 * queries again with the current filter, and the lesson id travels in the row's item data so that
 * Edit and Delete can find their lesson. The store sits in an optional that cleanup() empties, and
 * the button handlers test it first. Errors from the store's queries and from the form opener are
 * logged and shown in a box.
 */
#include "gui/lessons/lessons_editor.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

#include "core/util/logging.h"
#include "gui/shell/shell_widgets.h"
#include "gui/toolkit/prompts.h"

namespace vemu {

using shell::make_button;
using shell::named_font;
using shell::qs;

namespace {

spdlog::logger& editor_log() { return log("lessons_editor"); }

// Serves both as the first entry of the filter and as the value _refresh_lessons compares with to
// drop the filter, so the two uses must stay the same text.
constexpr const char* kAll = "All";

}  // namespace

// The texts fill the filter and are also what _refresh_lessons passes to the store as the
// difficulty, so changing the wording here changes which stored lessons a filter entry finds.
const std::vector<std::string>& LessonsEditor::difficulty_levels() {
  static const std::vector<std::string> levels = {"25-21 kyu", "20-16 kyu", "15-11 kyu",
                                                  "10-6 kyu",  "5-1 kyu",   "1-3 dan",
                                                  "4-7 dan"};
  return levels;
}

const std::vector<std::string>& LessonsEditor::categories() {
  static const std::vector<std::string> names = {"Opening",   "4-4 Point", "3-4 Point",
                                                 "3-3 Point", "5-3 Point", "5-4 Point",
                                                 "Star Point", "Other"};
  return names;
}

// The store is opened before the widgets are made, so a failure to open leaves the constructor at
// once. _build() must come before the first load, which reads the filter and fills the table.
LessonsEditor::LessonsEditor(QWidget* parent, LessonFormOpener open_lesson_form,
                             std::optional<std::filesystem::path> db_path)
    : QWidget(parent), open_lesson_form_(std::move(open_lesson_form)) {
  setObjectName("lessons_editor");
  lessons_db_.emplace(db_path);
  _build();
  _refresh_lessons();
}

// Emptying the optional destroys the store object; the handlers then find no store and return,
// while the rows already in the table stay visible.
void LessonsEditor::cleanup() { lessons_db_.reset(); }

void LessonsEditor::_build() {
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel("📚 Lessons Editor", this);
  heading->setObjectName("lessons_editor_heading");
  heading->setFont(named_font("Arial", 14, true));
  layout->addWidget(heading);

  auto* panes = new QSplitter(Qt::Horizontal, this);
  layout->addWidget(panes, 1);

  auto* left = new QWidget(panes);
  auto* left_layout = new QVBoxLayout(left);
  left_layout->setContentsMargins(0, 0, 0, 0);
  auto* filters = new QGroupBox("Filters", left);
  auto* filter_layout = new QHBoxLayout(filters);
  filter_layout->addWidget(new QLabel("Difficulty:", filters));
  difficulty_filter_ = new QComboBox(filters);
  difficulty_filter_->setObjectName("difficulty_filter");
  difficulty_filter_->setAccessibleName("Difficulty");
  difficulty_filter_->addItem(kAll);
  for (const std::string& level : difficulty_levels()) {
    difficulty_filter_->addItem(qs(level));
  }
  difficulty_filter_->setMinimumContentsLength(15);
  // Connected after the entries are added: the first addItem moves the current index from −1 to 0
  // and emits this signal, which would run _refresh_lessons while table_ is still null.
  connect(difficulty_filter_, &QComboBox::currentIndexChanged, this,
          [this] { _refresh_lessons(); });
  filter_layout->addWidget(difficulty_filter_);
  filter_layout->addStretch(1);
  left_layout->addWidget(filters);

  table_ = new QTreeWidget(left);
  table_->setObjectName("lessons_table");
  table_->setAccessibleName("Lessons");
  table_->setRootIsDecorated(false);
  table_->setColumnCount(4);
  table_->setHeaderLabels({"ID", "Title", "Difficulty", "Category"});
  const int widths[] = {50, 200, 100, 100};
  for (int column = 0; column < 4; ++column) {
    table_->setColumnWidth(column, widths[column]);
  }
  table_->header()->setStretchLastSection(false);
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  left_layout->addWidget(table_, 1);

  auto* buttons = new QHBoxLayout();
  // Pairs each button's text and object name with the member function it runs, so one loop makes
  // and connects all three.
  const struct {
    const char* text;
    const char* name;
    void (LessonsEditor::*action)();
  } actions[] = {{"➕ New Lesson", "new_lesson_button", &LessonsEditor::_new_lesson},
                 {"✏️ Edit", "edit_lesson_button", &LessonsEditor::_edit_lesson},
                 {"🗑️ Delete", "delete_lesson_button", &LessonsEditor::_delete_lesson}};
  for (const auto& a : actions) {
    QPushButton* button = make_button(left, a.text, a.name, 0, true);
    connect(button, &QPushButton::clicked, this, a.action);
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  QPushButton* refresh = make_button(left, "🔄 Refresh", "refresh_lessons_button", 0, true);
  connect(refresh, &QPushButton::clicked, this, &LessonsEditor::_refresh_lessons);
  buttons->addWidget(refresh);
  left_layout->addLayout(buttons);

  auto* info = new QLabel(
      "📝 Select a lesson and click 'Edit' to open the lesson editor\n\nThe editor allows you "
      "to:\n• Edit lesson details\n• Add variations by clicking on the board\n• Remove "
      "variations\n\nClick 'New Lesson' to create a new lesson from scratch.",
      panes);
  info->setObjectName("lessons_editor_info");
  info->setFont(named_font("Arial", 10));
  info->setStyleSheet("color: #555;");
  info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  info->setWordWrap(true);
  info->setMaximumWidth(400);
  info->setMargin(10);

  panes->addWidget(left);
  panes->addWidget(info);
  // The list and the help text share extra width 1 to 2, but the text is capped at 400 pixels.
  panes->setStretchFactor(0, 1);
  panes->setStretchFactor(1, 2);
}

// The table is cleared before the query, so a failed load leaves it empty instead of showing old
// rows. Clearing also drops the selection, so after a reload a row must be selected again before
// Edit or Delete.
void LessonsEditor::_refresh_lessons() {
  if (!lessons_db_) {
    return;
  }
  table_->clear();
  const std::string difficulty = difficulty_filter_->currentText().toStdString();
  std::vector<Row> lessons;
  try {
    // An absent difficulty asks for lessons of all levels; otherwise the entry's text is the
    // filter, for example "5-1 kyu".
    lessons = lessons_db_->get_all_lessons(
        difficulty == kAll ? std::nullopt : std::optional<std::string>(difficulty));
  } catch (const std::exception& e) {
    editor_log().error("Failed to load lessons: {}", e.what());
    prompts().show_error("Error", std::string("Failed to load lessons: ") + e.what());
    return;
  }
  for (const Row& lesson : lessons) {
    const auto id = lesson.get_int("id");
    const auto title = lesson.get_text("title");
    const auto level = lesson.get_text("difficulty");
    const auto category = lesson.get_text("category");
    // A row lacking one of the four values is skipped with a warning and the rest still load; the
    // dereferences below rely on this check.
    if (!id || !title || !level || !category) {
      editor_log().warn("Lesson record without id, title, difficulty or category left out");
      continue;
    }
    auto* item = new QTreeWidgetItem(
        table_, QStringList{QString::number(*id), qs(*title), qs(*level), qs(*category)});
    // The id is kept as a number in the item's data, where _selected() reads it, so the lookup
    // does not depend on the text of the ID column.
    item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(*id));
  }
}

// The id comes from the data stored on column 0 and the title from the text of column 1, so both
// must stay in those columns. The result is a copy that outlives the row itself.
std::optional<std::pair<std::int64_t, std::string>> LessonsEditor::_selected() const {
  const QList<QTreeWidgetItem*> selected = table_->selectedItems();
  if (selected.isEmpty()) {
    return std::nullopt;
  }
  const QTreeWidgetItem* item = selected.front();
  return std::make_pair(static_cast<std::int64_t>(item->data(0, Qt::UserRole).toLongLong()),
                        item->text(1).toStdString());
}

void LessonsEditor::_open_form(std::optional<std::int64_t> lesson_id) {
  if (!open_lesson_form_) {
    prompts().show_error("Error", "Lesson editor not available");
    return;
  }
  // The form may call back after a save when this panel is already gone; the guarded pointer then
  // reads null and the reload is skipped.
  QPointer<LessonsEditor> self(this);
  try {
    open_lesson_form_(window(), lesson_id, kCreator, difficulty_levels(), categories(), [self] {
      if (self) {
        self->_refresh_lessons();
      }
    });
  } catch (const std::exception& e) {
    editor_log().error("Failed to open lesson editor: {}", e.what());
    prompts().show_error("Error", std::string("Failed to open lesson editor: ") + e.what());
  }
}

// An absent id is what tells the form to make a new lesson.
void LessonsEditor::_new_lesson() {
  if (lessons_db_) {
    _open_form(std::nullopt);
  }
}

void LessonsEditor::_edit_lesson() {
  if (!lessons_db_) {
    return;
  }
  const auto selected = _selected();
  if (!selected) {
    prompts().show_warning("No Selection", "Please select a lesson to edit");
    return;
  }
  _open_form(selected->first);
}

void LessonsEditor::_delete_lesson() {
  if (!lessons_db_) {
    return;
  }
  // The id and title are copied before the question is asked, so the lesson named in the box is
  // the one deleted, whatever happens to the selection meanwhile.
  const auto selected = _selected();
  if (!selected) {
    prompts().show_warning("No Selection", "Please select a lesson to delete");
    return;
  }
  if (!prompts().ask_yes_no("Confirm Delete", "Delete lesson:\n\n" + selected->second +
                                                  "\n\nThis cannot be undone!")) {
    return;
  }
  try {
    lessons_db_->delete_lesson(selected->first);
  } catch (const std::exception& e) {
    editor_log().error("Failed to delete lesson {}: {}", selected->first, e.what());
    prompts().show_error("Error", std::string("Failed to delete: ") + e.what());
    // Nothing is reloaded after a failure, so the table and its selection stay as they were and
    // the user can try again.
    return;
  }
  prompts().show_info("Success", "Lesson deleted");
  _refresh_lessons();
}

}  // namespace vemu

/*
 * Lets a teacher compose or edit a lesson: texts, two choices and a list of variations taken from
 * the moves played on the host's board. The constructor builds the widgets, fills them from an
 * existing record if one is given, and then switches the host to teacher input. Variations live in
 * a vector that the visible list mirrors row by row, and nothing reaches the database before
 * saving. Saving, cancelling, closing and destruction all lead to switching teacher input off, and
 * finished_ makes sure this happens once.
 */
#include "gui/joseki/joseki_lesson_form.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <exception>

#include "core/util/logging.h"
#include "gui/shell/shell_widgets.h"
#include "gui/toolkit/prompts.h"

namespace vemu {

using shell::named_font;
using shell::qs;

namespace {

spdlog::logger& form_log() { return log("joseki_lessons"); }

// A bold field label; labels of multi-line fields stand at the top of their row.
QLabel* field_label(QWidget* parent, const std::string& text, bool top = false) {
  auto* label = new QLabel(qs(text), parent);
  label->setFont(named_font("Arial", 10, true));
  label->setAlignment(Qt::AlignLeft | (top ? Qt::AlignTop : Qt::AlignVCenter));
  return label;
}

// The height is fixed from the widget's own font: `lines` line heights plus 12 pixels. The width
// is a minimum only, so the area can grow sideways with the form.
QPlainTextEdit* text_area(QWidget* parent, const QString& name, int lines, int chars) {
  auto* area = new QPlainTextEdit(parent);
  area->setObjectName(name);
  area->setWordWrapMode(QTextOption::WordWrap);
  const QFontMetrics metrics(area->font());
  area->setFixedHeight(metrics.lineSpacing() * lines + 12);
  area->setMinimumWidth(metrics.averageCharWidth() * chars);
  return area;
}

// A stored value that is not among the offered choices is appended and selected. Otherwise the box
// would keep another choice, and the next save would silently replace the lesson's value.
void choose(QComboBox* box, const std::string& value) {
  int index = box->findText(qs(value));
  if (index < 0) {
    box->addItem(qs(value));
    index = box->count() - 1;
  }
  box->setCurrentIndex(index);
}

}  // namespace

// Coordinates are written as a column letter and a row number without skipping I, so a move of
// colour "B" at x 4, y 3 reads "B(D,3)" and x 9 gives I. An empty list gives an empty text.
std::string JosekiLessonForm::moves_text(const std::vector<VariationMove>& moves) {
  std::string text;
  for (const VariationMove& move : moves) {
    if (!text.empty()) text += " → ";
    // The bounds keep the computed letter within A to Z; coordinates outside them, such as 0, are
    // written as a pass.
    if (move.x < 1 || move.x > 26 || move.y < 1) {
      text += move.color + "(pass)";
      continue;
    }
    text += move.color + "(" + static_cast<char>('A' + move.x - 1) + "," +
            std::to_string(move.y) + ")";
  }
  return text;
}

std::string JosekiLessonForm::variation_line(int number, const LessonVariation& variation) {
  return std::to_string(number) + ". [" + variation.position_eval + "] " +
         moves_text(variation.moves);
}

// Passing a lesson selects editing, and leaving it out selects creation. The widgets must exist
// before _fill() writes to them. Teacher input is switched on last: if an earlier step throws, the
// destructor does not run, and nothing would switch it off again.
JosekiLessonForm::JosekiLessonForm(QWidget* parent, LessonsDatabase& db,
                                   std::optional<LessonRecord> lesson, std::string creator,
                                   const std::vector<std::string>& difficulty_levels,
                                   const std::vector<std::string>& categories,
                                   std::function<void()> refresh, LessonFormHost host)
    : QWidget(parent, Qt::Window),
      db_(db),
      creator_(std::move(creator)),
      refresh_(std::move(refresh)),
      host_(std::move(host)) {
  setObjectName("lesson_form");
  // Closing the form also deletes it, so it has to be created on the heap and must not be used by
  // its creator after it has closed.
  setAttribute(Qt::WA_DeleteOnClose);
  if (lesson) lesson_id_ = lesson->lesson.get_int("id");
  setWindowTitle(lesson ? "Edit Lesson" : "Create New Lesson");
  resize(550, 600);
  _build(difficulty_levels, categories);
  if (lesson) _fill(*lesson);
  // Just right of the joseki window, same top.
  if (parent) {
    const QRect frame = parent->window()->frameGeometry();
    if (frame.isValid()) move(frame.right() + 10, frame.top());
  }
  if (host_.set_teacher_input) host_.set_teacher_input(true);
}

// The host's callback can run as late as this, so whatever it refers to must still be usable when
// the form is destroyed, including when the parent destroys it.
JosekiLessonForm::~JosekiLessonForm() {
  // A form destroyed with its parent still gives the board back to normal play.
  if (!finished_ && host_.set_teacher_input) host_.set_teacher_input(false);
}

// Fields are laid out in two columns. A label is placed at the current row and the widget that
// completes the row advances the counter, so a new field has to keep that pairing or later rows
// will overlap.
void JosekiLessonForm::_build(const std::vector<std::string>& difficulty_levels,
                              const std::vector<std::string>& categories) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(10, 10, 10, 10);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(6);
  int row = 0;

  auto* banner = new QLabel("🎯 Teacher Mode: Click on board to add moves", this);
  banner->setObjectName("teacher_banner");
  banner->setFont(named_font("Arial", 10, true));
  banner->setStyleSheet(
      "QLabel { background: #e3f2fd; color: #1976d2; border: 1px solid #90caf9; padding: 6px; }");
  grid->addWidget(banner, row++, 0, 1, 2);

  grid->addWidget(field_label(this, "Title:"), row, 0);
  title_ = new QLineEdit(this);
  title_->setObjectName("lesson_title");
  title_->setMinimumWidth(QFontMetrics(title_->font()).averageCharWidth() * 60);
  grid->addWidget(title_, row++, 1);

  grid->addWidget(field_label(this, "Description:", true), row, 0);
  description_ = text_area(this, "lesson_description", 3, 60);
  grid->addWidget(description_, row++, 1);

  auto* choices = new QHBoxLayout();
  difficulty_ = new QComboBox(this);
  difficulty_->setObjectName("lesson_difficulty");
  category_ = new QComboBox(this);
  category_->setObjectName("lesson_category");
  for (const auto& level : difficulty_levels) difficulty_->addItem(qs(level));
  for (const auto& category : categories) category_->addItem(qs(category));
  difficulty_->setCurrentIndex(difficulty_levels.empty() ? -1 : 0);
  // The second category is preselected when there are at least two, the only one when there is
  // one, and none when the list is empty.
  category_->setCurrentIndex(categories.size() > 1 ? 1 : (categories.empty() ? -1 : 0));
  const int choice_width = QFontMetrics(difficulty_->font()).averageCharWidth() * 15 + 30;
  difficulty_->setMinimumWidth(choice_width);
  category_->setMinimumWidth(choice_width);
  grid->addWidget(field_label(this, "Difficulty:"), row, 0);
  choices->addWidget(difficulty_);
  choices->addSpacing(12);
  choices->addWidget(field_label(this, "Category:"));
  choices->addWidget(category_);
  choices->addStretch(1);
  grid->addLayout(choices, row++, 1);

  grid->addWidget(field_label(this, "Tags:"), row, 0);
  tags_ = new QLineEdit(this);
  tags_->setObjectName("lesson_tags");
  grid->addWidget(tags_, row++, 1);
  auto* tags_hint = new QLabel("(comma-separated)", this);
  tags_hint->setFont(named_font("Arial", 8));
  tags_hint->setStyleSheet("color: grey;");
  grid->addWidget(tags_hint, row++, 1);

  grid->addWidget(field_label(this, "Notes:", true), row, 0);
  notes_ = text_area(this, "lesson_notes", 3, 60);
  grid->addWidget(notes_, row++, 1);

  grid->addWidget(field_label(this, "Variations:", true), row, 0);
  variation_list_ = new QListWidget(this);
  variation_list_->setObjectName("lesson_variations");
  variation_list_->setAccessibleName("Variations");
  variation_list_->setFont(named_font("Arial", 9));
  variation_list_->setMinimumHeight(QFontMetrics(variation_list_->font()).lineSpacing() * 8 + 8);
  grid->addWidget(variation_list_, row++, 1);
  // The counter has already moved past the list, so row - 1 is the list's own row; it takes the
  // spare height when the window grows.
  grid->setRowStretch(row - 1, 1);

  // The evaluation has no input field: _add_current() asks the host for the stored one.
  auto* eval_note = new QLabel("Position Eval: автоматически из базы joseki", this);
  eval_note->setStyleSheet("color: grey;");
  grid->addWidget(eval_note, row++, 1);

  auto* variation_buttons = new QHBoxLayout();
  auto* add = shell::make_button(this, "➕ Add Current", "lesson_add_current", 0, true);
  auto* remove = shell::make_button(this, "➖ Remove", "lesson_remove_variation", 0, true);
  variation_buttons->addWidget(add);
  variation_buttons->addWidget(remove);
  variation_buttons->addStretch(1);
  grid->addLayout(variation_buttons, row++, 1);

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  grid->addWidget(line, row++, 0, 1, 2);

  auto* bottom = new QHBoxLayout();
  auto* save = shell::make_button(this, "💾 Save", "lesson_save", 0, true);
  auto* cancel = shell::make_button(this, "Cancel", "lesson_cancel", 0, true);
  bottom->addStretch(1);
  bottom->addWidget(save);
  bottom->addWidget(cancel);
  grid->addLayout(bottom, row++, 0, 1, 2);

  connect(add, &QPushButton::clicked, this, [this] { _add_current(); });
  connect(remove, &QPushButton::clicked, this, [this] { _remove_selected(); });
  connect(save, &QPushButton::clicked, this, [this] { _save(); });
  connect(cancel, &QPushButton::clicked, this, [this] { _cancel(); });
}

// Missing texts become empty fields, but a missing difficulty or category leaves the choice that
// _build() preselected. The variations are copied whole, so their evaluation and side flag survive
// an edit unchanged.
void JosekiLessonForm::_fill(const LessonRecord& lesson) {
  const Row& row = lesson.lesson;
  title_->setText(qs(row.get_text("title").value_or("")));
  description_->setPlainText(qs(row.get_text("description").value_or("")));
  if (const auto difficulty = row.get_text("difficulty")) choose(difficulty_, *difficulty);
  if (const auto category = row.get_text("category")) choose(category_, *category);
  tags_->setText(qs(row.get_text("tags").value_or("")));
  notes_->setPlainText(qs(row.get_text("notes").value_or("")));
  variations_ = lesson.variations;
  _renumber();
}

// Rebuilds the list from variations_, which keeps list row i equal to vector index i;
// _remove_selected() relies on this. Shown numbers start at 1.
void JosekiLessonForm::_renumber() {
  variation_list_->clear();
  int number = 1;
  for (const LessonVariation& variation : variations_) {
    variation_list_->addItem(qs(variation_line(number++, variation)));
  }
}

// Appends the moves now on the board as a new variation. It copies them, so later play on the
// board does not alter what was added, and adding the same moves twice gives two entries.
void JosekiLessonForm::_add_current() {
  if (finished_) return;
  const std::vector<JosekiMove> played = host_.moves ? host_.moves() : std::vector<JosekiMove>{};
  if (played.empty()) {
    prompts().show_warning("No Variation", "Play some moves on the board first!");
    return;
  }
  LessonVariation variation;
  for (const JosekiMove& move : played) variation.moves.push_back({move.color, move.x, move.y});
  // "even" stays in place when the host offers no lookup, has no stored value or throws. A failed
  // lookup is logged and does not stop the variation from being added.
  variation.position_eval = "even";
  if (host_.stored_eval) {
    try {
      if (const auto stored = host_.stored_eval(played)) variation.position_eval = *stored;
    } catch (const std::exception& e) {
      form_log().error("Failed to read the position's evaluation: {}", e.what());
    }
  }
  variation.side_flag = "joseki";
  // The push comes first because the new size is the number to show: with two entries already
  // there, the third is listed as 3. The local variable has been moved from, so the line is built
  // from back().
  variations_.push_back(std::move(variation));
  variation_list_->addItem(
      qs(variation_line(static_cast<int>(variations_.size()), variations_.back())));
}

void JosekiLessonForm::_remove_selected() {
  if (finished_) return;
  const int row = variation_list_->currentRow();
  // A Qt list can have a current row with nothing selected, so the selection is tested too;
  // otherwise the button could remove an entry that is not highlighted.
  if (row < 0 || row >= static_cast<int>(variations_.size()) ||
      variation_list_->selectedItems().isEmpty()) {
    return;
  }
  variations_.erase(variations_.begin() + row);
  // Later entries move up by one, so their numbers change: after removing 2 of 3, the former 3
  // becomes 2.
  _renumber();
}

// Checks the title and the variations before touching the database, then creates or updates
// depending on lesson_id_. On a warning or a failure the form stays open with its contents and
// with teacher input still on, so the teacher can correct and try again.
void JosekiLessonForm::_save() {
  if (finished_) return;
  LessonData data;
  // Trimming comes before the check, so a title made only of spaces is refused like an empty one.
  data.title = title_->text().trimmed().toStdString();
  if (data.title.empty()) {
    prompts().show_warning("Required", "Please enter a title");
    return;
  }
  if (variations_.empty()) {
    prompts().show_warning("Required", "Please add at least one variation");
    return;
  }
  data.description = description_->toPlainText().trimmed().toStdString();
  data.difficulty = difficulty_->currentText().toStdString();
  data.category = category_->currentText().toStdString();
  data.creator = creator_;
  data.tags = tags_->text().trimmed().toStdString();
  data.notes = notes_->toPlainText().trimmed().toStdString();
  data.variations = variations_;
  try {
    if (lesson_id_) {
      if (!db_.update_lesson(*lesson_id_, data)) {
        // An update that finds no lesson is turned into an exception so that it takes the same
        // path as a database error: logged, shown, and the form kept open.
        throw std::runtime_error("Lesson ID " + std::to_string(*lesson_id_) + " not found");
      }
      prompts().show_info("Success", "Lesson updated successfully!");
    } else {
      const std::int64_t id = db_.create_lesson(data);
      prompts().show_info("Success",
                          "Lesson created successfully! (ID: " + std::to_string(id) + ")");
    }
  } catch (const std::exception& e) {
    form_log().error("Failed to save lesson: {}", e.what());
    prompts().show_error("Error", std::string("Failed to save lesson:\n") + e.what());
    return;
  }
  // _finish() closes the form and thereby schedules its deletion, so the callback is copied to a
  // local first and no member is used afterwards. It runs once teacher input is already off.
  auto refresh = refresh_;
  _finish();
  if (refresh) refresh();
}

void JosekiLessonForm::_cancel() {
  if (finished_) return;
  _finish();
}

void JosekiLessonForm::_finish() {
  if (finished_) return;
  // Set before the calls below, because close() leads to closeEvent(), which would otherwise
  // switch teacher input off a second time.
  finished_ = true;
  if (host_.set_teacher_input) host_.set_teacher_input(false);
  close();
}

// Reached both from the window's own close button and from close() in _finish(). Only in the first
// case is finished_ still false, and then teacher input is switched off here; unsaved changes are
// dropped without a question.
void JosekiLessonForm::closeEvent(QCloseEvent* event) {
  // The close button is Cancel.
  if (!finished_) {
    finished_ = true;
    if (host_.set_teacher_input) host_.set_teacher_input(false);
  }
  QWidget::closeEvent(event);
}

}  // namespace vemu

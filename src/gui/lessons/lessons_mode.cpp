/*
 * Runs a lesson on a drawn board: it builds the panels, lists the stored lessons, starts one with
 * fresh counters and clock, and routes board clicks to the stage in progress. A start goes from a
 * list row to a lesson id, to the loaded record, to the reset of the lesson state and then to the
 * first stage. Drawing and click handling share the same margin and cell size, with points counted
 * from 1 on the board and from 0 in the pixel arithmetic. The clock and the red crosses use timers
 * whose callbacks hold guarded pointers, and the destructor cancels them as well.
 */
#include "gui/lessons/lessons_mode.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <cmath>
#include <exception>

#include "core/util/logging.h"
#include "gui/shell/shell_widgets.h"
#include "gui/toolkit/canvas.h"
#include "gui/toolkit/prompts.h"
#include "storage/lessons/starter_lessons.h"

namespace vemu {

using shell::make_button;
using shell::named_font;
using shell::qs;

namespace {

spdlog::logger& mode_log() { return log("lessons_mode"); }

// Starter lessons are added only when no path was given and the file was just created, so a file
// the caller names is left as it is. A failure while adding them is logged and the opened store is
// still returned.
LessonsDatabase open_lessons(const std::optional<std::filesystem::path>& db_path,
                             const Clock& clock) {
  LessonsDatabase db(db_path, clock);
  // A lessons file made on the first start gets a few lessons to begin with.
  if (!db_path && db.created_file()) {
    try {
      add_starter_lessons(db);
    } catch (const std::exception& e) {
      mode_log().error("Failed to add starter lessons: {}", e.what());
    }
  }
  return db;
}

}  // namespace

// The widgets must exist before the list is loaded and the board drawn, since those calls write to
// lesson_list_ and canvas_. No lesson starts here; the board shows whatever board_ holds at the
// outset.
LessonsMode::LessonsMode(QWidget* parent_frame, nlohmann::json settings, QObject* study_window,
                         std::optional<std::filesystem::path> db_path, const Clock& clock)
    : QObject(parent_frame),
      parent_frame_(parent_frame),
      settings_(std::move(settings)),
      study_window_(study_window),
      clock_(clock),
      lessons_db_(open_lessons(db_path, clock)) {
  setObjectName("lessons_mode");
  _build();
  _load_lessons_list();
  _draw_board();
  mode_log().info("LessonsMode initialized");
}

// Cancels the stage timers, the cross timers and the clock tick, so the scheduler keeps no work
// for this object.
LessonsMode::~LessonsMode() {
  Scheduler& timers = scheduler();
  _cancel_stage_timers();
  for (TimerHandle handle : cross_timers_) {
    timers.cancel(handle);
  }
  timers.cancel(clock_timer_);
}

// --- Layout ---

void LessonsMode::_build() {
  auto* outer = new QHBoxLayout(parent_frame_);
  outer->setContentsMargins(5, 5, 5, 5);
  outer->setSpacing(5);
  // The left panel takes the extra width; the right one has stretch 0 and a fixed width.
  outer->addWidget(_build_left_panel(parent_frame_), 1);
  outer->addWidget(_build_right_panel(parent_frame_), 0);
}

QWidget* LessonsMode::_build_left_panel(QWidget* parent) {
  auto* panel = new QWidget(parent);
  panel->setObjectName("lessons_left_panel");
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(5, 5, 5, 5);

  // The lesson's header: its title and level stay in view for the whole lesson, while the
  // messages area moves on to the stages.
  header_label_ = new QLabel(panel);
  header_label_->setObjectName("lesson_header");
  header_label_->setFont(named_font("Arial", 11, true));
  header_label_->setTextFormat(Qt::PlainText);
  layout->addWidget(header_label_);

  canvas_ = new Canvas(panel, kCanvasSize, kCanvasSize);
  canvas_->setObjectName("lessons_board");
  canvas_->setAccessibleName("Дошка уроку");
  canvas_->set_background("#DEB887");
  // The fixed size keeps the board's pixels in step with the margin and cell size that
  // _on_board_click uses to turn a click back into a point.
  canvas_->setFixedSize(kCanvasSize, kCanvasSize);
  connect(canvas_, &Canvas::clicked, this, [this](int x, int y) { _on_board_click(x, y); });
  layout->addWidget(canvas_, 0, Qt::AlignLeft | Qt::AlignTop);

  auto* controls = new QHBoxLayout();
  controls->setSpacing(3);
  // Each entry ties a text and an object name to a member function, so a further button needs just
  // one more entry and its method.
  const struct {
    const char* text;
    const char* name;
    void (LessonsMode::*action)();
  } stage_buttons[] = {{"⏮ Початок уроку", "restart_lesson_button", &LessonsMode::_restart_lesson},
                       {"⏭ Наступний крок", "next_stage_button", &LessonsMode::_next_stage},
                       {"⏪ Попередній крок", "prev_stage_button", &LessonsMode::_prev_stage}};
  // The row must fit beside the board in the selector's window: a compact font for its buttons.
  const QFont row_font = named_font("Arial", 9);
  for (const auto& b : stage_buttons) {
    QPushButton* button = make_button(panel, b.text, b.name, 0, true);
    button->setFont(row_font);
    connect(button, &QPushButton::clicked, this, b.action);
    controls->addWidget(button);
  }
  controls->addStretch(1);
  // The text shown before the first lesson; _update_clock_label replaces it once the timer starts.
  clock_label_ = new QLabel("⏱ 00:00", panel);
  clock_label_->setObjectName("lesson_clock");
  clock_label_->setFont(named_font("Arial", 10, true));
  controls->addWidget(clock_label_);
  QPushButton* settings = make_button(panel, "⚙ Налаштування", "settings_button", 0, true);
  settings->setFont(row_font);
  connect(settings, &QPushButton::clicked, this, &LessonsMode::_show_settings);
  controls->addWidget(settings);
  layout->addLayout(controls);

  auto* navigation = new QHBoxLayout();
  auto* nav_label = new QLabel("Навігація варіантом:", panel);
  nav_label->setFont(row_font);
  navigation->addWidget(nav_label);
  const struct {
    const char* text;
    const char* name;
    void (LessonsMode::*action)();
  } nav_buttons[] = {{"⏮ Початок", "nav_start_button", &LessonsMode::_nav_start},
                     {"◀ Назад", "nav_back_button", &LessonsMode::_nav_back},
                     {"▶ Вперед", "nav_forward_button", &LessonsMode::_nav_forward},
                     {"⏭ Кінець", "nav_end_button", &LessonsMode::_nav_end}};
  for (const auto& b : nav_buttons) {
    QPushButton* button = make_button(panel, b.text, b.name, 0, true);
    button->setFont(row_font);
    connect(button, &QPushButton::clicked, this, b.action);
    navigation->addWidget(button);
  }
  navigation->addStretch(1);
  layout->addLayout(navigation);
  layout->addStretch(1);
  return panel;
}

QWidget* LessonsMode::_build_right_panel(QWidget* parent) {
  auto* panel = new QWidget(parent);
  panel->setObjectName("lessons_right_panel");
  panel->setFixedWidth(300);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 5, 0, 5);

  auto* message_box = new QGroupBox("Системні повідомлення", panel);
  auto* message_layout = new QVBoxLayout(message_box);
  messages_ = new QPlainTextEdit(message_box);
  messages_->setObjectName("lesson_messages");
  messages_->setAccessibleName("Системні повідомлення");
  messages_->setReadOnly(true);
  messages_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  messages_->setFont(named_font("Arial", 10));
  messages_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Eight lines of the chosen font plus 12 pixels, so the font has to be set before this line.
  messages_->setFixedHeight(QFontMetrics(messages_->font()).lineSpacing() * 8 + 12);
  message_layout->addWidget(messages_);
  layout->addWidget(message_box);

  auto* comment_box = new QGroupBox("Коментарі", panel);
  auto* comment_layout = new QVBoxLayout(comment_box);
  comments_ = new QPlainTextEdit(comment_box);
  comments_->setObjectName("lesson_comments");
  comments_->setAccessibleName("Коментарі");
  comments_->setReadOnly(true);
  comments_->setFont(named_font("Arial", 9));
  comments_->setFixedHeight(QFontMetrics(comments_->font()).lineSpacing() * 8 + 12);
  comment_layout->addWidget(comments_);
  layout->addWidget(comment_box);

  auto* lessons_box = new QGroupBox("Уроки", panel);
  auto* lessons_layout = new QVBoxLayout(lessons_box);
  QPushButton* standard =
      make_button(lessons_box, "📚 Стандартний урок", "standard_lesson_button", 0, true);
  connect(standard, &QPushButton::clicked, this, &LessonsMode::_select_standard_lesson);
  lessons_layout->addWidget(standard);
  QPushButton* summary =
      make_button(lessons_box, "🎯 Підсумковий урок", "summary_lesson_button", 0, true);
  connect(summary, &QPushButton::clicked, this, &LessonsMode::_select_summary_lesson);
  lessons_layout->addWidget(summary);
  lesson_list_ = new QListWidget(lessons_box);
  lesson_list_->setObjectName("lesson_list");
  lesson_list_->setAccessibleName("Уроки");
  lesson_list_->setFont(named_font("Arial", 9));
  // Titles carry two languages; long ones wrap instead of scrolling sideways.
  lesson_list_->setWordWrap(true);
  lesson_list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lesson_list_->setMinimumHeight(QFontMetrics(lesson_list_->font()).lineSpacing() * 10 + 8);
  // The item is turned into its row, which is also the index of its id in lesson_ids_; sorting or
  // inserting into the list widget alone would start the wrong lesson.
  connect(lesson_list_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { _start_lesson_at(lesson_list_->row(item)); });
  lessons_layout->addWidget(lesson_list_);
  layout->addWidget(lessons_box, 1);
  return panel;
}

// --- Lesson list and lesson start ---

void LessonsMode::_load_lessons_list() {
  // The list widget and lesson_ids_ are parallel: entry n of one belongs to entry n of the other,
  // so they are cleared and filled together.
  lesson_list_->clear();
  lesson_ids_.clear();
  try {
    for (const Row& row : lessons_db_.get_all_lessons()) {
      lesson_ids_.push_back(row.int_or("id", 0));
      lesson_list_->addItem(
          qs(row.text_or("title", "") + " (" + row.text_or("difficulty", "") + ")"));
    }
  } catch (const std::exception& e) {
    mode_log().error("Failed to load lessons: {}", e.what());
    // An error can strike after some rows were added; clearing both again avoids a partial list.
    lesson_list_->clear();
    lesson_ids_.clear();
  }
}

// Starts nothing by itself; it asks the student to choose a lesson from the list below.
void LessonsMode::_select_standard_lesson() { _show_message("Виберіть урок зі списку нижче"); }

void LessonsMode::_select_summary_lesson() {
  prompts().show_info("Підсумковий урок", "Функція в розробці.\nБуде готово найближчим часом!");
}

// Without a current row the list reports −1, which _start_lesson_at turns away.
void LessonsMode::_start_selected_lesson() { _start_lesson_at(lesson_list_->currentRow()); }

// A row outside the list is ignored silently. An exception from the store and an absent lesson
// both leave the optional empty, so they end in the same error box, but only the exception is
// logged.
void LessonsMode::_start_lesson_at(int row) {
  if (row < 0 || row >= static_cast<int>(lesson_ids_.size())) {
    return;
  }
  std::optional<LessonRecord> lesson;
  try {
    lesson = lessons_db_.get_lesson(lesson_ids_[static_cast<std::size_t>(row)]);
  } catch (const std::exception& e) {
    mode_log().error("Failed to load lesson: {}", e.what());
  }
  if (!lesson) {
    prompts().show_error("Помилка", "Не вдалося завантажити урок");
    return;
  }
  _start_standard_lesson(*lesson);
}

// Resets the whole lesson state and enters the first stage. A lesson without variations is refused
// before anything is touched, so a lesson already running goes on undisturbed.
void LessonsMode::_start_standard_lesson(const LessonRecord& lesson) {
  if (lesson.variations.empty()) {
    prompts().show_warning("Увага", "Урок не містить варіантів!");
    return;
  }
  // Steps still scheduled for the previous lesson must not fire into the new one, so they are
  // cancelled before the state changes.
  _cancel_stage_timers();
  current_lesson_ = lesson;
  current_variation_index_ = 0;
  errors_count_ = 0;
  // The lesson works on its own copy of the repetition setting, taken at the start; restarting the
  // lesson takes it afresh.
  L1_current_ = L1_;
  variation_times_.clear();
  variation_errors_.clear();
  variation_start_time_.reset();
  lesson_finished_ = false;
  guess_mode_active_ = false;
  _start_timer();
  const Row& row = lesson.lesson;
  header_label_->setText(
      qs("📚 " + row.text_or("title", "") + "   📊 " + row.text_or("difficulty", "")));
  _show_message(
      "📚 Урок: " + row.text_or("title", "") + "\n📊 Рівень: " + row.text_or("difficulty", "") +
      "\n📂 Категорія: " + row.text_or("category", "") + "\n\n⏱ Таймер запущено\nПочинаємо урок...");
  mode_log().info("Lesson started: {}", row.text_or("title", ""));
  // Comes last, because the stage starts from the lesson, index and counters set above.
  _start_variation_stage();
}

void LessonsMode::_restart_lesson() {
  if (current_lesson_) {
    // A copy is passed because _start_standard_lesson takes a reference and assigns to
    // current_lesson_; passing the member itself would make it assign from its own contents.
    const LessonRecord lesson = *current_lesson_;
    _start_standard_lesson(lesson);
  }
}

// --- Messages ---

void LessonsMode::_show_message(const std::string& text) { messages_->setPlainText(qs(text)); }

// Shows the variation's general comment followed by one line per commented move. Without a lesson,
// or with an index outside its variations, the text stays empty and the box is cleared.
void LessonsMode::_show_comments(int variation_index) {
  std::string text;
  if (current_lesson_ && variation_index >= 0 &&
      variation_index < static_cast<int>(current_lesson_->variations.size())) {
    const LessonVariation& variation =
        current_lesson_->variations[static_cast<std::size_t>(variation_index)];
    text = variation.comment;
    for (const auto& [index, comment] : variation.move_comments) {
      if (!text.empty()) {
        text += "\n";
      }
      // Move indices count from 0 and the display from 1: the comment stored for index 4 is shown
      // as "5. …".
      text += fmt::format("{}. {}", index + 1, comment);
    }
  }
  comments_->setPlainText(qs(text));
}

// --- Board ---

void LessonsMode::_draw_board() {
  // Everything but the red crosses, which stay on top until their own timers remove them.
  canvas_->delete_tag("board");
  // Nineteen lines have 18 gaps between them, so the last line lies 18 cells from the first.
  constexpr double kEnd = kMargin + 18 * kCell;
  for (int i = 0; i < 19; ++i) {
    const double at = kMargin + i * kCell;
    canvas_->create_line(at, kMargin, at, kEnd, {.fill = "black", .tags = {"board", "grid"}});
    canvas_->create_line(kMargin, at, kEnd, at, {.fill = "black", .tags = {"board", "grid"}});
  }
  for (int sx : {3, 9, 15}) {
    for (int sy : {3, 9, 15}) {
      const double cx = kMargin + sx * kCell;
      const double cy = kMargin + sy * kCell;
      canvas_->create_oval(cx - 3, cy - 3, cx + 3, cy + 3,
                           {.fill = "black", .outline = "black", .tags = {"board", "star"}});
    }
  }
  for (int x = 1; x <= 19; ++x) {
    for (int y = 1; y <= 19; ++y) {
      const Stone stone = board_.get_stone(x, y);
      if (!stone.is_black() && !stone.is_white()) {
        continue;
      }
      // Board points count from 1, hence the − 1: point (1, 1) lies exactly on the margin corner.
      const double cx = kMargin + (x - 1) * kCell;
      const double cy = kMargin + (y - 1) * kCell;
      canvas_->create_oval(cx - 10, cy - 10, cx + 10, cy + 10,
                           {.fill = stone.is_black() ? "black" : "white",
                            .outline = "black",
                            .width = 2,
                            .tags = {"board", "stone"}});
    }
  }
  // The items just drawn lie above older ones, so crosses still on show are lifted back over the
  // stones and lines.
  canvas_->raise("error_cross");
}

// In the practice stage the position is rebuilt before drawing; in other stages board_ is drawn as
// it stands.
void LessonsMode::_refresh_board() {
  if (current_stage_ == STAGE_PRACTICE_MOVES) {
    _rebuild_practice_board();
  }
  _draw_board();
}

void LessonsMode::_draw_red_cross(int x, int y) {
  const double cx = kMargin + (x - 1) * kCell;
  const double cy = kMargin + (y - 1) * kCell;
  // The serial gives each cross its own tag, so its timer removes just its two strokes, even when
  // a second cross stands on the same point. The shared tag lets _draw_board raise them together.
  const QString tag = QString("error_cross_%1").arg(++cross_serial_);
  const ItemOptions options{.fill = "red", .width = 3, .tags = {"error_cross", tag}};
  canvas_->create_line(cx - 8, cy - 8, cx + 8, cy + 8, options);
  canvas_->create_line(cx - 8, cy + 8, cx + 8, cy - 8, options);
  QPointer<LessonsMode> self(this);
  cross_timers_.push_back(scheduler().after(kCrossMs, [self, tag] {
    if (self) {
      self->canvas_->delete_tag(tag);
    }
  }));
}

// Rounds the click to the nearest intersection: 3.4 cells from the margin gives index 3 and so
// point 4, and a click 0.4 cells outside the first line still counts as that line. Clicks further
// out, on an occupied point, or in a stage that takes no moves do nothing.
void LessonsMode::_on_board_click(int px, int py) {
  const int column = static_cast<int>(std::nearbyint((px - kMargin) / static_cast<double>(kCell)));
  const int row = static_cast<int>(std::nearbyint((py - kMargin) / static_cast<double>(kCell)));
  // The test is on the rounded index, so the half cell around the outer lines still belongs to the
  // board.
  if (column < 0 || column > 18 || row < 0 || row > 18) {
    return;
  }
  const int x = column + 1;
  const int y = row + 1;
  const Stone stone = board_.get_stone(x, y);
  if (stone.is_black() || stone.is_white()) {
    return;
  }
  if (current_stage_ == STAGE_PRACTICE_MOVES) {
    _practice_click(x, y);
  } else if (_is_guess_stage()) {
    _guess_click(x, y);
  }
}

// --- Clock ---

std::int64_t LessonsMode::_seconds_since(Clock::time_point start) const {
  // The cast drops the fraction, so 59.9 seconds count as 59.
  return std::chrono::duration_cast<std::chrono::seconds>(clock_.now() - start).count();
}

void LessonsMode::_start_timer() {
  // A restart can find a tick still pending; without cancelling it, two chains of ticks would run
  // side by side.
  scheduler().cancel(clock_timer_);
  lesson_start_time_ = clock_.now();
  timer_running_ = true;
  _update_clock_label();
  QPointer<LessonsMode> self(this);
  clock_timer_ = scheduler().after(kClockTickMs, [self] {
    if (self) {
      self->_tick_clock();
    }
  });
}

void LessonsMode::_tick_clock() {
  // The timer that has just fired is spent, so its handle is cleared first; 0 stands for no
  // pending tick.
  clock_timer_ = 0;
  if (!timer_running_) {
    return;
  }
  _update_clock_label();
  QPointer<LessonsMode> self(this);
  // Each timer fires once and sets the next. The label is worked out from the start time and not
  // by counting ticks, so a late tick does not make the clock lose time.
  clock_timer_ = scheduler().after(kClockTickMs, [self] {
    if (self) {
      self->_tick_clock();
    }
  });
}

// Clears the flag as well as the timer, so a tick that still arrives ends without setting another.
// The label keeps the last time shown.
void LessonsMode::_stop_timer() {
  timer_running_ = false;
  scheduler().cancel(clock_timer_);
  clock_timer_ = 0;
}

void LessonsMode::_update_clock_label() {
  // Held at zero in case the clock reads earlier than the start. Minutes are not folded into
  // hours: 125 seconds show as 02:05 and 3600 as 60:00.
  const std::int64_t seconds = std::max<std::int64_t>(0, _seconds_since(lesson_start_time_));
  clock_label_->setText(qs(fmt::format("⏱ {:02d}:{:02d}", seconds / 60, seconds % 60)));
}

// --- Settings ---

void LessonsMode::_show_settings() {
  // A second press brings the open dialog to the front, so there is one dialog at a time.
  if (settings_dialog_) {
    settings_dialog_->raise();
    return;
  }
  auto* dialog = new QDialog(parent_frame_ ? parent_frame_->window() : nullptr);
  settings_dialog_ = dialog;
  dialog->setObjectName("lessons_settings_dialog");
  // Closing destroys the dialog with its children, the spin box among them; the Save button is a
  // child too, so it reads the spin box while both exist.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle("Налаштування уроків");
  dialog->setWindowModality(Qt::WindowModal);
  dialog->resize(400, 200);
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(20, 20, 20, 20);

  auto* heading = new QLabel("Налаштування режиму уроків", dialog);
  heading->setFont(named_font("Arial", 12, true));
  layout->addWidget(heading);

  auto* row = new QHBoxLayout();
  row->addWidget(new QLabel("Кількість повторень:", dialog));
  settings_spin_ = new QSpinBox(dialog);
  settings_spin_->setObjectName("repetitions_spin");
  settings_spin_->setRange(1, 10);
  settings_spin_->setValue(L1_);
  row->addWidget(settings_spin_);
  row->addWidget(new QLabel("(за замовчуванням: 3)", dialog));
  row->addStretch(1);
  layout->addLayout(row);

  auto* note = new QLabel(
      "Кількість разів, яку потрібно повторити варіант\nу режимі Guess Next. При кожній "
      "помилці\nдодається 1 штрафне повторення.",
      dialog);
  note->setFont(named_font("Arial", 9, false, true));
  note->setStyleSheet("color: gray;");
  layout->addWidget(note);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  QPushButton* save = make_button(dialog, "Зберегти", "settings_save_button", 0, true);
  QPushButton* cancel = make_button(dialog, "Скасувати", "settings_cancel_button", 0, true);
  connect(save, &QPushButton::clicked, this, [this] { _save_settings(settings_spin_->value()); });
  connect(cancel, &QPushButton::clicked, dialog, &QDialog::close);
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  // Returns at once and does not wait for an answer; the Save and Cancel connections above do the
  // rest.
  dialog->show();
}

void LessonsMode::_save_settings(int repetitions) {
  // The spin box already keeps to 1 to 10; the clamp holds the same range for a direct call, so 0
  // becomes 1 and 12 becomes 10. L1_current_ is not touched, so a lesson under way keeps the count
  // it started from.
  L1_ = std::clamp(repetitions, 1, 10);
  prompts().show_info("Збережено",
                      fmt::format("Налаштування збережено!\nКількість повторень = {}", L1_));
  if (settings_dialog_) {
    settings_dialog_->close();
  }
}

}  // namespace vemu

// The joseki screen's settings dialog and its "Lessons" menu: the lesson list, the lessons
// editor window and the lesson form on which a teacher records lessons by play.
#include <QCloseEvent>
#include <QMainWindow>
#include <QPointer>
#include <QVBoxLayout>
#include <exception>

#include "core/util/logging.h"
#include "gui/joseki/joseki_lesson_form.h"
#include "gui/joseki/joseki_lesson_list.h"
#include "gui/joseki/joseki_mode.h"
#include "gui/joseki/joseki_navigator.h"
#include "gui/joseki/joseki_settings_dialog.h"
#include "gui/joseki/joseki_training.h"
#include "gui/lessons/lessons_editor.h"
#include "gui/lessons/lessons_mode.h"
#include "gui/shell/study_main_window.h"
#include "gui/toolkit/prompts.h"
#include "gui/toolkit/scheduler.h"
#include "storage/joseki/joseki_database.h"
#include "storage/lessons/lessons_database.h"

namespace vemu {

namespace {

// Puts the joseki settings into effect from their dialog, starts lessons picked from the list, and
// opens the lessons editor and the lesson form. The editor asks for the form through an opener
// callback, and the form reads the board and switches teacher input through the callbacks of a
// host struct, so both work on this mode's board. These callbacks hold a QPointer to the mode and
// test it on each call, because the windows can outlast it. The lesson store is reached through a
// helper that throws when the store is not open.
spdlog::logger& lessons_log() { return log("joseki_mode"); }

// The window of the lessons editor: closing it releases the editor's lesson store first.
class LessonsEditorWindow : public QWidget {
 public:
  // Qt::Window makes this a top-level window although it has a parent. WA_DeleteOnClose destroys
  // it on closing, which also clears the mode's QPointer, so the next request builds a new editor.
  explicit LessonsEditorWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("lessons_editor_window");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Lessons Editor (Teacher)");
    resize(750, 600);
  }
  // Null until the editor has been constructed; adding it to the window's layout makes the window
  // its owner.
  LessonsEditor* editor = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override {
    // The cleanup has to run while the editor still exists: once the base class has accepted the
    // close, the window is deleted together with its children.
    if (editor) editor->cleanup();
    QWidget::closeEvent(event);
  }
};

// Places `window` 10 pixels right of `beside`, at the same top; unplaced without a position.
void place_right_of(QWidget* window, QWidget* beside) {
  if (!beside) return;
  // The frame of the top-level window counts, title bar and borders included. A frame at x = 100
  // that is 800 wide has right() = 899, so the window goes to x = 909.
  const QRect frame = beside->window()->frameGeometry();
  if (frame.isValid()) window->move(frame.right() + 10, frame.top());
}

// The lesson store the screen opened; throws when it could not be opened.
LessonsDatabase& lessons_store(LessonsDatabase* db) {
  if (!db) throw std::runtime_error("The lessons database could not be opened");
  return *db;
}

}  // namespace

JosekiLessonForm* JosekiMode::lesson_form() const {
  // The cast holds because _show_lesson_form stores nothing but a JosekiLessonForm here; once the
  // form is destroyed the pointer, and so the result, is null.
  return static_cast<JosekiLessonForm*>(lesson_form_.data());
}


void JosekiMode::_show_settings_dialog() {
  // The entries are null when no menus were built, as in admin mode.
  JosekiMenuEntries menu{coordinates_action_, last_move_action_, letters_action_, dots_action_};
  QPointer<JosekiMode> guard(this);
  // exec() runs its own event loop, in which the mode can be destroyed; hence the guard, and no
  // member is touched after exec().
  JosekiSettingsDialog dialog(
      _main_window(), nlohmann::ordered_json(joseki_settings_.values()), menu,
      [guard](const nlohmann::ordered_json& values) {
        if (guard) guard->_apply_settings_dialog(values);
      });
  dialog.exec();
}

void JosekiMode::_apply_settings_dialog(const nlohmann::ordered_json& values) {
  // All values are stored before any is applied, since the calls below read them back from
  // joseki_settings_.
  for (const auto& [key, value] : values.items()) joseki_settings_.set(key, value);
  joseki_settings_.save();
  _toggle_coordinates(joseki_settings_.get_bool("show_coordinates"));
  _set_label_style(joseki_settings_.get_string("label_style"));
  _toggle_last_move(joseki_settings_.get_bool("show_last_move"));
  // The menu's mode choice stays; with both flags on the replay takes the clicks.
  training_->set_guess_mode(joseki_settings_.get_bool("guess_mode"));
  training_->set_replay_mode(joseki_settings_.get_bool("replay_mode"));
}

void JosekiMode::_show_lessons_list() {
  LessonsDatabase* db = nullptr;
  try {
    // A missing store becomes an exception here, so it ends in the same log entry and error box as
    // other failures.
    db = &lessons_store(lessons_db());
  } catch (const std::exception& e) {
    lessons_log().error("Failed to open lessons database: {}", e.what());
    prompts().show_error("Error", std::string("Failed to open lessons database: ") + e.what());
    return;
  }
  QPointer<JosekiMode> guard(this);
  JosekiLessonList list(_main_window(), *db, [guard](const Row& lesson) {
    if (guard) guard->_start_listed_lesson(lesson);
  });
  list.exec();
}

void JosekiMode::_start_listed_lesson(const Row& lesson) {
  _reset_board();
  const std::string title = lesson.get_text("title").value_or("");
  std::string text = "📚 " + title + "\n📊 Difficulty: " +
                     lesson.get_text("difficulty").value_or("") + "\n📂 Category: " +
                     lesson.get_text("category").value_or("") + "\n✍️ Creator: " +
                     lesson.get_text("creator").value_or("");
  // An absent and an empty description are treated alike, so neither leaves a blank gap in the
  // text.
  if (const auto description = lesson.get_text("description"); description && !description->empty()) {
    text += "\n\n" + *description;
  }
  text += "\n\n▶ Click to play through " + lesson.get_text("variation_count").value_or("0") +
          " variation(s)";
  prompts().show_info("Lesson Started", text);

  std::optional<LessonRecord> record;
  try {
    // A row without an id leaves the record empty, as does an exception, which is only logged; the
    // method then ends with the board cleared and no lesson started.
    if (const auto id = lesson.get_int("id")) record = lessons_store(lessons_db()).get_lesson(*id);
  } catch (const std::exception& e) {
    lessons_log().error("Failed to load lesson: {}", e.what());
  }
  if (!record) return;

  // Studying a lesson is the lessons mode's work: the selector window switches to it.
  if (QPointer<StudyMainWindow> window = study_window_.data()) {
    // Deferred to the event loop so that this method and the list's callback have returned before
    // the window changes modes. The lambda owns a copy of the record and does not capture the
    // mode, so it works even if the mode is gone by then.
    scheduler().after(0, [window, record = *record] {
      if (!window) return;
      window->_show_mode_selector();
      window->_load_lessons_mode();
      // The cast gives null when the window's current mode is not the lessons mode; the lesson is
      // then not started.
      if (auto* lessons = qobject_cast<LessonsMode*>(window->mode_instance())) {
        lessons->_start_standard_lesson(record);
      }
    });
    return;
  }
  // Without a selector window (the teacher's own tool) the first variation is shown here.
  if (record->variations.empty()) return;
  // The moves go straight to the navigator instead of through _play_move, so comment, board and
  // admin fields are updated once at the end, and no end-of-variant notice appears on the way.
  for (const VariationMove& move : record->variations.front().moves) {
    navigator_->play_move({move.color, move.x, move.y});
  }
  _update_comment();
  _refresh_board();
  _sync_admin_panel_fields();
}

void JosekiMode::_open_lessons_editor() {
  if (lessons_editor_window_) {
    lessons_editor_window_->raise();
    lessons_editor_window_->activateWindow();
    return;
  }
  QWidget* main = _main_window();
  // Without a main window the frame's top-level window serves as parent. If that is missing too,
  // the editor has no parent and is left unplaced.
  if (!main && parent_frame_) main = parent_frame_->window();
  auto* window = new LessonsEditorWindow(main);
  QPointer<JosekiMode> guard(this);
  // When the mode is gone this throws rather than returning quietly, so the caller can tell that
  // no form was opened.
  LessonFormOpener opener = [guard](QWidget* parent, std::optional<std::int64_t> lesson_id,
                                    const std::string& creator,
                                    const std::vector<std::string>& levels,
                                    const std::vector<std::string>& categories,
                                    std::function<void()> refresh) {
    if (!guard) throw std::runtime_error("The joseki screen is closed");
    guard->_show_lesson_form(parent, lesson_id, creator, levels, categories, std::move(refresh));
  };
  try {
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The editor is given the path of the store, not the mode's store object; without an open
    // store it gets no path.
    window->editor = new LessonsEditor(
        window, opener,
        lessons_db_ ? std::optional<std::filesystem::path>(lessons_db_->path()) : std::nullopt);
    layout->addWidget(window->editor);
  } catch (const std::exception& e) {
    lessons_log().error("Failed to open lessons editor: {}", e.what());
    prompts().show_error("Error", std::string("Failed to open lessons editor: ") + e.what());
    // The window was neither shown nor remembered yet, so it can be deleted directly; its layout
    // and children go with it.
    delete window;
    return;
  }
  place_right_of(window, main);
  // Ends the editor together with the mode, through closeEvent and its cleanup. QPointers to the
  // mode are already null when destroyed is emitted, so the callbacks above see that it is gone.
  connect(this, &QObject::destroyed, window, &QWidget::close);
  lessons_editor_window_ = window;
  window->show();
}

void JosekiMode::_show_lesson_form(QWidget* parent, std::optional<std::int64_t> lesson_id,
                                   const std::string& creator,
                                   const std::vector<std::string>& difficulty_levels,
                                   const std::vector<std::string>& categories,
                                   std::function<void()> refresh_callback) {
  // One teacher input, one form: an open form is brought forward instead of losing its work.
  if (lesson_form_) {
    lesson_form_->raise();
    lesson_form_->activateWindow();
    prompts().show_info("Lesson Form", "A lesson form is already open.\nSave or cancel it first.");
    return;
  }
  std::optional<LessonRecord> lesson;
  // Without an id the record stays empty, which stands for a new lesson. With an id, a store that
  // is not open throws out of this method to the caller.
  if (lesson_id) {
    lesson = lessons_store(lessons_db()).get_lesson(*lesson_id);
    if (!lesson) {
      prompts().show_error("Error", "Lesson ID " + std::to_string(*lesson_id) + " not found");
      return;
    }
  }
  QPointer<JosekiMode> guard(this);
  LessonFormHost host;
  // Returns a copy of the moves, so later play on the board does not change what the form
  // received.
  host.moves = [guard] {
    return guard ? guard->navigator_->current_moves() : std::vector<JosekiMove>{};
  };
  // The position is looked up by its points in order of play; colours are not passed. No value
  // comes back when the mode or its database is gone or the position is not in the tree.
  host.stored_eval = [guard](const std::vector<JosekiMove>& moves) -> std::optional<std::string> {
    if (!guard || !guard->db()) return std::nullopt;
    std::vector<std::pair<int, int>> points;
    for (const JosekiMove& move : moves) points.emplace_back(move.x, move.y);
    const auto found = guard->db()->search_position(points);
    if (!found) return std::nullopt;
    return guard->db()->get_position_eval(*found);
  };
  // While the flag is on, _on_board_click sends clicks on the board to _handle_teacher_click ahead
  // of replay, guess and viewing.
  host.set_teacher_input = [guard](bool on) {
    if (guard) guard->teacher_input_mode_ = on;
  };
  QWidget* over = parent ? parent : _main_window();
  // For a new lesson this is the first use of the store, so a store that is not open throws here,
  // before lesson_form_ is set.
  auto* form = new JosekiLessonForm(over, lessons_store(lessons_db()), std::move(lesson), creator,
                                    difficulty_levels, categories, std::move(refresh_callback),
                                    std::move(host));
  // The form belongs to the window that asked for it, but is placed beside the main window if
  // there is one, to keep the board in sight.
  place_right_of(form, _main_window() ? _main_window() : over);
  connect(this, &QObject::destroyed, form, &QWidget::close);
  lesson_form_ = form;
  form->show();
  form->raise();
}

}  // namespace vemu

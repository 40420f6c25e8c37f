#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/joseki/joseki_move.h"
#include "core/joseki/joseki_sgf_parser.h"
#include "gui/joseki/joseki_admin_fields.h"
#include "gui/joseki/joseki_settings.h"
#include "gui/toolkit/scheduler.h"
#include "storage/sqlite_row.h"

class QAction;
class QActionGroup;
class QLabel;
class QMainWindow;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QShortcut;
class QWidget;

namespace vemu {

class JosekiBoardView;
class JosekiDatabaseV2;
class JosekiLessonForm;
class LessonsDatabase;
class PositionSearchWindow;
class JosekiNavigator;
class JosekiTraining;
class StudyMainWindow;

// Where the joseki screen finds its files; the defaults are the program's own locations.
struct JosekiModeOptions {
  // The joseki tree; absent: the facade's default (the shipped tree, else ~/.vemu).
  std::optional<std::filesystem::path> db_path;
  // The settings file; absent: ~/.vemu/joseki_settings.json.
  std::optional<std::filesystem::path> settings_path;
  // The lesson store; absent: ~/.vemu/joseki_lessons.db.
  std::optional<std::filesystem::path> lessons_db_path;
  // The games collection "🔍 Search Position" looks in; absent: the games window's collection.
  std::optional<std::filesystem::path> collection;
};

// The joseki study screen, built inside a frame of the selector window: one board on which the
// continuations of the current joseki position are marked A, B, C… (or dots), navigation
// buttons, a timer and counts, and a comment panel; menus on the main window switch between
// viewing, guessing and replaying, and hold the display settings.
//
// The mode is a composition root over collaborators with one concern each:
//   JosekiNavigator   the position, the way through the tree, symmetry, the session's record;
//   JosekiBoardView   the canvas and everything drawn on it;
//   JosekiTraining    the guess and replay modes;
//   JosekiSettings    joseki_settings.json.
// Every move goes through _play_move, every redraw through _refresh_board. The teacher input
// (joseki_mode_teacher.cpp) and the settings dialog and lesson authoring
// (joseki_mode_lessons.cpp) live in their own files.
//
// The object is a child of its parent frame, so destroying the frame destroys the mode. Leaving
// the mode (Back to Menu, the window's close button, the header's back button) removes the arrow
// keys and stops the clock.
class JosekiMode : public QObject {
  Q_OBJECT

 public:
  // Builds everything in `parent_frame` (which must have no layout yet): settings, facade (not in
  // admin mode; a failure is logged as "Failed to load joseki database: ..." and leaves no
  // database, which the board then says), state, menus on the main window (not in admin mode),
  // layout, arrow keys, the clock, and the first drawing. `study_window` is the selector window
  // to go back to; when absent the mode looks for one among the top-level window's children.
  // When replay_mode was saved on, a new replay starts at once.
  JosekiMode(QWidget* parent_frame, nlohmann::json settings, bool admin_mode = false,
             StudyMainWindow* study_window = nullptr, JosekiModeOptions options = {});
  ~JosekiMode() override;

  // Destroys every widget in the parent frame and removes the mode's keys.
  void destroy();

  // --- Board and navigation. ---

  // A left click at canvas pixel (px, py): teacher input, replay, or view/guess matching.
  void _on_board_click(int px, int py);
  // Plays a move in stored coordinates: the one path of every move (board, facade, counts,
  // viewed record, comment, continuations, end of variant, redraw, statistics).
  void _play_move(const std::string& color, int x, int y);
  void _next_move();
  void _prev_move();
  void _reset_board();
  void _tenuki();
  // Opens the position search over the games collection with the board's stones as a corner
  // pattern (joseki_mode_search.cpp): which professional games reached this joseki, and what
  // they played next.
  void _search_position();
  PositionSearchWindow* search_window() const;
  // Redraws the board with labels and marks; skipped when a redraw is already running.
  void _refresh_board();
  void _load_next_layer();

  // --- Study modes (menu "Study Mode"). ---
  void _switch_to_view_mode();
  void _switch_to_guess_mode();
  void _switch_to_replay_mode();

  // --- Settings menu entries. ---
  void _set_label_style(const std::string& style);
  void _toggle_coordinates(bool on);
  void _toggle_last_move(bool on);
  // Asks "Reset all Joseki settings to defaults?" and, on yes, resets, saves and redraws.
  void _reset_settings();
  void _show_first_move_dialog();

  // Goes back to the mode selector (menu "Back to Menu", the window's close button).
  void _return_to_main();

  // Loads a joseki pattern whose "sgf_content" holds SGF text; its comments then fill the
  // comment panel. The board is reset.
  void _load_pattern(const nlohmann::json& pattern);

  // --- Teacher input (joseki_mode_teacher.cpp). ---
  void _toggle_add_move_mode();
  void _handle_teacher_click(int x, int y);
  void _sync_admin_panel_fields();
  void _on_quality_changed();
  void _on_eval_changed();
  void _on_tenuki_changed();
  void _on_shicho_changed();
  void _on_source_changed();
  void _on_short_comment_changed();
  void _on_full_comment_changed();
  // Hands the mode the host's fields (admin mode only; ignored otherwise) and synchronises
  // them 100 ms later. The widgets must outlive the mode or be removed with
  // set_admin_editor(std::nullopt).
  void set_admin_editor(std::optional<JosekiAdminFields> fields);
  const std::optional<JosekiAdminFields>& admin_editor() const { return admin_editor_; }
  // The id of the move the admin fields edit: the facade's position while every played move is
  // in the tree; absent at the start and off the tree.
  std::optional<std::int64_t> _admin_current_move() const;

  // --- Settings dialog and lessons (joseki_mode_lessons.cpp). ---
  void _show_settings_dialog();
  // The settings dialog's OK: stores and saves the values, applies coordinates, label style and
  // last-move marker, then switches the guess and the replay mode by their flags.
  void _apply_settings_dialog(const nlohmann::ordered_json& values);
  void _show_lessons_list();
  // "▶ Start Lesson" of the lesson list with the lesson's list row: clears the board, shows
  // "Lesson Started", then opens the lessons mode on the lesson (the selector window switches to
  // it); without a selector window the lesson's first variation is shown on the board.
  void _start_listed_lesson(const Row& lesson);
  void _open_lessons_editor();
  // Opens the lesson form over `parent`; absent lesson id: a new lesson.
  void _show_lesson_form(QWidget* parent, std::optional<std::int64_t> lesson_id,
                         const std::string& creator,
                         const std::vector<std::string>& difficulty_levels,
                         const std::vector<std::string>& categories,
                         std::function<void()> refresh_callback);
  // The open lesson form, if any.
  JosekiLessonForm* lesson_form() const;
  // The lessons editor window, if open.
  QWidget* lessons_editor_window() const { return lessons_editor_window_; }

  // --- State, for the collaborators and for tests. ---
  JosekiNavigator& navigator() { return *navigator_; }
  JosekiBoardView& view() { return *view_; }
  JosekiTraining& training() { return *training_; }
  JosekiSettings& joseki_settings() { return joseki_settings_; }
  const nlohmann::json& settings() const { return settings_; }
  JosekiDatabaseV2* db() const { return db_.get(); }
  // Gives the screen its database: the hosting teacher's panel does this in admin mode, where
  // the screen opens none itself. The position goes back to the start and is redrawn.
  void set_db(std::unique_ptr<JosekiDatabaseV2> db);
  // The lesson store of lesson authoring; null when it could not be opened.
  LessonsDatabase* lessons_db() const { return lessons_db_.get(); }
  bool admin_mode() const { return admin_mode_; }
  bool teacher_input_mode() const { return teacher_input_mode_; }
  // "view", "guess" or "replay": the menu's mode value.
  std::string study_mode() const;
  QLabel* timer_label() const { return timer_label_; }
  QLabel* stats_label() const { return stats_label_; }
  QPlainTextEdit* comment_text() const { return comment_text_; }
  // The text the board shows across itself (no database, empty database); empty for none.
  QString board_notice() const;

  // "Time: MM:SS" for a number of seconds (minutes not capped at 59).
  static std::string format_time(long long seconds);

 private:
  void _build_layout();
  void _build_menus(QMainWindow* window);
  void _bind_keys();
  void _remove_keys();
  void _update_timer();
  void _update_statistics();
  void _show_end_of_variant();
  // Says once per tree, in a warning, that the moves viewed are not counted because the tree is
  // read-only or busy (JosekiDatabaseV2::view_counts).
  void _report_view_counts();
  void _update_comment();
  std::string _statistics_text() const;
  void _set_mode_value(const std::string& value);
  // Re-reads the settings into the menu's check and radio entries.
  void _sync_menu_entries();
  QMainWindow* _main_window() const;
  // Fills the admin fields from the current move (joseki_mode_teacher.cpp).
  void _fill_admin_fields();

  QPointer<QWidget> parent_frame_;
  nlohmann::json settings_;
  bool admin_mode_;
  QPointer<StudyMainWindow> study_window_;
  JosekiSettings joseki_settings_;
  std::unique_ptr<JosekiDatabaseV2> db_;
  std::string db_error_;
  bool db_empty_ = false;
  std::unique_ptr<LessonsDatabase> lessons_db_;
  std::optional<JosekiAdminFields> admin_editor_;
  QPointer<QWidget> lesson_form_;
  QPointer<QWidget> lessons_editor_window_;
  JosekiSGFParser sgf_parser_;
  bool pattern_loaded_ = false;
  std::unique_ptr<JosekiNavigator> navigator_;
  std::unique_ptr<JosekiBoardView> view_;
  std::unique_ptr<JosekiTraining> training_;
  bool teacher_input_mode_ = false;
  std::chrono::steady_clock::time_point start_time_;
  TimerHandle end_of_variant_timer_ = 0;
  bool view_counts_reported_ = false;
  // The games collection "🔍 Search Position" looks in (JosekiModeOptions::collection).
  std::optional<std::filesystem::path> collection_;
  QPointer<PositionSearchWindow> search_window_;

  QWidget* root_ = nullptr;
  QLabel* timer_label_ = nullptr;
  QLabel* stats_label_ = nullptr;
  QPlainTextEdit* comment_text_ = nullptr;
  QPointer<QShortcut> left_key_;
  QPointer<QShortcut> right_key_;
  QPointer<QMenuBar> menu_bar_;
  QActionGroup* mode_group_ = nullptr;
  QAction* view_action_ = nullptr;
  QAction* guess_action_ = nullptr;
  QAction* replay_action_ = nullptr;
  QAction* letters_action_ = nullptr;
  QAction* dots_action_ = nullptr;
  QAction* coordinates_action_ = nullptr;
  QAction* last_move_action_ = nullptr;
  // Delayed callbacks hold a weak reference and do nothing once the mode is gone.
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace vemu

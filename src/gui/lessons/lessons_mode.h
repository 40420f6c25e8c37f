#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/board/go_board.h"
#include "core/util/clock.h"
#include "gui/toolkit/scheduler.h"
#include "storage/lessons/lessons_database.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QWidget;

namespace vemu {

class Canvas;

// The mode in which a student works through a joseki lesson, built into a frame of the mode
// selector's window. Texts are Ukrainian.
//
// For every variation of the lesson the plan is: watch it played out (one move per 500 ms), step
// through it, then reproduce it as Black, as White and as both colours, each repetition in a
// random corner and orientation. After the last variation of a lesson with several variations
// come three reviews on randomly chosen variations; then the lesson finishes with a summary and a
// statistics row. Each guess stage asks for L1 repetitions (3 by default) plus one per error made
// since the variation's show stage started.
//
// Everything that happens later goes through the process-wide Scheduler, every box through the
// process-wide Prompts. The object is a child of its parent frame, so destroying the frame
// destroys the mode; pending callbacks then do nothing.
//
// Decisions where the plan left room:
// - Entering any stage (and starting or finishing a lesson) cancels what the previous stage still
//   had pending: the remaining moves of the show stage and the pauses after a completed
//   repetition, so a stage never fires into the next one.
// - After a lesson has finished, the stage buttons do nothing until a lesson is started again.
// - The "Коментарі" area shows the comments of the variation being played.
// - The symmetric-hit message counts the repetitions required now (L1 plus penalties), like every
//   other message of a repetition.
class LessonsMode : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* STAGE_SHOW_VARIATION = "show_variation";
  static constexpr const char* STAGE_PRACTICE_MOVES = "practice_moves";
  static constexpr const char* STAGE_PLAY_BLACK = "play_black";
  static constexpr const char* STAGE_PLAY_WHITE = "play_white";
  static constexpr const char* STAGE_PLAY_BOTH = "play_both";
  static constexpr const char* STAGE_RANDOM_BLACK = "random_black";
  static constexpr const char* STAGE_RANDOM_WHITE = "random_white";
  static constexpr const char* STAGE_RANDOM_BOTH = "random_both";

  // Board geometry of the mode's own canvas.
  static constexpr int kCanvasSize = 550;
  static constexpr int kMargin = 30;
  static constexpr int kCell = 26;
  // Delays of the plan, in milliseconds.
  static constexpr int kShowStepMs = 500;
  static constexpr int kCrossMs = 1500;
  static constexpr int kStageDoneMessageMs = 2000;
  static constexpr int kNextRepetitionMs = 2500;
  static constexpr int kNextStageMs = 3500;
  static constexpr int kClockTickMs = 1000;

  // Builds the mode into `parent_frame` (which must have no layout yet), loads the lesson list
  // and draws the empty board. `settings` and `study_window` are kept, not used. The lessons come
  // from `db_path`, or from the default lessons file when absent; a default file created here is
  // filled with the starter lessons. Lesson times are read from `clock`, which must outlive the
  // mode. Throws what the lessons store throws when the file cannot be opened.
  LessonsMode(QWidget* parent_frame, nlohmann::json settings = nlohmann::json::object(),
              QObject* study_window = nullptr,
              std::optional<std::filesystem::path> db_path = std::nullopt,
              const Clock& clock = default_clock());
  ~LessonsMode() override;

  // --- Operations bound to the interface ---
  // "⏮ Початок уроку": starts the current lesson afresh (nothing without a lesson).
  void _restart_lesson();
  // "⏭ Наступний крок" / "⏪ Попередній крок": the stage plan's next / previous step. Nothing
  // without a lesson or after the lesson has finished.
  void _next_stage();
  void _prev_stage();
  // "⚙ Налаштування": opens the settings dialog (window-modal; returns at once).
  void _show_settings();
  // Variation navigation of the practice stage.
  void _nav_start();
  void _nav_back();
  void _nav_forward();
  void _nav_end();
  // "📚 Стандартний урок" and "🎯 Підсумковий урок".
  void _select_standard_lesson();
  void _select_summary_lesson();
  // Starts the lesson on the selected line of the list (a double click does this).
  void _start_selected_lesson();
  // Starts the lesson on line `row` of the list; out-of-range rows are ignored.
  void _start_lesson_at(int row);
  // A left click at canvas pixel (px, py).
  void _on_board_click(int px, int py);

  // --- Steps of the plan (public so that tests can drive them) ---
  // Starts `lesson` from its first variation; a lesson without variations is refused with a
  // warning and the current state is kept.
  void _start_standard_lesson(const LessonRecord& lesson);
  void _start_variation_stage();
  void _practice_moves_stage();
  void _play_black_stage();
  void _play_white_stage();
  void _play_both_stage();
  void _random_black_stage();
  void _random_white_stage();
  void _random_both_stage();
  void _next_variation();
  void _finish_lesson();
  // A click on the board at 1-based (x, y) in a guess stage.
  void _guess_click(int x, int y);

  // (x, y) under symmetry s (0..7): identity, the three flips and the four transposed images.
  static BoardPoint _apply_symmetry(int x, int y, int symmetry);
  // The moves under symmetry s and then corner c (0: as is, 1: x flipped, 2: y flipped, 3: both);
  // colours unchanged.
  static std::vector<VariationMove> _transform_variation(const std::vector<VariationMove>& moves,
                                                         int symmetry, int corner);

  // Saves the settings dialog: sets L1 to `repetitions` (1..10), confirms and closes the dialog.
  void _save_settings(int repetitions);

  // --- State, for tests ---
  const std::optional<LessonRecord>& current_lesson() const { return current_lesson_; }
  int current_variation_index() const { return current_variation_index_; }
  const std::optional<std::string>& current_stage() const { return current_stage_; }
  bool lesson_finished() const { return lesson_finished_; }
  const GoBoard& board() const { return board_; }
  const std::vector<VariationMove>& current_moves() const { return current_moves_; }
  int current_move() const { return current_move_; }
  const std::vector<VariationMove>& target_variation() const { return target_variation_; }
  // The moves expected in the current repetition (the target under symmetry and corner).
  const std::vector<VariationMove>& expected_moves() const { return expected_moves_; }
  bool guess_mode_active() const { return guess_mode_active_; }
  const std::string& guess_color_to_play() const { return guess_color_to_play_; }
  int guess_corner() const { return guess_corner_; }
  int guess_symmetry() const { return guess_symmetry_; }
  int auto_move_counter() const { return auto_move_counter_; }
  int L1() const { return L1_; }
  int L1_current() const { return L1_current_; }
  int L1_counter() const { return L1_counter_; }
  int errors_count() const { return errors_count_; }
  int variation_errors_count() const { return variation_errors_count_; }
  bool timer_running() const { return timer_running_; }
  const std::vector<int>& variation_times() const { return variation_times_; }
  const std::vector<int>& variation_errors() const { return variation_errors_; }
  const LessonsDatabase& lessons_db() const { return lessons_db_; }
  const nlohmann::json& settings() const { return settings_; }
  QObject* study_window() const { return study_window_; }

  // Sets the repetition corner and symmetry of the current repetition and recomputes the
  // expected moves; for tests that need a fixed orientation.
  void set_orientation(int corner, int symmetry);

  Canvas* canvas() const { return canvas_; }
  QPlainTextEdit* messages() const { return messages_; }
  QPlainTextEdit* comments() const { return comments_; }
  QListWidget* lesson_list() const { return lesson_list_; }
  QLabel* clock_label() const { return clock_label_; }
  // "📚 {title}   📊 {difficulty}" of the running lesson, above the board; empty before one.
  QLabel* header_label() const { return header_label_; }
  QDialog* settings_dialog() const { return settings_dialog_; }

 private:
  void _build();
  QWidget* _build_left_panel(QWidget* parent);
  QWidget* _build_right_panel(QWidget* parent);
  void _load_lessons_list();
  void _show_message(const std::string& text);
  void _show_comments(int variation_index);
  void _draw_board();
  void _refresh_board();
  void _draw_red_cross(int x, int y);

  // The clock: started with the lesson, refreshed every second while it runs.
  void _start_timer();
  void _stop_timer();
  void _tick_clock();
  void _update_clock_label();

  // Cancels what a stage left pending (show steps, repetition and stage pauses).
  void _cancel_stage_timers();
  void _enter_stage(const char* stage);
  void _show_next_move(int index);
  void _place(const VariationMove& move);
  void _rebuild_practice_board();
  void _practice_click(int x, int y);
  void _show_position_message();

  void _enter_guess_stage(const char* stage, const std::string& color, int variation_index);
  void _start_guess_repetition();
  // Plays the opponent's moves in turn; true when that completed the repetition.
  bool _auto_play_opponent_moves();
  bool _check_symmetric_move(int x, int y) const;
  void _on_guess_variation_complete();
  void _record_variation();
  bool _is_guess_stage() const;
  int _variation_number() const { return target_variation_index_ + 1; }
  std::string _guess_stage_line() const;

  // Schedules `callback` as a stage timer (cancelled by _cancel_stage_timers); it does nothing
  // once the mode is gone.
  void _after(int ms, std::function<void()> callback, std::vector<TimerHandle>& into);
  std::int64_t _seconds_since(Clock::time_point start) const;

  QPointer<QWidget> parent_frame_;
  nlohmann::json settings_;
  QPointer<QObject> study_window_;
  const Clock& clock_;
  LessonsDatabase lessons_db_;
  std::vector<std::int64_t> lesson_ids_;

  std::optional<LessonRecord> current_lesson_;
  int current_variation_index_ = 0;
  std::optional<std::string> current_stage_;
  bool lesson_finished_ = false;

  GoBoard board_{19, 19};
  std::vector<VariationMove> current_moves_;
  int current_move_ = 0;
  std::vector<VariationMove> practice_stones_;
  // Stones the student placed in the current practice stage, navigation steps included: the
  // colours alternate over the whole stage, black first.
  int practice_stone_count_ = 0;

  std::vector<VariationMove> target_variation_;
  int target_variation_index_ = 0;
  std::vector<VariationMove> expected_moves_;
  bool guess_mode_active_ = false;
  std::string guess_color_to_play_;
  int guess_corner_ = 0;
  int guess_symmetry_ = 0;
  int auto_move_counter_ = 0;

  int L1_ = 3;
  int L1_current_ = 3;
  int L1_counter_ = 0;
  int errors_count_ = 0;
  int variation_errors_count_ = 0;

  Clock::time_point lesson_start_time_{};
  bool timer_running_ = false;
  std::optional<Clock::time_point> variation_start_time_;
  std::vector<int> variation_times_;
  std::vector<int> variation_errors_;

  TimerHandle clock_timer_ = 0;
  std::vector<TimerHandle> stage_timers_;
  std::vector<TimerHandle> cross_timers_;
  int cross_serial_ = 0;

  Canvas* canvas_ = nullptr;
  QPlainTextEdit* messages_ = nullptr;
  QPlainTextEdit* comments_ = nullptr;
  QListWidget* lesson_list_ = nullptr;
  QLabel* clock_label_ = nullptr;
  QLabel* header_label_ = nullptr;
  QPointer<QDialog> settings_dialog_;
  QSpinBox* settings_spin_ = nullptr;
};

}  // namespace vemu

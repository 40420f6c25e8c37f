#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/study/game_study_controller.h"
#include "core/util/clock.h"
#include "gui/games/board2_manager.h"
#include "gui/games/diagram_window.h"
#include "gui/games/study_games_settings.h"
#include "gui/toolkit/canvas.h"
#include "gui/toolkit/scheduler.h"
#include "storage/sqlite_row.h"

namespace vemu {

class GamesDatabase;
class StudyDatabase;

// The widgets of the games window's study panel that a session drives. The window owns them;
// they must outlive the session's use of them (QPointer guards only against late timers).
struct StudyPanel {
  QPointer<Canvas> board2_canvas;
  // "⏮", "◀◀", "◀", "▶", "▶▶", "⏭", in this order.
  std::array<QPointer<QAbstractButton>, 6> nav_buttons{};
  // Navigation row 2: "▶ Auto" and "◀ Back".
  QPointer<QAbstractButton> auto_button;
  QPointer<QAbstractButton> back_button;
  QPointer<QLabel> info_label;
  QPointer<QLabel> clock_label;
  QPointer<QLabel> attempts_label;
  QPointer<QLabel> feedback_label;
  QPointer<QAbstractButton> pause_button;
  QPointer<QAbstractButton> finish_button;
};

// What the session asks of the games window; every hook may be empty.
struct StudySessionHooks {
  // Swap the window's panels.
  std::function<void()> show_study_panel;
  std::function<void()> show_games_panel;
  // Refresh the statistics summary after a finished session.
  std::function<void()> refresh_statistics;
  // Place the window and the diagram window (if any) side by side.
  std::function<void()> position_windows;
  // Called last when a study has started and its session record is open (every start: the
  // study modes, View Game and spaced-repetition games alike).
  std::function<void()> session_started;
  // Called last when a session has finished (after the panels were swapped back).
  std::function<void()> session_finished;
  // Called after every move placed by a guess, once both boards, the feedback and the counters
  // show it, with `game_completed` true after the last move. Returning true takes over the end of
  // a completed game: the session then neither says "Game completed! Well done!" nor finishes
  // itself. The controller is still inside the move, so the hook must not end the study at once.
  std::function<bool(int move_num, bool game_completed)> move_completed;
};

// One study of one game in the games window: it owns the controller, Board 2 (on the panel's
// canvas) and the diagram window with Board 1, runs the session clock and pause, judges every
// guess from either board, shows hints and feedback, writes the session record when the study
// finishes, and runs View Game and the sequential chunk navigation.
//
// A session object lives as long as the window; each start_study begins a new study on it and
// finish_session ends it. Timers go through the process-wide Scheduler, message boxes through
// Prompts. Single-threaded.
class GameStudySession : public QObject {
  Q_OBJECT

 public:
  // The databases must outlive the session. `window` is the parent of the diagram window.
  GameStudySession(StudyPanel panel, GamesDatabase& games_db, StudyDatabase& study_db,
                   StudySessionHooks hooks = {}, QWidget* window = nullptr,
                   const Clock& clock = default_clock());
  ~GameStudySession() override;
  GameStudySession(const GameStudySession&) = delete;
  GameStudySession& operator=(const GameStudySession&) = delete;

  // Starts a study of the game in `mode` (settings.game_mode when absent), first finishing a
  // running one. No game: the warning "Please select a game first"; unknown game: "Game not
  // found"; a game that cannot be studied: "Failed to start study: ..." with nothing left
  // half-started and no session row. True when the study runs.
  bool start_study(std::optional<std::int64_t> game_id, const StudyGamesSettings& settings,
                   std::optional<std::string> mode = std::nullopt);

  // Replays the game click by click (a Guess Next Move session with its own click handler).
  bool view_game(std::optional<std::int64_t> game_id, const StudyGamesSettings& settings);

  // Ends the running study: clock and timers cancelled, diagram window closed, the session row
  // completed, the panel reset and the games panel shown. Does nothing when no study runs.
  void finish_session();

  void toggle_pause();

  // One guess at (x, y) from either board.
  void on_board_click(int x, int y);

  // View Game.
  void view_on_board_click(int x, int y);
  void view_toggle_auto();
  void exit_view_mode();

  // Sequential memorisation: take back the current chunk; "◀◀".
  void sequential_back_chunk();
  void sequential_nav_back_10();

  void show_hints();
  void clear_hints();
  // Guess Next Move's shrinking hint around the next move on Board 2; size 0 or less clears.
  void show_guess_hint(int hint_size);

  // Copies the Board hint settings into the controller and, when board2_size changed, places
  // the windows again (Board 2 then fits its canvas). For a settings change during a study.
  void apply_settings(const StudyGamesSettings& settings);

  bool is_studying() const { return controller_ != nullptr; }
  bool is_paused() const { return is_paused_; }
  bool view_mode() const { return view_mode_; }
  bool view_auto_playing() const { return view_auto_playing_; }
  std::optional<std::int64_t> current_game_id() const { return current_game_id_; }
  std::optional<std::int64_t> current_session_id() const { return current_session_id_; }
  int session_elapsed_seconds() const { return session_elapsed_seconds_; }
  int total_attempts() const { return total_attempts_; }
  int successful_moves() const { return successful_moves_; }
  int view_correct_count() const { return view_correct_count_; }
  int view_total_count() const { return view_total_count_; }
  GameStudyController* controller() const { return controller_.get(); }
  Board2Manager* board2() const { return board2_.get(); }
  DiagramWindow* diagram_window() const { return diagram_window_.data(); }
  const StudyGamesSettings& settings() const { return settings_; }

  // "Time: MM:SS", or "Time: HH:MM:SS" from one hour on.
  static QString clock_text(int seconds);

  // The options the controller loads a game with, from the window's settings, in `mode`.
  static StudyLoadOptions load_options(const StudyGamesSettings& settings, const std::string& mode);

 private:
  // Starting (study_session.cpp).
  void check_studyable(const std::string& sgf) const;
  void build_boards(const std::string& mode);
  void bind_panel(const std::string& mode);
  QString game_info_text(const Row& game, const std::string& mode) const;
  void start_record();
  void start_timer();
  void update_timer_display();
  void update_attempt_stats();
  void tear_down();
  void reset_panel();
  void set_feedback(const QString& text, const QString& color);
  void connect_button(QAbstractButton* button, std::function<void()> action);
  void cancel(TimerHandle& handle);
  int setting_int(const std::string& key, int fallback) const;
  bool setting_flag(const std::string& key, bool fallback) const;

  // Guessing (study_session_guess.cpp).
  void on_wrong_guess(int x, int y, const GuessResult& result);
  void on_move_completed(int move_num, int x, int y, StoneColor color, int attempts,
                         double time_taken);
  void on_diagram_changed(int diagram_index, int total_diagrams);
  double seconds_on_move() const;
  // Redraws Board 1 and Board 2 after the placed moves changed; Board 2 follows to the last
  // placed move when its navigation is on, and shows its hint for the next move.
  void redraw_after_placed_moves_changed();

  // View Game (study_session_view.cpp).
  void load_view_moves();
  void view_advance_after_click(bool is_correct);
  void view_auto_step();
  void stop_auto_play();

  StudyPanel panel_;
  GamesDatabase& games_db_;
  StudyDatabase& study_db_;
  StudySessionHooks hooks_;
  QPointer<QWidget> window_;
  const Clock& clock_;

  StudyGamesSettings settings_;
  std::optional<Row> game_;
  std::unique_ptr<GameStudyController> controller_;
  std::unique_ptr<Board2Manager> board2_;
  QPointer<DiagramWindow> diagram_window_;
  std::vector<QMetaObject::Connection> connections_;

  std::optional<std::int64_t> current_game_id_;
  std::optional<std::int64_t> current_session_id_;
  int session_elapsed_seconds_ = 0;
  bool is_paused_ = false;
  int total_attempts_ = 0;
  int successful_moves_ = 0;

  bool view_mode_ = false;
  bool view_auto_playing_ = false;
  int view_correct_count_ = 0;
  int view_total_count_ = 0;
  int view_auto_delay_ = 1000;

  TimerHandle timer_job_ = 0;
  TimerHandle wrong_click_job_ = 0;
  TimerHandle finish_job_ = 0;
  TimerHandle view_advance_job_ = 0;
  TimerHandle view_auto_job_ = 0;
};

}  // namespace vemu

#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/util/clock.h"
#include "gui/games/game_study_board_widget.h"
#include "gui/games/study_games_settings.h"
#include "gui/toolkit/prompts.h"
#include "gui/toolkit/scheduler.h"
#include "storage/sqlite_row.h"

class QLabel;
class QPushButton;

namespace vemu {

class GamesDatabase;
class StudyDatabase;

// The players and facts of the game a study window shows in its title and game line.
struct GameStudyInfo {
  std::string black;
  std::string white;
  std::string result;
  std::string event;
  std::string date;

  // From a Games row: Black_Player, White_Player (each "Unknown" when absent or empty), Result,
  // Event and Game_Date (empty when absent).
  static GameStudyInfo from_game_row(const Row& game);
};

// What a study window needs from the study settings: the widget's options and the board sizes.
struct GameStudySettings {
  GameStudyOptions options;
  int board1_size = 1000;
  int board2_size = 600;

  // The games window's current values of diagram_mode, diagram_moves_count, the board sizes,
  // hint_size, max_attempts, hide_move_numbers and the five Board hint settings.
  static GameStudySettings from_games_window(const StudyGamesSettings& settings);
  // The same keys read from the study database with the games window's fallbacks ("all", 25,
  // 900, 550, 5, 3, false, true, 5, true, 5, 2).
  static GameStudySettings from_study_database(StudyDatabase& study_db);
};

// A top-level window studying one game with a GameStudyBoardWidget, a session clock that leaves
// out pauses, running statistics, Pause/Resume and a session record in the study database.
//
// The session record is opened once the game has loaded and completed exactly once: by "Finish
// Session" (which then shows the "Session Complete" summary) or, with the counts as they stand,
// when the window is closed or destroyed in any other way, so no study is left without its
// figures. Guess rows are written as moves are guessed. The window deletes itself when closed.
class GameStudyWindow : public QWidget {
  Q_OBJECT

 public:
  // Builds the window, loads the game, opens the session record and starts the clock. When the
  // game cannot be loaded, "Failed to load game in study window: " and the message are logged and
  // the error is rethrown (nothing is written to the database). The study database is shared so
  // that it stays open while the window lives; prompts, scheduler and clock must outlive it.
  GameStudyWindow(QWidget* parent, std::int64_t game_id, std::string sgf_text,
                  GameStudyInfo game_info, std::shared_ptr<StudyDatabase> study_db,
                  const GameStudySettings& settings = {}, Prompts& prompts = vemu::prompts(),
                  Scheduler& scheduler = vemu::scheduler(), const Clock& clock = default_clock());
  ~GameStudyWindow() override;

  // Pause/Resume: a pause stops the clock, enables navigation on the widget and turns the clock
  // label red; resuming adds the pause to total_pause_duration.
  void _toggle_pause();
  // Completes the session record, shows the "Session Complete" summary and closes the window.
  void _finish_session();
  // The clock tick: shows the elapsed time without pauses (unless paused) and re-arms itself.
  void _update_timer_display();
  // The widget's report of a guessed move: statistics labels and one guess row.
  void _on_move_completed(double seconds, const GuessStatistics& statistics);

  GameStudyBoardWidget* board_widget() const { return widget_; }

  std::int64_t game_id;
  std::string sgf_text;
  GameStudyInfo game_info;
  GameStudySettings settings;
  std::optional<std::int64_t> session_id;
  Clock::time_point session_start_time;
  int moves_attempted = 0;
  int moves_guessed = 0;
  int first_try_success = 0;
  int total_attempts = 0;
  int successful_moves = 0;
  bool is_paused = false;
  std::optional<Clock::time_point> pause_start_time;
  double total_pause_duration = 0.0;
  long long session_elapsed_seconds = 0;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void build_status_row();
  // Completes the session record with the counts so far, once; true when it was written now.
  bool complete_session_record();
  double seconds_since(Clock::time_point start) const;

  std::shared_ptr<StudyDatabase> study_db_;
  Prompts& prompts_;
  Scheduler& scheduler_;
  const Clock& clock_;
  TimerHandle timer_job_ = 0;
  bool session_completed_ = false;

  GameStudyBoardWidget* widget_ = nullptr;
  QLabel* game_label_ = nullptr;
  QLabel* time_label_ = nullptr;
  QLabel* attempts_label_ = nullptr;
  QLabel* session_label_ = nullptr;
  QPushButton* pause_button_ = nullptr;
};

// Opens a study window on one game of the collection (a Games row with its Game_ID and SGF text)
// with the given settings (absent: the current study settings of `study_db`), and shows it. Each
// window opens its own StudyDatabase on the file of `study_db` and writes its own session record,
// so several may be open at once and each may outlive the caller. A failure is logged and shown in
// the error box "Error" / "Failed to open study window: " with the message; the result is then
// null.
QPointer<GameStudyWindow> open_game_study_window(
    QWidget* parent, const Row& game, StudyDatabase& study_db,
    const std::optional<GameStudySettings>& settings = std::nullopt,
    Prompts& prompts = vemu::prompts());

// Opens a study window on the game `game_id` of `games_db` as above; a game that is not there is
// reported like any other failure.
QPointer<GameStudyWindow> open_game_study_window(
    QWidget* parent, GamesDatabase& games_db, std::int64_t game_id, StudyDatabase& study_db,
    const std::optional<GameStudySettings>& settings = std::nullopt,
    Prompts& prompts = vemu::prompts());

}  // namespace vemu

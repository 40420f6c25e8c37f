#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/games/sr_dialog_runner.h"
#include "gui/games/sr_settings_override.h"
#include "gui/toolkit/scheduler.h"

class QAbstractButton;
class QHBoxLayout;
class QLabel;

namespace vemu {

class GameStudySession;
class GamesDatabase;
class SpacedRepetitionManager;
class StudyDatabase;
struct StudyGamesSettings;

// The parts of the games window a spaced-repetition session uses. Every function is called at
// the moment of use (the window builds its panels after restoring a session) and must be set.
struct SpacedRepetitionHost {
  // The window's study session, which runs every SR game; null while the window has none.
  std::function<GameStudySession*()> study;
  // The window's live study settings; an SR game overrides some of them while it runs.
  std::function<StudyGamesSettings&()> settings;
  // The study panel's game information and feedback labels, its finish button and the row of
  // session buttons that receives "⚙️ Edit Hints".
  std::function<QLabel*()> info_label;
  std::function<QLabel*()> feedback_label;
  std::function<QAbstractButton*()> finish_button;
  std::function<QHBoxLayout*()> session_buttons;
  // Enables and disables the four spaced-repetition entries of the "Game" menu.
  std::function<void(bool active)> set_menu_state;
  // Selects the game's row in the game list and scrolls to it, when the row is shown.
  std::function<void(std::int64_t game_id)> select_game;
  // The parent of the dialogs.
  QWidget* window = nullptr;
};

// Spaced-repetition study in the games window: starts or resumes the SR session of the study
// database through a SpacedRepetitionManager, plays each slot's game as a Full Study game with the
// hints of its repetition, saves the move reached after every completed move, completes slots and
// sessions, and handles pause, stop, continue, hint editing, statistics and the restore of an
// active session when the window opens.
//
// Decisions the window's student relies on:
// - Sequential mode asks for the starting game only when session 1 is about to be created; game
//   number k then heads the order and the games before it follow at the end (the choice is stored
//   as `sr_sequential_start` and applied to every later session, resume and restore).
// - The window settings an SR game overrides are put back when the game ends (finished, paused,
//   stopped or its diagram window closed) and when it fails to start.
// - "Reset all progress" while a session is held here ends it in the window; nothing is written
//   for it afterwards.
// - A progress write that fails is logged; the study goes on.
//
// The manager exists exactly while a session is active in the window (has_manager()). Message
// boxes go through Prompts, the 100 ms restore timer through the Scheduler, dialogs through the
// SrDialogRunner. Single-threaded; the databases, the runner and the host's objects must outlive
// this object.
class SpacedRepetitionSession : public QObject {
 public:
  SpacedRepetitionSession(GamesDatabase& games_db, StudyDatabase& study_db, SrDialogRunner& dialogs,
                          SpacedRepetitionHost host);
  // Replaces the runner of the dialogs (tests install a scripted one); it must outlive this.
  void set_dialog_runner(SrDialogRunner& dialogs) { dialogs_ = &dialogs; }
  ~SpacedRepetitionSession() override;
  SpacedRepetitionSession(const SpacedRepetitionSession&) = delete;
  SpacedRepetitionSession& operator=(const SpacedRepetitionSession&) = delete;

  // "🎓 Spaced Repetition": the configuration dialog, then the first game of the session.
  void _start_spaced_repetition();
  // Stores the scheme, creates the manager and starts the current slot's game (what the
  // configuration dialog's confirmation does).
  void _on_scheme_confirmed(int games_per_session, int repetitions_per_game,
                            const std::string& game_selection_mode);
  // "Select Starting Game"; absent when cancelled.
  std::optional<int> _ask_starting_game_number(int max_games);
  // "Choose Game (Repetition #r)"; absent when cancelled.
  std::optional<std::int64_t> _choose_game_for_sr(const StudySlot& current_slot);
  // Studies `slot`'s game with the hints of its repetition; false when it did not start.
  bool _start_sr_game(const StudySlot& slot);
  // Saves the move reached; at the end of the game, completes the slot (on the next turn of the
  // scheduler, since the controller is still inside the move). Returns true for an SR game.
  bool _on_sr_move_completed(int move_num, bool game_completed);
  void _complete_sr_game();
  void _edit_sr_hints();
  // What "Save & Apply" of the hints editor does.
  void _apply_sr_hints(const SRHintConfig& config);
  void _pause_sr_session();
  // Ends the SR session in the window: study finished, Edit Hints hidden, manager discarded,
  // menu inactive. The database keeps the session as it is.
  void _finish_sr_session();
  // Restores the active session of the database (when the window opens).
  void _load_active_sr_session();
  void _continue_sr_study();
  void _stop_sr_study();
  void _show_sr_statistics();
  // After "Reset all progress": a session held here no longer exists.
  void _on_progress_reset();

  // The window's study session finished (any way): puts the window settings back, hides Edit
  // Hints and releases the finish button.
  void on_study_finished();
  // The window reloaded its settings (the settings dialog closed) while an SR game may run: the
  // reloaded values become the ones to put back, and the game keeps its repetition's hints.
  void on_settings_reloaded();

  bool has_manager() const { return manager_ != nullptr; }
  SpacedRepetitionManager* manager() const { return manager_.get(); }
  // True while an SR game is on the study panel.
  bool sr_game_running() const { return sr_game_running_; }
  QPushButton* edit_hints_button() const { return edit_hints_button_.data(); }
  // The window's study session that runs the SR games, or null.
  GameStudySession* study() const { return host_.study ? host_.study() : nullptr; }

  // The collection's game IDs as get_all_games lists them, turned so that the stored sequential
  // start heads the list in "sequential" mode.
  std::vector<std::int64_t> game_ids_for(const std::string& game_selection_mode);
  // `ids` turned so that number `start` (1-based) comes first and the ones before it follow at
  // the end; a start outside the list leaves it unchanged.
  static std::vector<std::int64_t> rotate_to_start(std::vector<std::int64_t> ids, int start);

 private:
  void _set_menu_state(bool active);
  void _set_feedback(const std::string& text, const std::string& color);
  void _show_edit_hints_button();
  void _hide_edit_hints_button();
  void _release_finish_button();
  void _restore_settings();
  // Plays the current game on to move `move_index` without guesses and redraws both boards.
  void _bring_to_move(int move_index);

  GamesDatabase& games_db_;
  StudyDatabase& study_db_;
  SrDialogRunner* dialogs_;
  SpacedRepetitionHost host_;

  std::unique_ptr<SpacedRepetitionManager> manager_;
  std::optional<SrSettingsOverride> overridden_;
  bool sr_game_running_ = false;
  // The guess counts of a completed game, kept until its slot is completed.
  int completed_correct_ = 0;
  int completed_attempts_ = 0;
  QPointer<QPushButton> edit_hints_button_;
  QMetaObject::Connection finish_connection_;
  TimerHandle menu_job_ = 0;
  TimerHandle complete_job_ = 0;
};

}  // namespace vemu

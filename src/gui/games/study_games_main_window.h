#pragma once

#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "gui/games/import_runner.h"
#include "gui/games/study_games_settings.h"
#include "gui/toolkit/scheduler.h"
#include "storage/games/classic_games.h"

class QAction;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace vemu {

class Canvas;
class EmptyCollectionPanel;
class GameListModel;
class PositionSearchWindow;
class GamesDatabase;
class StudyDatabase;
class GameStudySession;
class SpacedRepetitionSession;
class SrDialogRunner;

// The widgets of the study panel that a study session drives. The window builds and owns them;
// a session uses them while it runs and never reaches further into the window.
struct StudyPanelWidgets {
  QWidget* panel = nullptr;
  // Game information (Arial 10 bold, blue).
  QLabel* game_info_label = nullptr;
  // Board 2: a square canvas of board2_size pixels, background "#DCB35C".
  Canvas* board2_canvas = nullptr;
  // "⏮", "◀◀", "◀", "▶", "▶▶", "⏭" in this order, disabled at first: the navigation buttons
  // handed to Board 2.
  std::array<QPushButton*, 6> navigation_buttons{};
  // "▶ Auto" and "◀ Back", disabled at first and without a command.
  QPushButton* auto_button = nullptr;
  QPushButton* back_button = nullptr;
  // The framed box "Session".
  QGroupBox* session_box = nullptr;
  // "Time: 00:00" (Arial 11 bold, blue) and "Attempts: 0 | Correct: 0 | Accuracy: 0%" (Arial 9).
  QLabel* clock_label = nullptr;
  QLabel* attempts_label = nullptr;
  // The row holding "⏸ Pause" and "✓ Finish Session" (disabled at first); more session buttons
  // (the spaced-repetition "Edit Hints") are added to its layout.
  QHBoxLayout* session_buttons = nullptr;
  QPushButton* pause_button = nullptr;
  QPushButton* finish_button = nullptr;
  // "Select a game to start studying" (Arial 9, grey).
  QLabel* feedback_label = nullptr;
};

// Where the games window and the diagram window stand (see placement_for).
struct WindowPlacement {
  QRect main;
  std::optional<QRect> diagram;
};

// The top-level window of the professional-games study mode: the game list with filter, sort,
// import, settings, statistics and help, and (while a session runs) the study panel with Board 2.
//
// The window is a composition root: the list is a GameListModel, long imports run in an
// ImportRunner, the study modes and spaced repetition live in the files
// study_games_main_window_study.cpp and study_games_main_window_sr.cpp. Operations keep the names
// the screens use (`_apply_filter`, `_start_study`, …) so menus, buttons and tests find them.
//
// It opens the collection file (see resolve_games_db_path) and the study database at its default
// location at construction and keeps both open until it is destroyed. Message boxes and choosers
// go through Prompts, timers through the Scheduler.
class StudyGamesMainWindow : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr const char* kTitle =
      "Vemu Study Games v1.0.0 Beta - Professional Game Study Tool";

  // Builds the window (title, 700×820, minimum 600×600), opens both databases, loads the
  // settings, restores an active spaced-repetition session, builds menus and panels, shows the
  // games panel and loads the game list. `parent` (may be null) owns the window; when present,
  // closing the window also ends the parent's event loop. Database failures propagate.
  explicit StudyGamesMainWindow(QWidget* parent = nullptr);
  ~StudyGamesMainWindow() override;

  // The collection file: ".vemu/games.db" under the base folder, the home folder (a collection
  // left in the installation folder by an earlier version is copied there once). Logs the
  // choice.
  static std::filesystem::path resolve_games_db_path();
  // The base folder of resolve_games_db_path.
  static std::filesystem::path games_base_folder();
  // The study database at its default file. When another program keeps it locked past
  // `busy_timeout_ms` while its tables or settings still have to be written, says so in a
  // warning and gives a study database in memory instead (default settings, nothing kept after
  // the window closes), so the window still opens and lists the games. Other failures propagate.
  static std::unique_ptr<StudyDatabase> open_study_database(
      int busy_timeout_ms = GamesDatabase::kBusyTimeoutMs);

  // The placement of the window (and of the diagram window, when there is one) on a screen of
  // `screen` size for the given board sizes: side by side and top-aligned with a 20-pixel gap,
  // centred, clamped at 0.
  static WindowPlacement placement_for(QSize screen, int board1_size, int board2_size,
                                       bool with_diagram);

  // ---- The list ----
  void _load_game_list();
  void _apply_filter();
  void _clear_filter();
  void _select_random_game();
  // Posts the context menu of the list row at `pos` (viewport coordinates); nothing when no row
  // is there.
  void _show_game_context_menu(const QPoint& pos);

  // ---- Position search (study_games_main_window_search.cpp) ----
  // Opens the "🔍 Search Position" window with the board the student is looking at.
  void _search_position();
  // Filters the list to the games of a search's hits (game id -> move of its first hit); absent
  // shows every game again.
  void _show_search_hits(const std::optional<std::map<std::int64_t, int>>& hits);
  // Opens the game in View Game at that move.
  void _view_game_at(std::int64_t game_id, int move_number);
  // A double click on the list: a search hit opens at its move, any other game starts a study.
  void _on_list_double_click();
  // The search window, once opened.
  PositionSearchWindow* search_window() const;

  // ---- Import ----
  void _import_sgf();
  void _import_folder();
  void _import_zip();
  // Imports the bundled classic games (ClassicGames) like a chosen ZIP archive: progress box,
  // Cancel, report; games the collection holds already count as duplicates. A missing or damaged
  // archive is reported in an error box and nothing else happens.
  void _import_classics();

  // ---- Study (study_games_main_window_study.cpp) ----
  void _quick_start_mode(const std::string& game_mode);
  void _start_study();
  void _view_game();
  void _configure_guess_next_move();
  void _configure_sequential();
  // Applies reloaded settings to a running session; `old_board2_size` is the size before.
  void _apply_settings_to_session(int old_board2_size);

  // ---- Spaced repetition (study_games_main_window_sr.cpp) ----
  void _start_spaced_repetition();
  void _continue_sr_study();
  void _stop_sr_study();
  void _show_sr_statistics();
  void _load_active_sr_session();
  // Active disables "🎓 Spaced Repetition Study" and enables the other three entries; inactive
  // does the reverse.
  void _update_sr_menu_state(bool active);
  // The spaced-repetition session of the window (created on first use).
  SpacedRepetitionSession& sr_session();
  // Replaces the runner of the spaced-repetition dialogs (tests install a scripted one).
  void set_sr_dialog_runner(std::unique_ptr<SrDialogRunner> runner);

  // ---- Settings, statistics, help ----
  void _load_settings();
  void _open_settings();
  void _view_statistics();
  void _view_daily_stats();
  void _update_statistics_summary();
  void _show_help();
  void _show_about();

  // ---- Panels, placement, closing ----
  void _show_games_panel();
  void _show_study_panel();
  // Places this window and, when `current_study_window` is set, the diagram window.
  void _position_windows();
  // The default close handler: closes what the window opened, logs, destroys the window and ends
  // the parent's event loop when there is a parent. Failures are logged; the window goes anyway.
  void _on_close();
  // Replaces what a close request does (the mode selector installs its own).
  void set_close_handler(std::function<void()> handler);

  // The "Game" menu entry with exactly this label, or null.
  QAction* game_menu_entry(const std::string& label) const;

  GamesDatabase& games_db() { return *games_db_; }
  StudyDatabase& study_db() { return *study_db_; }
  const StudyGamesSettings& settings() const { return settings_; }
  GameListModel& game_list_model() { return *list_model_; }
  QTableView* game_list() const { return game_list_; }
  const StudyPanelWidgets& study_panel() const { return study_panel_; }
  // The study session that runs the study modes on the study panel (created on first use, a
  // child of the window).
  GameStudySession& study_session();
  // The game of the selected list row, or absent.
  std::optional<std::int64_t> selected_game_id() const;
  // The context menu last posted (for tests), or null.
  QMenu* game_context_menu() const { return context_menu_; }
  // The import running now, or null.
  ImportRunner* import_runner() const { return import_runner_; }
  // The panel that stands in the list area instead of the table on an empty collection (the
  // first-start offer) and when the filter matches no game.
  EmptyCollectionPanel* empty_collection_panel() const { return empty_panel_; }
  // True while the list area shows the table (false while it shows the panel).
  bool game_list_shown() const;
  // The bundled classic games as found on first use (inspected once per window).
  const ClassicGames& classic_games();

  // ---- Session state shared with the study modes ----
  bool is_studying = false;
  bool is_paused = false;
  std::optional<std::int64_t> current_game_id;
  std::optional<std::int64_t> current_session_id;
  int session_elapsed_seconds = 0;
  TimerHandle timer_job = 0;
  int total_attempts = 0;
  int successful_moves = 0;
  // The diagram window of the running session, or null.
  QPointer<QWidget> current_study_window;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void _build_menus();
  QWidget* _build_games_panel();
  QWidget* _build_study_panel();
  QMenu* _build_game_context_menu();
  // Runs `job` behind the progress box; when it ends, reloads the list and hands the outcome to
  // `finished`.
  void _run_import(const std::string& title, ImportRunner::Job job,
                   std::function<void(const ImportRunner::Outcome&)> finished);
  void _refresh_count_label();
  // Shows the table, or the panel with the first-start offer (empty collection) or the no-match
  // line (a filter that matches nothing).
  void _update_list_area();
  void _import_zip_archive(const std::filesystem::path& archive, const std::string& title);
  // Reloads the settings after the settings dialog closed and applies them to a running session.
  void _on_settings_closed();
  void _release_resources();

  std::unique_ptr<GamesDatabase> games_db_;
  std::unique_ptr<StudyDatabase> study_db_;
  StudyGamesSettings settings_;
  std::function<void()> close_handler_;

  QWidget* games_panel_ = nullptr;
  QLineEdit* filter_entry_ = nullptr;
  QComboBox* sort_combo_ = nullptr;
  QCheckBox* desc_check_ = nullptr;
  QCheckBox* all_games_check_ = nullptr;
  QLabel* count_label_ = nullptr;
  QTableView* game_list_ = nullptr;
  GameListModel* list_model_ = nullptr;
  QStackedWidget* list_area_ = nullptr;
  EmptyCollectionPanel* empty_panel_ = nullptr;
  std::optional<ClassicGames> classic_games_;
  QLabel* stats_label_ = nullptr;
  QMenu* game_menu_ = nullptr;
  QPointer<QMenu> context_menu_;
  QPointer<ImportRunner> import_runner_;
  StudyPanelWidgets study_panel_;
  // The number of games in the collection at the last load of the list.
  std::int64_t collection_size_ = 0;
  bool closed_ = false;
  GameStudySession* study_session_ = nullptr;
  std::unique_ptr<SrDialogRunner> sr_dialogs_;
  std::unique_ptr<SpacedRepetitionSession> sr_session_;
  QPointer<PositionSearchWindow> search_window_;
  // The games of the last search's hits and the move of each one's first hit.
  std::map<std::int64_t, int> search_hits_;
};

}  // namespace vemu

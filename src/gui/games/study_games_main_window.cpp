// The games window: construction, settings, panels, placement, statistics and closing.

#include "gui/games/study_games_main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>
#include <QLayout>
#include <fmt/format.h>

#include <algorithm>
#include <system_error>

#include "core/util/logging.h"
#include "core/util/paths.h"
#include "gui/games/board1_manager.h"
#include "gui/games/game_list_model.h"
#include "gui/games/spaced_repetition_session.h"
#include "gui/games/statistics_windows.h"
#include "gui/games/study_settings_dialog.h"
#include "gui/toolkit/canvas.h"
#include "gui/toolkit/prompts.h"
#include "storage/games/games_database.h"
#include "storage/games/study_database.h"

namespace vemu {
namespace {

spdlog::logger& logger() { return log("study_games"); }

}  // namespace

std::filesystem::path StudyGamesMainWindow::games_base_folder() {
  // Every user keeps the collection in the home folder: one installation serves several users and
  // is never written to. A collection an earlier version kept in the packaged resource folder
  // ("share/vemu-study/.vemu/games.db", when that folder was writable) is copied into the home
  // folder on the first start that finds none there.
  paths::adopt_file_beside_program(paths::install_dir() / ".vemu" / "games.db",
                                   paths::data_dir() / "games.db");
  return paths::home_dir();
}

// Calling `games_base_folder` also carries out the adoption of an older collection, so that has
// happened before the path is chosen.
std::filesystem::path StudyGamesMainWindow::resolve_games_db_path() {
  return GamesDatabase::choose_collection_path(games_base_folder());
}

// Returns a usable database even when the file is busy, so callers need no null check. Other
// errors are not caught here and pass to the caller.
std::unique_ptr<StudyDatabase> StudyGamesMainWindow::open_study_database(int busy_timeout_ms) {
  try {
    return std::make_unique<StudyDatabase>(std::nullopt, default_clock(), busy_timeout_ms);
  } catch (const StudyDatabaseBusyError& e) {
    logger().error("Failed to open the study database: {}", e.what());
    prompts().show_warning(
        "Study Database Busy",
        fmt::format("{}.\n\nThe games are listed, but until the games window is opened again "
                    "the study settings are the defaults and no study session, statistic or "
                    "setting is saved.",
                    e.what()));
    // SQLite keeps a ":memory:" database only while it is open, so what is written to it is gone
    // when the window closes.
    return std::make_unique<StudyDatabase>(std::filesystem::path(":memory:"));
  }
}

// The order matters: the databases open first because the settings are read from them, and the
// panels become the central widget before `_show_games_panel` casts it. An error while opening a
// database leaves the constructor, and no window is made.
StudyGamesMainWindow::StudyGamesMainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName("study_games_main_window");
  setWindowTitle(kTitle);
  resize(700, 820);
  setMinimumSize(600, 600);

  games_db_ = std::make_unique<GamesDatabase>(resolve_games_db_path());
  study_db_ = open_study_database();
  _load_settings();
  _load_active_sr_session();

  _build_menus();
  auto* stack = new QStackedWidget(this);
  stack->setObjectName("panels");
  games_panel_ = _build_games_panel();
  stack->addWidget(games_panel_);
  stack->addWidget(_build_study_panel());
  setCentralWidget(stack);
  _update_statistics_summary();
  _show_games_panel();
  _load_game_list();
  // This default can be replaced through `set_close_handler`; `closeEvent` calls whichever handler
  // is set.
  close_handler_ = [this] { _on_close(); };
}

StudyGamesMainWindow::~StudyGamesMainWindow() { _release_resources(); }

// Runs from `_on_close` and then again from the destructor, so it must tolerate a second call.
// Deleting a null pointer does nothing, and `timer_job` is reset so that an old job id is not
// cancelled twice.
void StudyGamesMainWindow::_release_resources() {
  delete import_runner_.data();
  scheduler().cancel(timer_job);
  timer_job = 0;
  if (current_study_window) {
    delete current_study_window.data();
  }
}

void StudyGamesMainWindow::_load_settings() { settings_ = StudyGamesSettings::load(*study_db_); }

// The cast relies on the central widget being the QStackedWidget set in the constructor.
// `is_studying` changes together with the visible panel, so panels should be switched through this
// method and `_show_study_panel`.
void StudyGamesMainWindow::_show_games_panel() {
  static_cast<QStackedWidget*>(centralWidget())->setCurrentWidget(games_panel_);
  is_studying = false;
}

void StudyGamesMainWindow::_show_study_panel() {
  static_cast<QStackedWidget*>(centralWidget())->setCurrentWidget(study_panel_.panel);
  is_studying = true;
}

// Works out window rectangles relative to the usable screen area; `_position_windows` adds the
// area's origin. Example without a diagram: on 1366 x 730 with `board2_size` 800 the height allows
// (730 - 30 - 300) / 800 = 0.5, so the board becomes 400 and the window 500 x 700 at (433, 15).
WindowPlacement StudyGamesMainWindow::placement_for(QSize screen, int board1_size,
                                                    int board2_size, bool with_diagram) {
  // The board sizes are preferred sizes: on a screen too small for them the windows get smaller
  // boards (the boards follow their windows), so both windows fit side by side with their title
  // bars. Besides its board the games window needs 100 x 300 pixels for its controls, the diagram
  // window 40 x 40 and the strip of the overlap overlay.
  constexpr int kTitleBar = 30;
  const int diagram_extra = 40 + Board1Manager::kOverlayStripWidth;
  // With a diagram one factor covers the width of both boards together, after taking off the
  // 20-pixel gap and both windows' extra widths. The preferred proportion of the boards is thus
  // kept as far as width is the limit.
  const double width_fit = with_diagram
                               ? static_cast<double>(screen.width() - 20 - 100 - diagram_extra) /
                                     (board1_size + board2_size)
                               : static_cast<double>(screen.width() - 100) / board2_size;
  const auto fitted = [&](int board, int extra_height) {
    // The factor 1.0 keeps a board from growing past its preferred size; the height limit is
    // worked out for each board on its own.
    const double fit = std::min(
        {1.0, width_fit, static_cast<double>(screen.height() - kTitleBar - extra_height) / board});
    // Below 200 pixels a board is not shrunk further, so on a very small screen the windows can be
    // larger than the area. The cast rounds down, which keeps a fitted board within its limit.
    return std::max(200, static_cast<int>(board * fit));
  };
  // `width_fit` is already computed from the preferred sizes, so overwriting `board2_size` here
  // does not affect the fit of `board1_size`.
  board2_size = fitted(board2_size, 300);
  board1_size = fitted(board1_size, 40);

  const int main_width = board2_size + 100;
  const int main_height = board2_size + 300;
  WindowPlacement placement;
  if (!with_diagram) {
    // The lower limit 0 keeps the top left corner, and with it the title bar, on the screen when
    // the window is larger than the area.
    placement.main = QRect(std::max(0, (screen.width() - main_width) / 2),
                           std::max(0, (screen.height() - main_height) / 2), main_width,
                           main_height);
    return placement;
  }
  const int diagram_width = board1_size + diagram_extra;
  const int diagram_height = board1_size + 40;
  const int total_width = main_width + diagram_width + 20;
  // The diagram on the left, the gap and the games window are centred as one block, and both
  // windows share the same top edge.
  const int x = std::max(0, (screen.width() - total_width) / 2);
  const int y = std::max(0, (screen.height() - std::max(main_height, diagram_height)) / 2);
  placement.diagram = QRect(x, y, diagram_width, diagram_height);
  placement.main = QRect(x + diagram_width + 20, y, main_width, main_height);
  return placement;
}

void StudyGamesMainWindow::_position_windows() {
  // Pending layout work first, so the sizes set below are not undone by it.
  for (QWidget* window : {static_cast<QWidget*>(this), current_study_window.data()}) {
    if (window != nullptr && window->layout() != nullptr) {
      window->layout()->activate();
    }
  }
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  // Without any screen a 1920 x 1080 area at the origin is assumed, so a placement can still be
  // computed.
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
  const WindowPlacement placement = placement_for(
      area.size(), settings_.board1_size, settings_.board2_size, !current_study_window.isNull());
  // The minimum is lowered before resizing, because Qt would otherwise hold the window at the 600
  // x 600 set in the constructor. A placement of 500 x 700 gives a minimum of 500 x 600.
  setMinimumSize(std::min(600, placement.main.width()), std::min(600, placement.main.height()));
  if (placement.diagram && current_study_window) {
    current_study_window->resize(placement.diagram->size());
    // The area's origin is added because the placement starts at (0, 0), while the usable area may
    // begin beside a panel or on another monitor.
    current_study_window->move(placement.diagram->topLeft() + area.topLeft());
  }
  resize(placement.main.size());
  move(placement.main.topLeft() + area.topLeft());
}

void StudyGamesMainWindow::_quick_start_mode(const std::string& game_mode) {
  try {
    study_db_->set_setting("game_mode", game_mode);
  } catch (const std::exception& e) {
    logger().error("Failed to store the game mode: {}", e.what());
  }
  // Set even when storing failed, so the chosen mode still applies while this window is open.
  settings_.game_mode = game_mode;
  _start_study();
}

void StudyGamesMainWindow::_open_settings() {
  // Declared outside the try block because only construction is guarded; the calls below use the
  // dialog after it was built.
  StudySettingsDialog* dialog = nullptr;
  try {
    dialog = new StudySettingsDialog(this, *study_db_);
  } catch (const std::exception& e) {
    logger().error("Failed to open settings: {}", e.what());
    prompts().show_error("Error", fmt::format("Failed to open settings: {}", e.what()));
    return;
  }
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The dialog is window-modal; the settings are reloaded once it has closed, however it closed.
  connect(dialog, &QDialog::finished, this, [this] { _on_settings_closed(); });
  // `open` returns at once, so the work that follows the dialog hangs on the `finished` signal
  // connected before it.
  dialog->open();
}

void StudyGamesMainWindow::_on_settings_closed() {
  // Taken before the reload overwrites it, so that `_apply_settings_to_session` gets the size in
  // force until now.
  const int old_board2_size = settings_.board2_size;
  try {
    _load_settings();
  } catch (const std::exception& e) {
    logger().error("Failed to reload settings: {}", e.what());
    // `settings_` is assigned only after a successful load, so the previous settings stay in force
    // and nothing needs applying.
    return;
  }
  // The reload replaces the whole of `settings_`, including fields that a spaced-repetition game
  // overrides, so that session is told before the settings are applied to the game.
  if (sr_session_) {
    sr_session_->on_settings_reloaded();
  }
  _apply_settings_to_session(old_board2_size);
}

void StudyGamesMainWindow::_view_statistics() {
  try {
    // The constructor already reads the overall figures and may throw, in which case the error box
    // appears and no window is shown.
    auto* window = new StatisticsWindow(this, *study_db_);
    // A window of its own over this one, not a widget inside it.
    window->setWindowFlag(Qt::Window);
    window->show();
  } catch (const std::exception& e) {
    logger().error("Failed to open statistics: {}", e.what());
    prompts().show_error("Error", fmt::format("Failed to open statistics: {}", e.what()));
  }
}

void StudyGamesMainWindow::_view_daily_stats() {
  try {
    const DailyStudyStats stats = study_db_->get_daily_stats();
    prompts().show_info(
        "Daily Statistics",
        fmt::format("Daily Statistics ({}):\n\nSessions Completed: {}\nTotal Time: {:.1f} "
                    "minutes\nAverage Completion: {:.1f}%\nFirst-Try Successes: {}",
                    stats.date, stats.sessions_completed, stats.total_time_seconds / 60.0,
                    stats.avg_completion, stats.first_try_total));
  } catch (const std::exception& e) {
    logger().error("Failed to read daily statistics: {}", e.what());
    prompts().show_error("Error", fmt::format("Failed to read daily statistics: {}", e.what()));
  }
}

void StudyGamesMainWindow::_update_statistics_summary() {
  // Without a label there is nothing to write to, so the query is skipped too.
  if (stats_label_ == nullptr) {
    return;
  }
  try {
    const OverallStudyStats stats = study_db_->get_overall_stats();
    stats_label_->setText(QString::fromStdString(fmt::format(
        "\nTotal Sessions: {}\nTotal Time: {:.1f} minutes\nAverage Completion: {:.1f}%\n"
        "Average First-Try: {:.1f}\nUnique Games Studied: {}",
        stats.total_sessions, stats.total_time_seconds / 60.0, stats.avg_completion,
        stats.avg_first_try, stats.unique_games)));
  } catch (const std::exception& e) {
    // Only logged, without a message box; the label keeps its earlier text.
    logger().error("Failed to update statistics summary: {}", e.what());
  }
}

void StudyGamesMainWindow::set_close_handler(std::function<void()> handler) {
  close_handler_ = std::move(handler);
}

void StudyGamesMainWindow::closeEvent(QCloseEvent* event) {
  // The event is refused in every case, so Qt does not close the window by itself. The handler
  // decides what happens; with an empty handler the window stays open.
  event->ignore();
  if (close_handler_) {
    close_handler_();
  }
}

void StudyGamesMainWindow::_on_close() {
  // Repeated close requests can arrive before the scheduled deletion takes place; the flag makes
  // the shutdown run once.
  if (closed_) {
    return;
  }
  closed_ = true;
  try {
    // The import runner and the study window go first, while both databases are still open.
    _release_resources();
    games_db_->close();
    study_db_->close();
    logger().info("Study Games application closing");
  } catch (const std::exception& e) {
    // An error skips the rest of the block, but the window is still hidden and deleted below.
    logger().error("Error during close: {}", e.what());
  }
  hide();
  // The call can come from this window's own `closeEvent`, so the object must outlive it; the
  // deletion waits for the event loop, and `parentWidget()` below is still valid.
  deleteLater();
  if (parentWidget() != nullptr) {
    QCoreApplication::quit();
  }
}

}  // namespace vemu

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
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "core/util/logging.h"
#include "core/util/paths.h"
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
  // The program runs packaged when it was installed: its resources then sit in the
  // "share/vemu-study" folder beside its executable's folder, which install_dir() finds. A
  // build-tree program uses the home folder, as a program started from sources does. A packaged
  // folder the user cannot write (a system-wide installation) would make the collection
  // impossible to create, so the home folder is used then too.
  const std::filesystem::path install = paths::install_dir();
  if (install.filename() == "vemu-study" && install.parent_path().filename() == "share") {
    std::error_code ec;
    const auto folder = install / ".vemu";
    if (std::filesystem::exists(folder / "games.db", ec) ||
        ::access(install.c_str(), W_OK) == 0) {
      return install;
    }
  }
  return paths::home_dir();
}

std::filesystem::path StudyGamesMainWindow::resolve_games_db_path() {
  return GamesDatabase::choose_collection_path(games_base_folder());
}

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
    return std::make_unique<StudyDatabase>(std::filesystem::path(":memory:"));
  }
}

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
  close_handler_ = [this] { _on_close(); };
}

StudyGamesMainWindow::~StudyGamesMainWindow() { _release_resources(); }

void StudyGamesMainWindow::_release_resources() {
  delete import_runner_.data();
  scheduler().cancel(timer_job);
  timer_job = 0;
  if (current_study_window) {
    delete current_study_window.data();
  }
}

void StudyGamesMainWindow::_load_settings() { settings_ = StudyGamesSettings::load(*study_db_); }

void StudyGamesMainWindow::_show_games_panel() {
  static_cast<QStackedWidget*>(centralWidget())->setCurrentWidget(games_panel_);
  is_studying = false;
}

void StudyGamesMainWindow::_show_study_panel() {
  static_cast<QStackedWidget*>(centralWidget())->setCurrentWidget(study_panel_.panel);
  is_studying = true;
}

WindowPlacement StudyGamesMainWindow::placement_for(QSize screen, int board1_size,
                                                    int board2_size, bool with_diagram) {
  const int main_width = board2_size + 100;
  const int main_height = board2_size + 300;
  WindowPlacement placement;
  if (!with_diagram) {
    placement.main = QRect(std::max(0, (screen.width() - main_width) / 2),
                           std::max(0, (screen.height() - main_height) / 2), main_width,
                           main_height);
    return placement;
  }
  const int diagram = board1_size + 40;
  const int total_width = main_width + diagram + 20;
  const int x = std::max(0, (screen.width() - total_width) / 2);
  const int y = std::max(0, (screen.height() - std::max(main_height, diagram)) / 2);
  placement.diagram = QRect(x, y, diagram, diagram);
  placement.main = QRect(x + diagram + 20, y, main_width, main_height);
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
  const QSize screen_size = screen ? screen->size() : QSize(1920, 1080);
  const WindowPlacement placement = placement_for(screen_size, settings_.board1_size,
                                                  settings_.board2_size, !current_study_window.isNull());
  setMinimumSize(600, 600);
  if (placement.diagram && current_study_window) {
    current_study_window->resize(placement.diagram->size());
    current_study_window->move(placement.diagram->topLeft());
  }
  resize(placement.main.size());
  move(placement.main.topLeft());
}

void StudyGamesMainWindow::_quick_start_mode(const std::string& game_mode) {
  try {
    study_db_->set_setting("game_mode", game_mode);
  } catch (const std::exception& e) {
    logger().error("Failed to store the game mode: {}", e.what());
  }
  settings_.game_mode = game_mode;
  _start_study();
}

void StudyGamesMainWindow::_open_settings() {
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
  dialog->open();
}

void StudyGamesMainWindow::_on_settings_closed() {
  const int old_board2_size = settings_.board2_size;
  try {
    _load_settings();
  } catch (const std::exception& e) {
    logger().error("Failed to reload settings: {}", e.what());
    return;
  }
  if (sr_session_) {
    sr_session_->on_settings_reloaded();
  }
  _apply_settings_to_session(old_board2_size);
}

void StudyGamesMainWindow::_view_statistics() {
  try {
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
    logger().error("Failed to update statistics summary: {}", e.what());
  }
}

void StudyGamesMainWindow::set_close_handler(std::function<void()> handler) {
  close_handler_ = std::move(handler);
}

void StudyGamesMainWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (close_handler_) {
    close_handler_();
  }
}

void StudyGamesMainWindow::_on_close() {
  if (closed_) {
    return;
  }
  closed_ = true;
  try {
    _release_resources();
    games_db_->close();
    study_db_->close();
    logger().info("Study Games application closing");
  } catch (const std::exception& e) {
    logger().error("Error during close: {}", e.what());
  }
  hide();
  deleteLater();
  if (parentWidget() != nullptr) {
    QCoreApplication::quit();
  }
}

}  // namespace vemu

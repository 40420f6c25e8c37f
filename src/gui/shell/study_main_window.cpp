/*
 * Runs the main window as one reusable frame that is emptied and refilled on each change of view.
 * A selector card starts a mode: the in-window modes clear the frame, add a header with a back
 * button and build themselves in the container below it, while the games mode hides this window
 * and works in another. The way back leads through _show_mode_selector, which resets the shared
 * state (current mode, mode object, size, close handler) before rebuilding. Close requests go to a
 * replaceable handler, and the selector's handler ends the process.
 */
#include "gui/shell/study_main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "core/i18n/localization.h"
#include "core/util/logging.h"
#include "gui/fuseki/fuseki_mode.h"
#include "gui/games/study_games_main_window.h"
#include "gui/games/study_session.h"
#include "gui/joseki/joseki_mode.h"
#include "gui/lessons/lessons_mode.h"
#include "gui/fuseki/fuseki_mode.h"
#include "gui/problems/problems_mode.h"
#include "gui/shell/shell_widgets.h"
#include "gui/toolkit/prompts.h"

namespace vemu {

namespace {

spdlog::logger& window_log() { return log("study_main_window"); }

}  // namespace

// _Exit runs no destructors or exit handlers and doesn't flush buffered streams, so whatever must
// reach the disk or console has to be flushed by hand first. The loggers come before stdout and
// stderr because a logger may itself write to those streams.
void end_process_now(int status) {
  QCoreApplication::quit();
  spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& logger) { logger->flush(); });
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

// Qt emits destroyed from the QObject destructor, when the window's own part is already gone, so
// `exit_process` must not touch the window. The connection owns its copy of the callback and lasts
// as long as the window.
void end_process_when_destroyed(QWidget* window, ProcessExit exit_process) {
  // The destroyed signal is the window's own, so the destruction of its children never fires it.
  QObject::connect(window, &QObject::destroyed,
                   [exit_process = std::move(exit_process)] { exit_process(0); });
}

StudyMainWindow::StudyMainWindow(QWidget* root, ProcessExit exit_process)
    : QMainWindow(root), exit_process_(std::move(exit_process)) {
  setObjectName("study_main_window");
  setWindowTitle(shell::qs(vemu::tr("title")));
  resize(850, 780);
  setMinimumSize(800, 730);
  // The frame must exist before _show_mode_selector runs, since that call clears it and builds the
  // selector in it.
  main_frame_ = new QWidget(this);
  main_frame_->setObjectName("main_frame");
  setCentralWidget(main_frame_);
  _show_mode_selector();
}

void StudyMainWindow::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps Qt from closing the window itself; hiding or destroying it is left to
  // the handler. With no handler set, the request has no effect.
  event->ignore();
  if (close_handler_) {
    close_handler_();
  }
}

void StudyMainWindow::set_close_handler(std::function<void()> handler) {
  close_handler_ = std::move(handler);
}

// The state is reset before the frame is cleared, so nothing here still refers to the mode when
// its widgets go. Setting mode_instance_ to null deletes nothing: a mode such as ProblemsMode is a
// child of its container and dies with it. The back button and the language button can call this
// from their own click, because clear_frame puts off the deletion. The size is restored because
// the joseki mode changes it.
void StudyMainWindow::_show_mode_selector() {
  current_mode_.reset();
  mode_instance_ = nullptr;
  resize(850, 780);
  set_close_handler([this] { _on_closing(); });
  try {
    setMenuWidget(nullptr);
  } catch (const std::exception& e) {
    window_log().debug("Could not clear menu: {}", e.what());
  }
  shell::clear_frame(main_frame_);
  _build_selector();
}

// A current language of "en" becomes "uk", and anything else becomes "en". The new language has to
// be set before the title and selector are rebuilt, because their texts are looked up once, while
// they are built.
void StudyMainWindow::_toggle_language() {
  const std::string code = Localization::get_language() == "en" ? "uk" : "en";
  Localization::set_language(code);
  setWindowTitle(shell::qs(vemu::tr("title")));
  _show_mode_selector();
  window_log().info("Language switched to: {} ({})", code, Localization::display_name(code));
}

void StudyMainWindow::_on_closing() {
  try {
    mode_instance_ = nullptr;
    window_log().info("Closing Vemu Study window");
    hide();
    deleteLater();
  } catch (const std::exception& e) {
    window_log().error("Error during normal close: {}", e.what());
  }
  // Outside the try block, so the process ends even when an earlier step threw. The deletion
  // requested above needs another turn of the event loop: end_process_now doesn't leave time for
  // it, while an `exit_process` that returns lets it happen later.
  exit_process_(0);
}

// The returned container has no layout, as a mode such as ProblemsMode requires, and its stretch
// of 1 gives it all the height the header doesn't use. Clearing first is what allows the new
// layout on main_frame_.
QWidget* StudyMainWindow::_build_mode_frame(const std::string& back_text,
                                            const std::string& title) {
  shell::clear_frame(main_frame_);
  auto* layout = new QVBoxLayout(main_frame_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* header = new QWidget(main_frame_);
  header->setObjectName("mode_header");
  auto* header_layout = new QHBoxLayout(header);
  header_layout->setContentsMargins(10, 5, 10, 5);
  header_layout->setSpacing(20);
  QPushButton* back = shell::make_button(header, back_text, "back_button", 0, true);
  connect(back, &QPushButton::clicked, this, [this] { _show_mode_selector(); });
  header_layout->addWidget(back);
  auto* title_label = new QLabel(shell::qs(title), header);
  title_label->setObjectName("mode_title");
  title_label->setFont(shell::named_font("Arial", 14, true));
  header_layout->addWidget(title_label);
  header_layout->addStretch(1);
  layout->addWidget(header);

  auto* container = new QWidget(main_frame_);
  container->setObjectName("mode_container");
  layout->addWidget(container, 1);
  return container;
}

void StudyMainWindow::_show_unavailable(QWidget* container, const std::string& text) {
  auto* layout = new QVBoxLayout(container);
  auto* notice = new QLabel(shell::qs(text), container);
  notice->setObjectName("mode_unavailable");
  notice->setFont(shell::named_font("Arial", 12));
  notice->setAlignment(Qt::AlignCenter);
  notice->setStyleSheet("color: #7f8c8d;");
  layout->addWidget(notice);
}

// The games window is created before the frame is cleared, so a failure leaves the selector on
// screen and usable. current_mode_ stays empty, since no mode is shown in this window.
void StudyMainWindow::_load_games_mode() {
  // The games window is a separate top-level window; the selector hides while it is open. Its
  // owner is the hidden root (this window when there is none), so it never outlives the process.
  StudyGamesMainWindow* games = nullptr;
  try {
    games = new StudyGamesMainWindow(root() != nullptr ? root() : this);
  } catch (const std::exception& e) {
    window_log().error("Failed to open the games window: {}", e.what());
    prompts().show_error("Error", std::string("Failed to open the games window: ") + e.what());
    return;
  }
  shell::clear_frame(main_frame_);
  hide();
  // The handler can run after the games window has been destroyed; the QPointer is null by then
  // and the deletion is skipped. The selector is rebuilt, not just shown, because its widgets were
  // cleared when the games window opened.
  QPointer<StudyGamesMainWindow> opened(games);
  games->set_close_handler([this, opened] {
    if (opened) {
      opened->hide();
      opened->deleteLater();
    }
    show();
    _show_mode_selector();
  });
  games->show();
}

StudyGamesMainWindow* StudyMainWindow::_open_games_window_beside(
    std::optional<std::pair<std::int64_t, int>> game_at_move) {
  // The games window opens beside the mode, which stays where it is; closing it just closes it.
  StudyGamesMainWindow* games = nullptr;
  try {
    games = new StudyGamesMainWindow(root() != nullptr ? root() : this);
  } catch (const std::exception& e) {
    window_log().error("Failed to open the games window: {}", e.what());
    prompts().show_error("Error", std::string("Failed to open the games window: ") + e.what());
    return nullptr;
  }
  QPointer<StudyGamesMainWindow> opened(games);
  games->set_close_handler([opened] {
    if (opened) {
      opened->hide();
      opened->deleteLater();
    }
  });
  games->show();
  // A pair such as (42, 30) opens game 42 and goes to move 30. The ids are copied from the session
  // once view_game succeeds, so that the window's fields match the game on show. If the game can't
  // be viewed, the window stays open without it and is still returned; a missing board skips just
  // the move.
  if (game_at_move) {
    GameStudySession& session = games->study_session();
    if (session.view_game(game_at_move->first, games->settings())) {
      games->current_game_id = session.current_game_id();
      games->current_session_id = session.current_session_id();
      if (Board2Manager* board2 = session.board2()) {
        board2->navigate_to_move(game_at_move->second);
      }
    }
  }
  return games;
}

void StudyMainWindow::_load_joseki_mode() {
  current_mode_ = "joseki";
  resize(950, 720);
  QWidget* container = _build_mode_frame("← Back to Mode Selection", "Joseki Study Mode");
  mode_instance_ = new JosekiMode(container, nlohmann::json::object(), false, this);
}

void StudyMainWindow::_load_fuseki_mode() {
  current_mode_ = "fuseki";
  QWidget* container = _build_mode_frame("← Back to Mode Selection", "Fuseki Study Mode");
  FusekiModeOptions options;
  // Both callbacks lead to the same function: this one carries a game and a move, the other passes
  // nullopt for a window with no game chosen. The mode stays in place in both cases, and the
  // returned pointer isn't needed.
  options.view_game = [this](std::int64_t game_id, int move_number) {
    _open_games_window_beside(std::make_pair(game_id, move_number));
  };
  options.open_games_window = [this] { _open_games_window_beside(std::nullopt); };
  mode_instance_ = new FusekiMode(container, nlohmann::json::object(), std::move(options));
}

void StudyMainWindow::_load_problems_mode() {
  current_mode_ = "problems";
  QWidget* container = _build_mode_frame("← Back to Mode Selection", "Problem Solving Mode");
  mode_instance_ = new ProblemsMode(container, nlohmann::json::object());
}

void StudyMainWindow::_load_lessons_mode() {
  current_mode_ = "lessons";
  QWidget* container = _build_mode_frame("← Повернутися до вибору режиму", "📚 Режим уроків");
  // The header and its back button are already built here, so a constructor that throws still
  // leaves a way out. In that case mode_instance_ isn't assigned, while current_mode_ remains
  // "lessons" until the selector returns.
  try {
    mode_instance_ = new LessonsMode(container, nlohmann::json::object(), this);
  } catch (const std::exception& e) {
    // The lessons file could not be opened: say so in the frame, which keeps its back button.
    window_log().error("Failed to open the lessons mode: {}", e.what());
    prompts().show_error("Помилка", std::string("Не вдалося відкрити уроки: ") + e.what());
    _show_unavailable(container, "Режим уроків недоступний.");
  }
}

}  // namespace vemu

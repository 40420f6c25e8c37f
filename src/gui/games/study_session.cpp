/*
 * Takes a study of one game from start to finish. start_study reads and checks the game, creates
 * the controller, then the boards, then the button connections, and last opens the session row and
 * starts the one-second clock. finish_session writes the row and undoes all of that through
 * tear_down and reset_panel, the pair a failed start also uses. controller_ doubles as the running
 * flag behind is_studying(), so resetting it is what ends a study. The boards get a raw pointer to
 * the controller and the button actions use board2_ unchecked, so creation and teardown must keep
 * their order.
 */
#include "gui/games/study_session.h"

#include <cstdio>
#include <stdexcept>

#include <fmt/format.h>

#include "core/util/logging.h"
#include "gui/toolkit/prompts.h"
#include "storage/games/games_database.h"
#include "storage/games/study_database.h"

namespace vemu {

namespace {

spdlog::logger& logger() { return log("study_session"); }

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

GameStudySession::GameStudySession(StudyPanel panel, GamesDatabase& games_db,
                                   StudyDatabase& study_db, StudySessionHooks hooks,
                                   QWidget* window, const Clock& clock)
    : panel_(std::move(panel)),
      games_db_(games_db),
      study_db_(study_db),
      hooks_(std::move(hooks)),
      window_(window),
      clock_(clock) {}

GameStudySession::~GameStudySession() {
  // The timer callbacks capture `this`, so a job left pending would fire into a destroyed session.
  // The hooks and the panel are not touched here, unlike in finish_session.
  for (TimerHandle* job :
       {&timer_job_, &wrong_click_job_, &finish_job_, &view_advance_job_, &view_auto_job_}) {
    cancel(*job);
  }
  // The buttons belong to the window and may live on after the session. ~QObject would also drop
  // these connections, but only after the members their actions use are gone.
  for (const auto& connection : connections_) {
    QObject::disconnect(connection);
  }
  if (diagram_window_) {
    diagram_window_->destroy_window();
  }
}

// 0 means no job is pending. The handle is taken by reference and zeroed, so cancelling twice is
// harmless; callbacks zero their own handle first for the same reason, as a job that has fired
// must not be cancelled later.
void GameStudySession::cancel(TimerHandle& handle) {
  if (handle != 0) {
    scheduler().cancel(handle);
    handle = 0;
  }
}

// Text that is no number or is out of range for int gives `fallback`. std::stoi stops at the first
// non-digit, so "12px" reads as 12. The database is read outside the try, so an exception from it
// reaches the caller.
int GameStudySession::setting_int(const std::string& key, int fallback) const {
  const std::string text = study_db_.get_setting_or(key, std::to_string(fallback));
  try {
    return std::stoi(text);
  } catch (const std::exception&) {
    return fallback;
  }
}

// Just the exact text "true" counts as set: a stored "True" or "1" reads as false even when
// `fallback` is true.
bool GameStudySession::setting_flag(const std::string& key, bool fallback) const {
  return study_db_.get_setting_or(key, fallback ? "true" : "false") == "true";
}

// 3599 gives "Time: 59:59". 3725 leaves 125 seconds after one hour, so it gives "Time: 01:02:05".
QString GameStudySession::clock_text(int seconds) {
  const int hours = seconds / 3600;
  const int minutes = (seconds % 3600) / 60;
  const int secs = seconds % 60;
  if (hours > 0) {
    return q(fmt::format("Time: {:02d}:{:02d}:{:02d}", hours, minutes, secs));
  }
  return q(fmt::format("Time: {:02d}:{:02d}", minutes, secs));
}

// `mode` is passed apart from the settings because start_study may override settings.game_mode;
// the controller must get the mode the study really runs in.
StudyLoadOptions GameStudySession::load_options(const StudyGamesSettings& settings,
                                                const std::string& mode) {
  StudyLoadOptions options;
  options.diagram_mode = settings.diagram_mode;
  options.moves_per_diagram = settings.diagram_moves_count;
  options.max_attempts = settings.max_attempts;
  options.hint_size = settings.hint_size;
  options.hide_move_numbers = settings.hide_move_numbers;
  options.hint_board1_enabled = settings.hint_board1_enabled;
  options.hint_board1_size = settings.hint_board1_size;
  options.hint_board2_enabled = settings.hint_board2_enabled;
  options.hint_board2_size = settings.hint_board2_size;
  options.hint_board2_after = settings.hint_board2_after;
  options.game_mode = mode;
  options.play_as_color = settings.play_as_color;
  options.sequential_chunk_size = settings.sequential_chunk_size;
  return options;
}

// An empty colour clears the style sheet, so the label returns to its default look; reset_panel
// relies on this to wipe the last message.
void GameStudySession::set_feedback(const QString& text, const QString& color) {
  if (!panel_.feedback_label) {
    return;
  }
  panel_.feedback_label->setText(text);
  panel_.feedback_label->setStyleSheet(color.isEmpty() ? QString()
                                                       : QStringLiteral("color: %1;").arg(color));
}

// A missing button is skipped, so a panel may lack some of them. Each connection is kept for
// tear_down to cut: the same buttons serve the next study, and a leftover connection would run an
// action twice per click.
void GameStudySession::connect_button(QAbstractButton* button, std::function<void()> action) {
  if (button == nullptr) {
    return;
  }
  connections_.push_back(
      connect(button, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); }));
}

// ---- Starting -------------------------------------------------------------------------------

void GameStudySession::check_studyable(const std::string& sgf) const {
  // Throws instead of returning a result: start_study calls this inside its try block, where the
  // text of the exception ends up in the "Failed to start study" message. A record of nothing but
  // blanks counts as empty.
  if (sgf.find_first_not_of(" \t\r\n") == std::string::npos) {
    throw std::runtime_error("The game record is empty");
  }
  const StaticDiagramRenderer reader(sgf);
  if (reader.board_size > 19) {
    throw std::runtime_error(fmt::format(
        "The board is {0}x{0}; only boards up to 19x19 can be studied", reader.board_size));
  }
  if (reader.total_moves == 0) {
    throw std::runtime_error("The game record has no moves to study");
  }
}

// A running study is finished before the arguments are looked at, so a call without a game, or
// with an unknown one, still ends it. Those two early returns come before any state is set and
// need no cleanup; whatever throws later is undone in the catch block.
bool GameStudySession::start_study(std::optional<std::int64_t> game_id,
                                   const StudyGamesSettings& settings,
                                   std::optional<std::string> mode_override) {
  if (is_studying()) {
    finish_session();
  }
  if (!game_id) {
    prompts().show_warning("Warning", "Please select a game first");
    return false;
  }
  std::optional<Row> game;
  try {
    game = games_db_.get_game(*game_id);
  } catch (const std::exception& e) {
    // A read that fails leaves `game` empty and is then reported to the user like an unknown id;
    // only the log tells the two apart.
    logger().error("Failed to read game {}: {}", *game_id, e.what());
  }
  if (!game) {
    prompts().show_error("Error", "Game not found");
    return false;
  }

  const std::string mode = mode_override.value_or(settings.game_mode);
  try {
    // The session keeps its own copy, so later changes in the window reach a running study only
    // through apply_settings.
    settings_ = settings;
    game_ = game;
    current_game_id_ = game_id;
    const std::string sgf = game->text_or("SGF", "");
    check_studyable(sgf);
    // The controller reports back through these two callbacks while it is still executing its own
    // method, so code they reach must not destroy controller_ directly; on_move_completed defers
    // the finish for this reason.
    controller_ = std::make_unique<GameStudyController>(
        [this](int move_num, int x, int y, StoneColor color, int attempts, double time_taken) {
          on_move_completed(move_num, x, y, color, attempts, time_taken);
        },
        [this](int index, int total) { on_diagram_changed(index, total); }, clock_);
    controller_->load_game(sgf, load_options(settings, mode));

    // The boards come before bind_panel because the button actions use board2_ without a check,
    // and before position_windows so that the diagram window exists when the windows are placed.
    build_boards(mode);
    bind_panel(mode);
    if (hooks_.position_windows) {
      hooks_.position_windows();
    }
    if (hooks_.show_study_panel) {
      hooks_.show_study_panel();
    }
    if (panel_.info_label) {
      panel_.info_label->setText(game_info_text(*game, mode));
    }
    if (diagram_window_) {
      diagram_window_->render_diagram();
      diagram_window_->update_info(game_);
      diagram_window_->show();
    }
    board2_->render_board();
    show_hints();

    if (mode == "guess_next_move") {
      set_feedback("Click on Board 2 to guess the next move", "blue");
    } else if (mode == "sequential_memorization") {
      set_feedback(q(fmt::format("Memorize {} moves, then place them on Board 2",
                                 settings.sequential_chunk_size)),
                   "blue");
    } else {
      set_feedback("Click on Board 1 to guess the next move", "blue");
    }
    if (panel_.pause_button) {
      panel_.pause_button->setEnabled(true);
    }
    if (panel_.finish_button) {
      panel_.finish_button->setEnabled(true);
    }
    // The row is opened only after the game has loaded and the boards stand, so a game that cannot
    // be studied leaves no row behind. start_record also resets the counters and the elapsed time,
    // so it must come before start_timer.
    start_record();
    start_timer();
    if (hooks_.session_started) {
      hooks_.session_started();
    }
    return true;
  } catch (const std::exception& e) {
    logger().error("Failed to start study session: {}", e.what());
    std::printf("[ERROR] Failed to start study session: %s\n", e.what());
    std::fflush(stdout);
    // Works from any half-built state, since tear_down and reset_panel check or reset each part by
    // itself. The message box comes last, when the games panel is back and is_studying() is false
    // again.
    tear_down();
    reset_panel();
    if (hooks_.show_games_panel) {
      hooks_.show_games_panel();
    }
    prompts().show_error("Error", std::string("Failed to start study: ") + e.what());
    return false;
  }
}

void GameStudySession::build_boards(const std::string& mode) {
  if (!panel_.board2_canvas) {
    throw std::runtime_error("The study panel has no Board 2 canvas");
  }
  // Copied as QPointers, so an entry in Board 2's list turns null if its button is deleted.
  std::vector<QPointer<QAbstractButton>> buttons(panel_.nav_buttons.begin(),
                                                 panel_.nav_buttons.end());
  board2_ = std::make_unique<Board2Manager>(
      panel_.board2_canvas.data(), settings_.board2_size, std::move(buttons),
      [this](int x, int y) { on_board_click(x, y); }, &study_db_);
  board2_->set_controller(controller_.get());
  board2_->enable_navigation();

  // In other modes, such as "guess_next_move", diagram_window_ stays null and Board 2 is the only
  // board, which is why uses of the diagram window test it first.
  if (mode == "full_study" || mode == "sequential_memorization") {
    // Held by a QPointer and not owned by a smart pointer: the session ends it with
    // destroy_window, and the pointer clears itself if the window is deleted elsewhere. The first
    // callback ends the whole study, not just the window.
    diagram_window_ = new DiagramWindow(
        window_.data(), settings_.board1_size, [this] { finish_session(); },
        [this](int x, int y) { on_board_click(x, y); }, &study_db_);
    diagram_window_->set_controller(controller_.get());
  }
}

// The actions use board2_ unchecked. That holds because tear_down cuts the connections before it
// resets board2_. Sequential mode replaces the action of "◀◀" and also gives the back button a
// role, with a text that reset_panel later restores.
void GameStudySession::bind_panel(const std::string& mode) {
  const auto& nav = panel_.nav_buttons;
  connect_button(nav[0], [this] { board2_->nav_goto_start(); });
  if (mode == "sequential_memorization") {
    connect_button(nav[1], [this] { sequential_nav_back_10(); });
  } else {
    connect_button(nav[1], [this] { board2_->nav_back_10(); });
  }
  connect_button(nav[2], [this] { board2_->nav_back_1(); });
  connect_button(nav[3], [this] { board2_->nav_forward_1(); });
  connect_button(nav[4], [this] { board2_->nav_forward_10(); });
  connect_button(nav[5], [this] { board2_->nav_goto_end(); });
  if (mode == "sequential_memorization" && panel_.back_button) {
    panel_.back_button->setText("◀ Prev Chunk");
    panel_.back_button->setEnabled(true);
    connect_button(panel_.back_button, [this] { sequential_back_chunk(); });
  }
  connect_button(panel_.pause_button, [this] { toggle_pause(); });
  connect_button(panel_.finish_button, [this] { finish_session(); });
}

// Missing names read "Unknown", and an empty result leaves out the brackets. A play_as_color other
// than "black" or "white" is shown as "Both".
QString GameStudySession::game_info_text(const Row& game, const std::string& mode) const {
  std::string text =
      game.text_or("Black_Player", "Unknown") + " vs " + game.text_or("White_Player", "Unknown");
  const std::string result = game.text_or("Result", "");
  if (!result.empty()) {
    text += " (" + result + ")";
  }
  if (mode == "guess_next_move") {
    const std::string& colour = settings_.play_as_color;
    text += " - Play as: ";
    text += colour == "black" ? "Black" : colour == "white" ? "White" : "Both";
  } else if (mode == "sequential_memorization") {
    text += fmt::format(" - Memorize {} moves", settings_.sequential_chunk_size);
  }
  return q(text);
}

// Needs current_game_id_, which start_study sets first. If start_session throws,
// current_session_id_ stays empty and the start is undone.
void GameStudySession::start_record() {
  current_session_id_ = study_db_.start_session(*current_game_id_, 1, settings_.diagram_moves_count,
                                                settings_.hint_size, settings_.max_attempts);
  session_elapsed_seconds_ = 0;
  total_attempts_ = 0;
  successful_moves_ = 0;
  is_paused_ = false;
  update_attempt_stats();
}

// ---- Clock and pause --------------------------------------------------------------------------

void GameStudySession::start_timer() {
  // The job books itself again even during a pause, which merely stops the counting, so resuming
  // needs no restart. Time is counted in ticks, not read from clock_.
  if (!is_paused_) {
    ++session_elapsed_seconds_;
    update_timer_display();
  }
  timer_job_ = scheduler().after(1000, [this] {
    timer_job_ = 0;
    start_timer();
  });
}

void GameStudySession::update_timer_display() {
  if (panel_.clock_label) {
    panel_.clock_label->setText(clock_text(session_elapsed_seconds_));
  }
}

void GameStudySession::update_attempt_stats() {
  if (!panel_.attempts_label) {
    return;
  }
  // The test for zero avoids a division by zero before the first guess. 7 correct out of 9
  // attempts shows 77.8%.
  const double accuracy =
      total_attempts_ > 0 ? static_cast<double>(successful_moves_) / total_attempts_ * 100.0 : 0.0;
  panel_.attempts_label->setText(q(fmt::format("Attempts: {} | Correct: {} | Accuracy: {:.1f}%",
                                               total_attempts_, successful_moves_, accuracy)));
}

// A pause opens Board 2 for browsing while on_board_click turns guesses away; resuming closes the
// browsing again. The clock job notices is_paused_ by itself.
void GameStudySession::toggle_pause() {
  if (!is_studying()) {
    return;
  }
  is_paused_ = !is_paused_;
  if (is_paused_) {
    if (panel_.pause_button) {
      panel_.pause_button->setText("▶ Resume");
    }
    // View Game already navigates Board 2 move by move; its position stays where it is.
    if (!view_mode_) {
      board2_->enable_navigation();
    }
    set_feedback("Session Paused - Use navigation buttons to review moves", "orange");
  } else {
    if (panel_.pause_button) {
      panel_.pause_button->setText("⏸ Pause");
    }
    if (!view_mode_) {
      board2_->disable_navigation();
    }
    set_feedback("Session Resumed - Continue guessing moves", "blue");
  }
}

// ---- Finishing --------------------------------------------------------------------------------

void GameStudySession::finish_session() {
  // The Finish button, the diagram window, the delayed job after the last move and start_study can
  // all lead here. Once tear_down has reset the controller, a further call returns at once.
  if (!is_studying()) {
    return;
  }
  cancel(timer_job_);
  stop_auto_play();
  if (diagram_window_) {
    diagram_window_->destroy_window();
    diagram_window_.clear();
  }
  // Must run before tear_down, which clears the controller and the counters that are saved here. A
  // failed save is logged and the study ends all the same, so the user is not stuck in it.
  if (current_session_id_) {
    try {
      study_db_.complete_session(*current_session_id_, controller_->total_moves, total_attempts_,
                                 successful_moves_, controller_->move_guesser.first_try_count);
    } catch (const std::exception& e) {
      logger().error("Failed to save session: {}", e.what());
    }
  }
  // The hooks follow the teardown, so they find is_studying() false, and the statistics are
  // refreshed after the row was written.
  tear_down();
  reset_panel();
  if (hooks_.show_games_panel) {
    hooks_.show_games_panel();
  }
  if (hooks_.refresh_statistics) {
    hooks_.refresh_statistics();
  }
  if (hooks_.session_finished) {
    hooks_.session_finished();
  }
}

// Also called after a failed start, when some parts were never created; cancelling a zero handle
// or resetting an empty pointer does nothing. settings_ is left as it is.
void GameStudySession::tear_down() {
  for (TimerHandle* job :
       {&timer_job_, &wrong_click_job_, &finish_job_, &view_advance_job_, &view_auto_job_}) {
    cancel(*job);
  }
  for (const auto& connection : connections_) {
    QObject::disconnect(connection);
  }
  connections_.clear();
  if (diagram_window_) {
    diagram_window_->destroy_window();
    diagram_window_.clear();
  }
  // Board 2 goes before the controller because it holds a raw pointer to it.
  board2_.reset();
  controller_.reset();
  game_.reset();
  current_game_id_.reset();
  current_session_id_.reset();
  session_elapsed_seconds_ = 0;
  is_paused_ = false;
  total_attempts_ = 0;
  successful_moves_ = 0;
  view_mode_ = false;
  view_auto_playing_ = false;
  view_correct_count_ = 0;
  view_total_count_ = 0;
}

// Undoes the texts a study may have changed: "▶ Resume" becomes "⏸ Pause" and "◀ Prev Chunk"
// becomes "◀ Back". The info, clock and attempts labels keep their last values.
void GameStudySession::reset_panel() {
  if (panel_.pause_button) {
    panel_.pause_button->setEnabled(false);
    panel_.pause_button->setText("⏸ Pause");
  }
  if (panel_.finish_button) {
    panel_.finish_button->setEnabled(false);
    panel_.finish_button->setText("✓ Finish Session");
  }
  for (const auto& button : panel_.nav_buttons) {
    if (button) {
      button->setEnabled(false);
    }
  }
  if (panel_.auto_button) {
    panel_.auto_button->setEnabled(false);
    panel_.auto_button->setText("▶ Auto");
  }
  if (panel_.back_button) {
    panel_.back_button->setEnabled(false);
    panel_.back_button->setText("◀ Back");
  }
  set_feedback(QString(), QString());
}

void GameStudySession::apply_settings(const StudyGamesSettings& settings) {
  // The other settings of the running study stay as they were when it started.
  const int old_board2_size = settings_.board2_size;
  settings_.board2_size = settings.board2_size;
  if (!controller_) {
    return;
  }
  // These go to the controller, which the guess code consults, while settings_ keeps its old hint
  // values. Hints already on screen are not redrawn here; on_wrong_guess uses the new values from
  // the next guess on.
  controller_->hint_board1_enabled = settings.hint_board1_enabled;
  controller_->hint_board1_size = settings.hint_board1_size;
  controller_->hint_board2_enabled = settings.hint_board2_enabled;
  controller_->hint_board2_size = settings.hint_board2_size;
  controller_->hint_board2_after = settings.hint_board2_after;
  // Board 2 follows its canvas (Board2Manager::fit_to_canvas): the new preferred size reaches it
  // through the window's layout and the placement of the windows.
  if (settings.board2_size != old_board2_size && board2_ && hooks_.position_windows) {
    hooks_.position_windows();
  }
}

}  // namespace vemu

// The games window's study modes: each hands the work to the GameStudySession on the study panel.

#include <QLabel>
#include <QPushButton>

#include "gui/games/guess_next_move_dialog.h"
#include "gui/games/sequential_dialog.h"
#include "gui/games/spaced_repetition_session.h"
#include "gui/games/study_games_main_window.h"
#include "gui/games/study_session.h"
#include "gui/toolkit/canvas.h"
#include "storage/games/games_database.h"
#include "storage/games/study_database.h"

namespace vemu {

// Creates the single study session on first use, giving it the panel's widgets and a set of hooks,
// and lets the study modes run through it. Calls go down to the session with the selected game and
// the settings; the hooks carry events back up, so that the window's current game, session and
// diagram window follow what the session does. The panel widgets are copied at creation, so the
// study panel must be built before the first call. Several hooks dereference study_session_, which
// is set only once the constructor has returned.
GameStudySession& StudyGamesMainWindow::study_session() {
  if (study_session_ == nullptr) {
    StudyPanel panel;
    panel.board2_canvas = study_panel_.board2_canvas;
    for (std::size_t i = 0; i < panel.nav_buttons.size(); ++i) {
      panel.nav_buttons[i] = study_panel_.navigation_buttons[i];
    }
    panel.auto_button = study_panel_.auto_button;
    panel.back_button = study_panel_.back_button;
    panel.info_label = study_panel_.game_info_label;
    panel.clock_label = study_panel_.clock_label;
    panel.attempts_label = study_panel_.attempts_label;
    panel.feedback_label = study_panel_.feedback_label;
    panel.pause_button = study_panel_.pause_button;
    panel.finish_button = study_panel_.finish_button;

    StudySessionHooks hooks;
    hooks.show_study_panel = [this] { _show_study_panel(); };
    hooks.show_games_panel = [this] { _show_games_panel(); };
    hooks.refresh_statistics = [this] { _update_statistics_summary(); };
    hooks.position_windows = [this] {
      current_study_window = study_session_->diagram_window();
      _position_windows();
    };
    // Every start sets the window's game and session, spaced-repetition games included.
    hooks.session_started = [this] {
      current_game_id = study_session_->current_game_id();
      current_session_id = study_session_->current_session_id();
    };
    // The ids are cleared before the spaced-repetition session is told, so that a game started
    // from within that call keeps the ids session_started sets for it.
    hooks.session_finished = [this] {
      current_study_window = nullptr;
      current_game_id.reset();
      current_session_id.reset();
      if (sr_session_) {
        sr_session_->on_study_finished();
      }
    };
    // Answers false when no spaced-repetition session exists; testing the member directly avoids
    // creating one just because a move was played.
    hooks.move_completed = [this](int move_num, bool game_completed) {
      return sr_session_ && sr_session_->_on_sr_move_completed(move_num, game_completed);
    };
    study_session_ = new GameStudySession(panel, *games_db_, *study_db_, hooks, this);
    // As the Qt parent, the window deletes the session, which is why a plain pointer is enough.
    study_session_->setParent(this);
  }
  return *study_session_;
}

// The selection may be empty; nullopt is passed on and start_study decides. When it returns false,
// the window's current ids stay as they were.
void StudyGamesMainWindow::_start_study() {
  if (study_session().start_study(selected_game_id(), settings_)) {
    current_game_id = study_session_->current_game_id();
    current_session_id = study_session_->current_session_id();
  }
}

void StudyGamesMainWindow::_view_game() {
  // study_session() has created the session by now, so study_session_ can be used directly below.
  if (study_session().view_game(selected_game_id(), settings_)) {
    current_game_id = study_session_->current_game_id();
    current_session_id = study_session_->current_session_id();
  }
}

void StudyGamesMainWindow::_configure_guess_next_move() {
  GuessNextMoveDialog::configure(this, *study_db_, settings_);
}

void StudyGamesMainWindow::_configure_sequential() {
  SequentialDialog::configure(this, *study_db_, settings_);
}

// Expects settings_ to hold the new values already, which is why the caller has to pass the
// earlier board size for comparison.
void StudyGamesMainWindow::_apply_settings_to_session(int old_board2_size) {
  const int size = settings_.board2_size;
  if (size != old_board2_size && study_panel_.board2_canvas != nullptr) {
    study_panel_.board2_canvas->set_requested_size(size, size);
    // Tells the layout that the canvas's size needs have changed, so that it arranges the panel
    // again.
    study_panel_.board2_canvas->updateGeometry();
  }
  // Only a running study needs the update; a later start or view is handed settings_ anyway.
  if (study_session_ != nullptr && study_session_->is_studying()) {
    study_session_->apply_settings(settings_);
  }
}

}  // namespace vemu

// The games window's spaced-repetition entries: each hands the work to the window's
// SpacedRepetitionSession, which runs its games through the window's study session.

#include <QAction>
#include <QTableView>

#include "core/util/logging.h"
#include "gui/games/game_list_model.h"
#include "gui/games/spaced_repetition_session.h"
#include "gui/games/study_games_main_window.h"
#include "gui/games/study_session.h"

namespace vemu {

// Builds the spaced-repetition session on first use and connects it to the window through a host
// of callbacks. The menu entries forward to that one session, so whichever is used first creates
// it. The callbacks read the window's members when they are called, not when the host is filled,
// so panel widgets created later are still found. The dialog runner must exist before the session,
// which receives it by reference. In the other direction, the session reports through
// set_menu_state which menu entries are to be usable.
SpacedRepetitionSession& StudyGamesMainWindow::sr_session() {
  if (!sr_session_) {
    if (!sr_dialogs_) {
      sr_dialogs_ = std::make_unique<ModalSrDialogRunner>();
    }
    SpacedRepetitionHost host;
    // The study panel exists once the window is built; a session restored before that has no
    // game to run yet.
    host.study = [this]() -> GameStudySession* {
      return study_panel_.panel != nullptr ? &study_session() : nullptr;
    };
    host.settings = [this]() -> StudyGamesSettings& { return settings_; };
    host.info_label = [this] { return study_panel_.game_info_label; };
    host.feedback_label = [this] { return study_panel_.feedback_label; };
    host.finish_button = [this]() -> QAbstractButton* { return study_panel_.finish_button; };
    host.session_buttons = [this] { return study_panel_.session_buttons; };
    host.set_menu_state = [this](bool active) { _update_sr_menu_state(active); };
    // The id is set even if the game has no row, for example when the list's limit or filter
    // leaves it out; only selecting and scrolling depend on the row.
    host.select_game = [this](std::int64_t game_id) {
      current_game_id = game_id;
      if (const auto row = list_model_ ? list_model_->row_of(game_id) : std::nullopt) {
        game_list_->selectRow(*row);
        game_list_->scrollTo(list_model_->index(*row, 0));
      }
    };
    host.window = this;
    sr_session_ =
        std::make_unique<SpacedRepetitionSession>(*games_db_, *study_db_, *sr_dialogs_, host);
  }
  return *sr_session_;
}

// The runner must not be null, as it is dereferenced here. If no session exists yet, sr_session()
// builds it with this runner instead of the default one; an existing session is switched over by
// the second call, since replacing the pointer destroys the runner it used before.
void StudyGamesMainWindow::set_sr_dialog_runner(std::unique_ptr<SrDialogRunner> runner) {
  sr_dialogs_ = std::move(runner);
  sr_session().set_dialog_runner(*sr_dialogs_);
}

void StudyGamesMainWindow::_start_spaced_repetition() { sr_session()._start_spaced_repetition(); }

void StudyGamesMainWindow::_continue_sr_study() { sr_session()._continue_sr_study(); }

void StudyGamesMainWindow::_stop_sr_study() { sr_session()._stop_sr_study(); }

void StudyGamesMainWindow::_show_sr_statistics() { sr_session()._show_sr_statistics(); }

void StudyGamesMainWindow::_load_active_sr_session() { sr_session()._load_active_sr_session(); }

// Starting is the opposite of the other three: with active false only "Spaced Repetition Study" is
// enabled, with active true only continue, stop and statistics are.
void StudyGamesMainWindow::_update_sr_menu_state(bool active) {
  try {
    const std::pair<const char*, bool> entries[] = {{"🎓 Spaced Repetition Study", !active},
                                                    {"▶️ Continue Study", active},
                                                    {"⏹ Stop Study", active},
                                                    {"📊 Study Statistics", active}};
    for (const auto& [label, enabled] : entries) {
      // Entries are found by their label, emoji included, so renaming one in the menu requires the
      // same change here. A label that is not found ends the loop: entries before it are already
      // switched, later ones keep their state, and the error is logged.
      QAction* action = game_menu_entry(label);
      if (action == nullptr) {
        throw std::runtime_error(std::string("no menu entry ") + label);
      }
      action->setEnabled(enabled);
    }
  } catch (const std::exception& e) {
    log("study_games").error("Failed to update SR menu state: {}", e.what());
  }
}

}  // namespace vemu

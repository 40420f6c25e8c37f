// SpacedRepetitionSession: starting a session, restoring one when the window opens, stopping,
// statistics and the menu state.

#include "gui/games/spaced_repetition_session.h"

#include <fmt/format.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "core/util/logging.h"
#include "gui/games/study_games_settings.h"
#include "gui/games/study_session.h"
#include "gui/toolkit/prompts.h"
#include "storage/games/games_database.h"
#include "storage/games/study_database.h"

#include "storage/study/spaced_repetition_manager.h"

namespace vemu {
namespace {

// Starts, restores, stops and resets a session. A start and a restore each build a
// SpacedRepetitionManager in a local pointer, give it the game order from game_ids_for, put the
// saved game back into the current slot and then move it into manager_, the state the other
// methods test. A start goes on to play the slot's game; a restore leaves the game waiting and
// just switches the menu on a little later. Stopping completes the session in the database before
// the window drops it, while a reset drops it without completing it.
spdlog::logger& logger() { return log("study_games"); }

// The current slot of a resumed or restored session keeps the game its progress was saved for:
// a chosen game is known only from there, and a random order is drawn anew at every resume, so
// without it the saved move would be replayed on another game.
void keep_saved_game(SpacedRepetitionManager& manager, const Row& record) {
  if (manager.game_selection_mode != "choose" && manager.game_selection_mode != "random") {
    return;
  }
  const auto game = record.get_int("Current_Game_ID");
  // A negative index turns into a huge unsigned number here, so the one bound check below rejects
  // it along with an index past the last slot. In both cases the scheduled game stays.
  const auto index = static_cast<std::size_t>(manager.current_slot_index);
  if (game && manager.current_session && index < manager.current_session->slots.size()) {
    manager.current_session->slots[index].game_id = *game;
  }
}

}  // namespace

SpacedRepetitionSession::SpacedRepetitionSession(GamesDatabase& games_db, StudyDatabase& study_db,
                                                 SrDialogRunner& dialogs, SpacedRepetitionHost host)
    : games_db_(games_db), study_db_(study_db), dialogs_(&dialogs), host_(std::move(host)) {}

SpacedRepetitionSession::~SpacedRepetitionSession() {
  // Both jobs capture `this`, so one that is still pending must not outlive the object. A handle
  // of 0 means that nothing is pending.
  for (TimerHandle* job : {&menu_job_, &complete_job_}) {
    if (*job != 0) {
      scheduler().cancel(*job);
      *job = 0;
    }
  }
  // The slot behind this connection uses members of this class, and those are destroyed before the
  // QObject base drops its connections.
  QObject::disconnect(finish_connection_);
}

std::vector<std::int64_t> SpacedRepetitionSession::rotate_to_start(std::vector<std::int64_t> ids,
                                                                   int start) {
  // With ids {10, 20, 30, 40} and start 3, the rotation begins at index 2 and gives {30, 40, 10,
  // 20}. Testing `start > 1` first keeps zero and negative numbers away from the unsigned cast.
  if (start > 1 && static_cast<std::size_t>(start) <= ids.size()) {
    std::rotate(ids.begin(), ids.begin() + (start - 1), ids.end());
  }
  return ids;
}

std::vector<std::int64_t> SpacedRepetitionSession::game_ids_for(
    const std::string& game_selection_mode) {
  std::vector<std::int64_t> ids;
  for (const Row& game : games_db_.get_all_games()) {
    if (const auto id = game.get_int("Game_ID")) {
      ids.push_back(*id);
    }
  }
  if (game_selection_mode != "sequential") {
    return ids;
  }
  int start = 0;
  try {
    // The setting holds a zero-based offset, while rotate_to_start counts from 1, hence the `start
    // + 1` below: a stored "2" puts the third game first. Text that is no number, or one too large
    // for int, makes std::stoi throw and leaves the list in database order.
    start = std::stoi(study_db_.get_setting_or("sr_sequential_start", "0"));
  } catch (const std::exception&) {
    start = 0;
  }
  return rotate_to_start(std::move(ids), start + 1);
}

void SpacedRepetitionSession::_set_menu_state(bool active) {
  if (host_.set_menu_state) {
    host_.set_menu_state(active);
  }
}

// ---- Starting ---------------------------------------------------------------------------------

void SpacedRepetitionSession::_start_spaced_repetition() {
  // The work happens in the two callbacks: confirming runs the whole start, and resetting the
  // progress ends a session held by the window.
  dialogs_->configure(
      host_.window, games_db_, study_db_,
      [this](int games_per_session, int repetitions_per_game, const std::string& mode) {
        _on_scheme_confirmed(games_per_session, repetitions_per_game, mode);
      },
      [this] { _on_progress_reset(); });
}

std::optional<int> SpacedRepetitionSession::_ask_starting_game_number(int max_games) {
  return dialogs_->ask_starting_game(host_.window, max_games);
}

std::optional<std::int64_t> SpacedRepetitionSession::_choose_game_for_sr(
    const StudySlot& current_slot) {
  return dialogs_->choose_game(host_.window, games_db_, current_slot.repetition_number);
}

void SpacedRepetitionSession::_on_scheme_confirmed(int games_per_session, int repetitions_per_game,
                                                   const std::string& game_selection_mode) {
  try {
    study_db_.set_setting("sr_games_per_session", std::to_string(games_per_session));
    study_db_.set_setting("sr_repetitions_per_game", std::to_string(repetitions_per_game));
    study_db_.set_setting("sr_game_selection_mode", game_selection_mode);

    // The new manager replaces the window's only once its game is about to start, so a
    // cancelled start leaves a paused session as it was.
    auto manager = std::make_unique<SpacedRepetitionManager>(study_db_);
    manager->initialize_schedule(games_per_session, repetitions_per_game, game_selection_mode);

    // The scheme is already stored at this point, so it is remembered even when an empty
    // collection ends the start here.
    const std::size_t game_count = games_db_.get_all_games().size();
    if (game_count == 0) {
      prompts().show_error("Error", "No games in database!");
      return;
    }

    // A resumed session keeps the mode it was created with.
    const std::optional<Row> active = study_db_.sr_get_active_session();
    std::string mode = game_selection_mode;
    if (active) {
      mode = active->text_or("Game_Selection_Mode", "sequential");
      if (mode.empty()) {
        mode = "sequential";
      }
    }

    // The starting game is asked for once, before session 1 is created, so the session's slot
    // records already name the games of the turned order.
    if (mode == "sequential" && !active && study_db_.sr_get_last_session_number() == 0) {
      // Cancelling returns before any session is created, so the next start asks again.
      const auto number = _ask_starting_game_number(static_cast<int>(game_count));
      if (!number) {
        return;
      }
      // Must be stored before game_ids_for runs below, which reads it back. Choosing game 3 stores
      // "2", and the order then begins with the third game.
      study_db_.set_setting("sr_sequential_start", std::to_string(*number - 1));
    }

    // This call may create a session, so `active` was read beforehand: when it is empty the
    // session is new, and its slots need no saved game put back.
    StudySession session = manager->get_or_resume_session(game_ids_for(mode));
    if (active) {
      keep_saved_game(*manager, *active);
    }
    std::optional<StudySlot> slot = manager->get_current_slot();

    if (!slot) {
      // Every slot of the active session is done: it is closed here, so the next session can
      // begin instead of this message coming back at every start.
      if (manager->game_selection_mode == "sequential") {
        prompts().show_info("Session Complete",
                            fmt::format("Session {} is completed!\n\nStarting new session...",
                                        session.session_number));
        manager->complete_session();
        // A resumed session kept its own mode, so the scheme just confirmed takes effect here. The
        // ids are fetched again because the manager's mode can now differ from the closed
        // session's.
        manager->initialize_schedule(games_per_session, repetitions_per_game, game_selection_mode);
        session = manager->get_or_resume_session(game_ids_for(manager->game_selection_mode));
        slot = manager->get_current_slot();
        if (!slot) {
          prompts().show_error("Error", "Failed to start new session");
          return;
        }
      } else {
        // The other modes end the start here: the local manager is dropped and manager_ keeps what
        // it held.
        manager->complete_session();
        prompts().show_info(
            "Session Complete",
            fmt::format("Session {} is already completed!\n\nStart a new session to continue.",
                        session.session_number));
        return;
      }
    }

    if (manager->game_selection_mode == "choose") {
      const auto chosen = _choose_game_for_sr(*slot);
      if (!chosen) {
        return;
      }
      // In memory only: the slot records keep the scheduled game.
      manager->current_session->slots[static_cast<std::size_t>(manager->current_slot_index)]
          .game_id = *chosen;
      // `slot` is a copy, so the choice goes into both places: this one starts the game now, the
      // manager's session keeps it for a later continue.
      slot->game_id = *chosen;
    }

    logger().info("{}", manager->get_progress_summary());
    // _start_sr_game returns false without manager_, so the handover has to come first. An
    // exception before this line discards just the local manager.
    manager_ = std::move(manager);
    // Active from here on, even when the game fails to start, so the session can be stopped.
    _set_menu_state(true);
    _start_sr_game(*slot);
  } catch (const std::exception& e) {
    logger().error("Failed to start Spaced Repetition: {}", e.what());
    prompts().show_error("Error", fmt::format("Failed to start Spaced Repetition: {}", e.what()));
  }
}

// ---- Restoring when the window opens -------------------------------------------------------

void SpacedRepetitionSession::_load_active_sr_session() {
  try {
    const std::optional<Row> active = study_db_.sr_get_active_session();
    if (!active) {
      logger().info("No active SR session to restore");
      return;
    }
    auto manager = std::make_unique<SpacedRepetitionManager>(study_db_);
    std::string mode = active->text_or("Game_Selection_Mode", "sequential");
    if (mode.empty()) {
      mode = "sequential";
    }
    // Has to precede generate_session, which is called through manager->schedule. A record without
    // sizes counts as 5 games with 5 repetitions.
    manager->initialize_schedule(static_cast<int>(active->int_or("Games_Per_Session", 5)),
                                 static_cast<int>(active->int_or("Repetitions_Per_Game", 5)), mode);
    const std::string json = active->text_or("Hint_Config_JSON", "");
    if (!json.empty()) {
      // The inner try keeps an unreadable hint configuration from costing the whole session: the
      // restore goes on without the saved hints.
      try {
        manager->hint_config = SRHintConfig::from_json(json);
      } catch (const std::exception& e) {
        logger().warn("Failed to restore hint config: {}", e.what());
      }
    }
    manager->current_session_id = active->get_int("SR_Session_ID");
    manager->current_slot_index = static_cast<int>(active->int_or("Current_Slot_Index", 0));
    manager->current_move_index = static_cast<int>(active->int_or("Current_Move_Index", 0));
    // generate_session lays out the slots from game_order, so the order is prepared first.
    manager->_prepare_game_order(game_ids_for(mode));
    manager->current_session = manager->schedule->generate_session(
        static_cast<int>(active->int_or("Session_Number", 1)), manager->game_order);

    // Needs both current_slot_index and current_session, which is why it comes last before the
    // handover.
    keep_saved_game(*manager, *active);
    manager_ = std::move(manager);
    logger().info("Restored SR session: {}", manager_->get_progress_summary());

    // The menu is built after this step.
    if (menu_job_ != 0) {
      scheduler().cancel(menu_job_);
    }
    menu_job_ = scheduler().after(100, [this] {
      menu_job_ = 0;
      // The session may have ended during the delay; without this test the menu would show it as
      // active.
      if (manager_) {
        _set_menu_state(true);
      }
    });
  } catch (const std::exception& e) {
    logger().error("Failed to load active SR session: {}", e.what());
    // Something after the handover can still throw, such as the progress summary; the window must
    // not hold a manager whose restore was broken off.
    manager_.reset();
  }
}

// ---- Stopping, statistics, reset ---------------------------------------------------------------

void SpacedRepetitionSession::_stop_sr_study() {
  if (!prompts().ask_yes_no("Stop Study?",
                            "Stop Spaced Repetition session?\n\n"
                            "⚠️ Current session progress will be saved,\n"
                            "but you'll need to start a new session next time.\n\nContinue?",
                            QuestionIcon::Warning)) {
    return;
  }
  try {
    if (manager_ && manager_->current_session_id) {
      // Comes before _finish_sr_session, which discards the manager. If it throws, the method
      // returns with the session still held, so stopping can be tried again.
      manager_->complete_session();
    }
  } catch (const std::exception& e) {
    logger().error("Failed to complete SR session: {}", e.what());
    prompts().show_error("Error", fmt::format("Failed to stop session: {}", e.what()));
    return;
  }
  _finish_sr_session();
  prompts().show_info("Study Stopped",
                      "Spaced Repetition session stopped.\n\nProgress has been saved.");
}

void SpacedRepetitionSession::_show_sr_statistics() {
  if (!manager_) {
    prompts().show_warning("No Data", "No Spaced Repetition data available.");
    return;
  }
  dialogs_->show_statistics(host_.window, study_db_, *manager_, games_db_);
}

void SpacedRepetitionSession::_on_progress_reset() {
  if (!manager_) {
    return;
  }
  logger().info("SR progress reset: the session held by the window ends");
  // Drops the manager without complete_session and cancels a queued completion, so neither writes
  // to the records just reset.
  _finish_sr_session();
}

}  // namespace vemu

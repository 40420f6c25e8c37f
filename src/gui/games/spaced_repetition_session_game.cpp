// SpacedRepetitionSession: one SR game on the study panel, from its start to its completion,
// with pause, continue and hint editing.

#include <fmt/format.h>

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "core/util/logging.h"
#include "gui/games/spaced_repetition_session.h"
#include "gui/games/study_games_settings.h"
#include "gui/games/study_session.h"
#include "gui/shell/shell_widgets.h"
#include "gui/toolkit/prompts.h"
#include "storage/games/games_database.h"
#include "storage/games/study_database.h"

#include "storage/study/spaced_repetition_manager.h"

namespace vemu {
namespace {

// Plays one slot's game on the study panel and moves from slot to slot. Starting a game lays the
// repetition's hints over the window's shared settings, runs a full study and turns the finish
// button into a pause button. Each completed move saves progress, and the last one queues the
// completion, which starts the next slot's game or ends the session. Pausing ends the study but
// keeps manager_, so that continuing can restart the slot and replay it to the saved move;
// _finish_sr_session drops the manager as well. Both pass through on_study_finished, which gives
// the shared settings and the button back.
spdlog::logger& logger() { return log("study_games"); }

}  // namespace

void SpacedRepetitionSession::_set_feedback(const std::string& text, const std::string& color) {
  if (QLabel* label = host_.feedback_label ? host_.feedback_label() : nullptr) {
    label->setText(QString::fromStdString(text));
    label->setStyleSheet(QString::fromStdString("color: " + color + ";"));
  }
}

void SpacedRepetitionSession::_restore_settings() {
  if (overridden_) {
    overridden_->restore(host_.settings());
    // Clearing the saved values makes a second call do nothing. Otherwise a repeated
    // on_study_finished would write old values over settings changed since.
    overridden_.reset();
  }
}

bool SpacedRepetitionSession::_start_sr_game(const StudySlot& slot) {
  GameStudySession* study = host_.study ? host_.study() : nullptr;
  if (!manager_ || study == nullptr) {
    return false;
  }
  std::optional<Row> game;
  try {
    game = games_db_.get_game(slot.game_id);
  } catch (const std::exception& e) {
    logger().error("Failed to read game {}: {}", slot.game_id, e.what());
  }
  // A failed read and a missing game end in the same message. Both are settled before the running
  // study is touched, so that study carries on.
  if (!game) {
    prompts().show_error("Error", fmt::format("Game #{} not found", slot.game_id));
    return false;
  }
  if (host_.select_game) {
    host_.select_game(slot.game_id);
  }

  // The running study ends first, with the settings of its own game.
  study->finish_session();
  const auto [region_size, hide_numbers] = manager_->get_hint_for_current_game();
  // The values found here are the ones put back later, so the previous game's override must
  // already be gone. If it were still in place, that game's hints would be kept as the window's
  // own settings.
  overridden_ = SrSettingsOverride::apply(host_.settings(), region_size, hide_numbers);
  try {
    // When the study declines to start, the override is the one thing to undo: the running flag,
    // the labels and the finish button have not been changed yet.
    if (!study->start_study(slot.game_id, host_.settings(), "full_study")) {
      // The study said why in its own error box.
      _restore_settings();
      return false;
    }
    // _on_sr_move_completed ignores moves until this is set.
    sr_game_running_ = true;

    std::string info = manager_->get_detailed_progress() + " | " +
                       game->text_or("Black_Player", "Unknown") + " vs " +
                       game->text_or("White_Player", "Unknown");
    const std::string result = game->text_or("Result", "");
    if (!result.empty()) {
      info += " (" + result + ")";
    }
    if (QLabel* label = host_.info_label ? host_.info_label() : nullptr) {
      label->setText(QString::fromStdString(info));
    }
    _set_feedback(fmt::format("Study the game (Repetition #{}) - Use navigation buttons",
                              slot.repetition_number),
                  "blue");

    if (Board2Manager* board2 = study->board2()) {
      board2->enable_navigation();
      board2->navigate_to_move(0);
      // Redrawing the board took the repetition's hint away.
      board2->show_hint();
    }

    QAbstractButton* finish = host_.finish_button ? host_.finish_button() : nullptr;
    if (finish != nullptr) {
      // The study bound the button to its own finish; an SR game pauses instead.
      QObject::disconnect(finish, &QAbstractButton::clicked, study, nullptr);
      // Drops a connection left from an earlier SR game; with two of them on the same button, one
      // click would ask about pausing twice.
      QObject::disconnect(finish_connection_);
      finish->setText("⏸ Pause Session");
      finish->setEnabled(true);
      finish_connection_ =
          connect(finish, &QAbstractButton::clicked, this, [this] { _pause_sr_session(); });
    }
    _show_edit_hints_button();
    _set_menu_state(true);
    return true;
  } catch (const std::exception& e) {
    logger().error("Failed to start SR game: {}", e.what());
    // The exception may come after the study has started, so the study is ended and the override,
    // the hint button and the finish button are undone. manager_ stays, so the session can still
    // be continued or stopped.
    study->finish_session();
    on_study_finished();
    prompts().show_error("Error", fmt::format("Failed to start game: {}", e.what()));
    return false;
  }
}

void SpacedRepetitionSession::_show_edit_hints_button() {
  // The button is built once and then just shown or hidden. edit_hints_button_ is a QPointer, so
  // it becomes null if the panel deletes the button, and a new one is built at the next game.
  if (!edit_hints_button_) {
    QHBoxLayout* row = host_.session_buttons ? host_.session_buttons() : nullptr;
    if (row == nullptr) {
      return;
    }
    auto* button = new QPushButton("⚙️ Edit Hints", row->parentWidget());
    button->setObjectName("edit_hints_button");
    button->setFlat(true);
    button->setAutoFillBackground(true);
    button->setFont(shell::named_font("Arial", 10));
    button->setStyleSheet(
        "QPushButton { background: #007acc; color: white; border: none; padding: 5px 10px; }");
    // At the end of the row, before its closing stretch, 5 pixels from its neighbour.
    int at = row->count();
    if (at > 0 && row->itemAt(at - 1)->spacerItem() != nullptr) {
      --at;
    }
    // With three buttons and a stretch, count() is 4 and `at` drops to 3: the spacing takes index
    // 3, the button index 4, and the stretch moves to 5.
    row->insertSpacing(at, 5);
    row->insertWidget(at + 1, button);
    connect(button, &QPushButton::clicked, this, [this] { _edit_sr_hints(); });
    edit_hints_button_ = button;
  }
  edit_hints_button_->show();
}

void SpacedRepetitionSession::_hide_edit_hints_button() {
  if (edit_hints_button_) {
    edit_hints_button_->hide();
  }
}

void SpacedRepetitionSession::_release_finish_button() {
  QObject::disconnect(finish_connection_);
  finish_connection_ = {};
}

// Can run more than once for the same game, since pausing and finishing call it themselves after
// ending the study; each step does nothing the second time. It leaves manager_ alone, because a
// paused session needs it.
void SpacedRepetitionSession::on_study_finished() {
  _restore_settings();
  _hide_edit_hints_button();
  _release_finish_button();
  sr_game_running_ = false;
}

void SpacedRepetitionSession::on_settings_reloaded() {
  if (!overridden_ || !manager_) {
    return;
  }
  const auto [region_size, hide_numbers] = manager_->get_hint_for_current_game();
  // Applied afresh without calling restore first: the old saved values would overwrite the
  // settings that were just reloaded.
  overridden_ = SrSettingsOverride::apply(host_.settings(), region_size, hide_numbers);
}

// ---- Move by move --------------------------------------------------------------------------

bool SpacedRepetitionSession::_on_sr_move_completed(int move_num, bool game_completed) {
  if (!sr_game_running_ || !manager_) {
    return false;
  }
  try {
    manager_->save_progress(move_num);
  } catch (const std::exception& e) {
    logger().error("Failed to save SR progress at move {}: {}", move_num, e.what());
  }
  if (game_completed) {
    const GameStudySession* study = host_.study ? host_.study() : nullptr;
    const GameStudyController* controller = study ? study->controller() : nullptr;
    // Copied now because the completion runs later, when the controller may be gone. Without a
    // controller both counts are 0.
    completed_correct_ = controller ? controller->move_guesser.success_count : 0;
    completed_attempts_ = controller ? controller->move_guesser.total_moves_attempted : 0;
    // A second report of the same ending replaces the queued job, so the slot is not completed
    // twice.
    if (complete_job_ != 0) {
      scheduler().cancel(complete_job_);
    }
    complete_job_ = scheduler().after(0, [this] {
      complete_job_ = 0;
      _complete_sr_game();
    });
  }
  return true;
}

void SpacedRepetitionSession::_complete_sr_game() {
  if (!manager_) {
    return;
  }
  try {
    manager_->complete_current_game(completed_correct_, completed_correct_, completed_attempts_);
    // Must stay ahead of get_current_slot: the code below relies on an unfinished session having a
    // current slot.
    if (manager_->is_session_completed()) {
      // Read before complete_session, so the message does not depend on what that call leaves in
      // current_session.
      const int number = manager_->current_session ? manager_->current_session->session_number : 0;
      manager_->complete_session();
      prompts().show_info("Session Complete! 🎉",
                          fmt::format("Session {} completed!\n\nGreat job! Start next session to "
                                      "continue.",
                                      number));
      _finish_sr_session();
      return;
    }
    std::optional<StudySlot> next = manager_->get_current_slot();
    const bool go_on = prompts().ask_yes_no(
        "Game Complete",
        fmt::format("Game completed! 🎉\n\nNext: Game #{} (Repetition #{})\n\nContinue?",
                    next->game_id, next->repetition_number),
        QuestionIcon::Information);
    // Declining ends the session in the window without calling complete_session, so the database
    // still has it as active and a later start resumes it. Cancelling the choice of a game below
    // has the same effect.
    if (!go_on) {
      _finish_sr_session();
      return;
    }
    if (manager_->game_selection_mode == "choose") {
      const auto chosen = _choose_game_for_sr(*next);
      if (!chosen) {
        _finish_sr_session();
        return;
      }
      manager_->current_session->slots[static_cast<std::size_t>(manager_->current_slot_index)]
          .game_id = *chosen;
      next->game_id = *chosen;
    }
    // The result is not needed: if the game does not start, the manager and the active menu
    // remain, and "Continue Study" can try the slot again.
    _start_sr_game(*next);
  } catch (const std::exception& e) {
    logger().error("Failed to complete SR game: {}", e.what());
    prompts().show_error("Error", fmt::format("Failed to complete game: {}", e.what()));
    _finish_sr_session();
  }
}

// ---- Hints, pause, continue -------------------------------------------------------------------

void SpacedRepetitionSession::_edit_sr_hints() {
  if (!manager_) {
    return;
  }
  // The editor gets a copy, so its changes reach the manager through _apply_sr_hints. A manager
  // without a configuration gets a fresh one for its number of repetitions, or for 5 when there is
  // no schedule.
  const SRHintConfig config =
      manager_->hint_config
          ? *manager_->hint_config
          : SRHintConfig(manager_->schedule ? manager_->schedule->repetitions_per_game : 5);
  dialogs_->edit_hints(host_.window, config,
                       [this](const SRHintConfig& edited) { _apply_sr_hints(edited); });
}

void SpacedRepetitionSession::_apply_sr_hints(const SRHintConfig& config) {
  if (!manager_) {
    return;
  }
  try {
    // Comes before the restart, because _start_sr_game asks the manager for the hints of the
    // current game. Without a current slot the new configuration is stored and no game starts.
    manager_->update_hint_config(config);
    if (const auto slot = manager_->get_current_slot()) {
      const GameStudySession* study = host_.study ? host_.study() : nullptr;
      // Read before _start_sr_game ends the running study. The restarted game stands at move 0, so
      // a student at move 12 is brought back by playing 12 moves automatically.
      const int move = study && study->controller() ? study->controller()->current_move_index : 0;
      if (_start_sr_game(*slot) && move > 0) {
        _bring_to_move(move);
      }
    }
    prompts().show_info("Hints Updated",
                        "Hint configuration updated successfully!\n"
                        "New settings applied to current game.");
  } catch (const std::exception& e) {
    logger().error("Failed to update hints: {}", e.what());
    prompts().show_error("Error", fmt::format("Failed to update hints: {}", e.what()));
  }
}

void SpacedRepetitionSession::_pause_sr_session() {
  if (!prompts().ask_yes_no("Pause Session?",
                            "Pause this Spaced Repetition session?\n\n"
                            "Progress will be saved and you can continue later.",
                            QuestionIcon::Question)) {
    return;
  }
  GameStudySession* study = host_.study ? host_.study() : nullptr;
  if (manager_ && study != nullptr && study->controller() != nullptr) {
    // The position has to be read and saved while the study still runs, since finish_session comes
    // next. A failed save is logged and the pause goes ahead.
    const int current_move = study->controller()->current_move_index;
    try {
      manager_->save_progress(current_move);
      logger().info("SR: Saved progress at move {}", current_move);
    } catch (const std::exception& e) {
      logger().error("Failed to save SR progress at move {}: {}", current_move, e.what());
    }
  }
  if (study != nullptr) {
    study->finish_session();
  }
  // Called here as well so that the settings and buttons are released even when there is no study
  // to finish. The manager and the menu stay as they are, which is what lets "Continue Study"
  // resume.
  on_study_finished();
  prompts().show_info("Session Paused",
                      "Session paused successfully!\n\nUse 'Continue Study' button to resume.");
}

void SpacedRepetitionSession::_finish_sr_session() {
  // A completion left in the queue would run after the session has ended, possibly against the
  // manager of a session started since.
  if (complete_job_ != 0) {
    scheduler().cancel(complete_job_);
    complete_job_ = 0;
  }
  if (GameStudySession* study = host_.study ? host_.study() : nullptr) {
    study->finish_session();
  }
  on_study_finished();
  // manager_ is null from here on, so _complete_sr_game returns straight after calling this
  // method.
  manager_.reset();
  _set_menu_state(false);
}

void SpacedRepetitionSession::_continue_sr_study() {
  if (!manager_) {
    prompts().show_warning("No Active Session",
                           "No active Spaced Repetition session to continue.\n\n"
                           "Start a new session first.");
    return;
  }
  const std::optional<StudySlot> slot = manager_->get_current_slot();
  if (!slot) {
    prompts().show_info("Session Complete",
                        "Current session is complete!\n\n"
                        "Start a new session to continue studying.");
    // The session is dropped from the window without being completed in the database; the next
    // start finds it with no slot left and closes it there.
    manager_.reset();
    _set_menu_state(false);
    return;
  }
  // Copied before the restart, so the target does not depend on what starting the game does to the
  // manager's index.
  const int saved_move_index = manager_->current_move_index;
  if (_start_sr_game(*slot) && saved_move_index > 0) {
    _bring_to_move(saved_move_index);
  }
}

void SpacedRepetitionSession::_bring_to_move(int move_index) {
  GameStudySession* study = host_.study ? host_.study() : nullptr;
  if (study == nullptr || study->board2() == nullptr || study->controller() == nullptr) {
    return;
  }
  try {
    GameStudyController& controller = *study->controller();
    Board2Manager& board2 = *study->board2();
    for (int i = 0; i < move_index; ++i) {
      // The replay may stop short of the target: with a saved index of 40, a refusal at the 39th
      // call leaves 38 moves on the board.
      if (!controller.auto_play_next_move()) {
        break;
      }
    }
    if (board2.navigation_enabled) {
      // _start_sr_game left the navigation at move 0. It follows the number of moves really
      // played, not move_index, because the loop may have ended early.
      board2.navigation_move_index = static_cast<int>(controller.played_moves.size());
    }
    board2.render_board();
    // Has to follow render_board, since redrawing takes the hint off the board.
    board2.show_hint();
    if (DiagramWindow* diagram = study->diagram_window()) {
      diagram->render_diagram();
      // Drawing leaves the information line without the players.
      if (const auto game_id = study->current_game_id()) {
        diagram->update_info(games_db_.get_game(*game_id));
      }
    }
    logger().info("SR: Restored position to move {}", move_index);
  } catch (const std::exception& e) {
    // A failure here is logged without ending the game, which goes on from the position reached.
    logger().error("Failed to restore position: {}", e.what());
  }
}

}  // namespace vemu

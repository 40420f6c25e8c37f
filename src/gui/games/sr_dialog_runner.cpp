/*
 * Puts the spaced-repetition dialogs on screen and blocks until they are done. Where a dialog is
 * built here it lives on the stack, so its callbacks run inside exec() and it is destroyed on
 * return; the two questions go through static ask() helpers and hand their optional answer
 * straight back.
 */
#include "gui/games/sr_dialog_runner.h"

#include "gui/games/choose_game_dialog.h"
#include "gui/games/sr_dialogs.h"
#include "gui/games/starting_game_dialog.h"
#include "gui/games/statistics_windows.h"

namespace vemu {

void ModalSrDialogRunner::configure(QWidget* parent, GamesDatabase& games_db,
                                    StudyDatabase& study_db, ConfirmCallback on_confirm,
                                    std::function<void()> on_reset) {
  // The result of exec() is dropped because the outcome reaches the caller through the two
  // callbacks, which are moved in and die with the dialog.
  SpacedRepetitionConfigDialog dialog(parent, games_db, study_db, std::move(on_confirm),
                                      std::move(on_reset));
  dialog.exec();
}

std::optional<int> ModalSrDialogRunner::ask_starting_game(QWidget* parent, int max_games) {
  return StartingGameDialog::ask(parent, max_games);
}

std::optional<std::int64_t> ModalSrDialogRunner::choose_game(QWidget* parent,
                                                             GamesDatabase& games_db,
                                                             int repetition_number) {
  return ChooseGameDialog::ask(parent, games_db, repetition_number);
}

void ModalSrDialogRunner::edit_hints(QWidget* parent, const SRHintConfig& config,
                                     std::function<void(const SRHintConfig&)> on_apply) {
  SRHintsEditorDialog dialog(parent, config, std::move(on_apply));
  dialog.exec();
}

void ModalSrDialogRunner::show_statistics(QWidget* parent, StudyDatabase& study_db,
                                          SpacedRepetitionManager& manager,
                                          GamesDatabase& games_db) {
  SRStatisticsDialog dialog(parent, study_db, &manager, &games_db);
  dialog.exec();
}

}  // namespace vemu

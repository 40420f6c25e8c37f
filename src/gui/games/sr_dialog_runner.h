#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/study/spaced_repetition.h"

class QWidget;

namespace vemu {

class GamesDatabase;
class SpacedRepetitionManager;
class StudyDatabase;

// Opens the modal dialogs of spaced-repetition study for the games window and waits for them.
// Each call returns once its dialog has closed; callbacks run while the dialog still exists. The
// production runner (ModalSrDialogRunner) shows the real dialogs with exec(); tests install one
// that drives the dialogs, or answers in their place, without an event loop.
class SrDialogRunner {
 public:
  using ConfirmCallback = std::function<void(int games_per_session, int repetitions_per_game,
                                             const std::string& game_selection_mode)>;

  virtual ~SrDialogRunner() = default;

  // SpacedRepetitionConfigDialog: `on_confirm` when the student starts the study, `on_reset`
  // after all progress was deleted.
  virtual void configure(QWidget* parent, GamesDatabase& games_db, StudyDatabase& study_db,
                         ConfirmCallback on_confirm, std::function<void()> on_reset) = 0;
  // "Select Starting Game": a number 1 to max_games, or absent when cancelled.
  virtual std::optional<int> ask_starting_game(QWidget* parent, int max_games) = 0;
  // "Choose Game (Repetition #r)": a game ID, or absent when cancelled.
  virtual std::optional<std::int64_t> choose_game(QWidget* parent, GamesDatabase& games_db,
                                                  int repetition_number) = 0;
  // SRHintsEditorDialog on a copy of `config`; `on_apply` with the saved configuration.
  virtual void edit_hints(QWidget* parent, const SRHintConfig& config,
                          std::function<void(const SRHintConfig&)> on_apply) = 0;
  // SRStatisticsDialog on the study database, the manager and the collection.
  virtual void show_statistics(QWidget* parent, StudyDatabase& study_db,
                               SpacedRepetitionManager& manager, GamesDatabase& games_db) = 0;
};

// The real dialogs, modal over `parent`.
class ModalSrDialogRunner : public SrDialogRunner {
 public:
  void configure(QWidget* parent, GamesDatabase& games_db, StudyDatabase& study_db,
                 ConfirmCallback on_confirm, std::function<void()> on_reset) override;
  std::optional<int> ask_starting_game(QWidget* parent, int max_games) override;
  std::optional<std::int64_t> choose_game(QWidget* parent, GamesDatabase& games_db,
                                          int repetition_number) override;
  void edit_hints(QWidget* parent, const SRHintConfig& config,
                  std::function<void(const SRHintConfig&)> on_apply) override;
  void show_statistics(QWidget* parent, StudyDatabase& study_db, SpacedRepetitionManager& manager,
                       GamesDatabase& games_db) override;
};

}  // namespace vemu

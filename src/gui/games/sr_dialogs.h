#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/study/spaced_repetition.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QSpinBox;
class QVBoxLayout;

namespace vemu {

class GamesDatabase;
class StudyDatabase;

// Moves a dialog of its current size to the centre of its parent's window (of the screen when it
// has no parent).
void center_over_parent(QDialog* dialog);

// The scheme a student confirms in SpacedRepetitionConfigDialog.
struct SRScheme {
  int games_per_session = 5;
  int repetitions_per_game = 5;
  // "sequential", "random" or "choose".
  std::string game_selection_mode = "sequential";
  bool operator==(const SRScheme&) const = default;
};

// Chooses the spaced-repetition scheme (M games per session, N repetitions per game, how games
// are picked), previews the schedule with the progress so far, starts the study and can wipe all
// spaced-repetition progress. Stores no settings itself.
//
// The games window opens it modally with exec(); it is centred over its parent. On a confirmed
// start it calls `on_confirm(M, N, mode)` and only after that returns closes itself with
// Accepted, so the caller's further dialogs and the first game open while it still exists;
// scheme() then holds the choice. After a reset of all progress it calls `on_reset` (the caller
// ends any session it holds in memory, since its records are gone) and stays open.
//
// Tests drive it without exec(): set "games_per_session" / "repetitions_per_game" (spin boxes)
// and the radio buttons "mode:<value>", then call _update_preview(), _confirm() or
// _reset_progress(); every question and message goes through prompts().
class SpacedRepetitionConfigDialog : public QDialog {
 public:
  using ConfirmCallback = std::function<void(int games_per_session, int repetitions_per_game,
                                             const std::string& game_selection_mode)>;
  using ResetCallback = std::function<void()>;

  // `games_db` gives the collection (get_all_games), `study_db` the spaced-repetition progress;
  // both must outlive the dialog. The preview is computed at once.
  SpacedRepetitionConfigDialog(QWidget* parent, GamesDatabase& games_db, StudyDatabase& study_db,
                               ConfirmCallback on_confirm, ResetCallback on_reset = {});

  // Recomputes the preview and the information line from the boxes' current values.
  void _update_preview();
  // Asks "Confirm Study Scheme"; Yes calls on_confirm and closes. With no games: an error box.
  void _confirm();
  // Two warnings, then deletes every spaced-repetition session and slot, calls on_reset and says
  // so. A failure shows "Error" / "Failed to reset progress:\n{e}". The preview stays as it was.
  void _reset_progress();

  // The boxes' current scheme.
  SRScheme current_scheme() const;
  // The confirmed scheme, absent until a confirmed start.
  const std::optional<SRScheme>& scheme() const { return confirmed_; }
  std::string preview_text() const;
  std::string info_text() const;

  // The text of the confirmation question for a scheme and a number of games.
  static std::string confirmation_text(const SRScheme& scheme, std::size_t game_count);

 private:
  void _create_ui();
  std::vector<std::int64_t> game_ids();
  // Runs a handler of a button, showing any failure in an error box instead of letting it
  // escape into the event loop.
  void guarded(const std::function<void()>& handler);

  GamesDatabase& games_db_;
  StudyDatabase& study_db_;
  ConfirmCallback on_confirm_;
  ResetCallback on_reset_;
  QSpinBox* games_per_session_ = nullptr;
  QSpinBox* repetitions_ = nullptr;
  QButtonGroup* mode_ = nullptr;
  QPlainTextEdit* preview_ = nullptr;
  QLabel* info_ = nullptr;
  std::optional<SRScheme> confirmed_;
};

// Edits, during a spaced-repetition session, the hint region size (0 to 10) and the hide-numbers
// flag of each repetition: one row per repetition of the configuration it is given.
//
// The games window opens it modally with exec(); it is centred over its parent. "✓ Save & Apply"
// writes the rows into the configuration, calls `on_apply(config)` and closes with Accepted;
// config() then holds the same configuration. Cancel and the close button change nothing.
//
// Tests drive it without exec(): the rows are "rep_size_{n}" (spin box) and "rep_hide_{n}"
// (check box) for n from 1; call _save() or _reset_defaults().
class SRHintsEditorDialog : public QDialog {
 public:
  using ApplyCallback = std::function<void(const SRHintConfig& config)>;

  SRHintsEditorDialog(QWidget* parent, SRHintConfig hint_config, ApplyCallback on_apply);

  // Writes each row, in order, as repetition i + 1, calls on_apply and closes.
  void _save();
  // Asks "Reset to Defaults?"; Yes replaces the configuration with the defaults for the same
  // number of repetitions and shows them. Nothing reaches the caller until Save.
  void _reset_defaults();

  const SRHintConfig& config() const { return config_; }

 private:
  void _create_ui();
  void _create_setting_row(QWidget* parent, QVBoxLayout* rows, int rep_num, int region_size,
                           bool hide_numbers);
  // Shows the configuration's values in the rows.
  void show_config();

  SRHintConfig config_;
  ApplyCallback on_apply_;
  std::vector<QSpinBox*> sizes_;
  std::vector<QCheckBox*> hides_;
};

}  // namespace vemu

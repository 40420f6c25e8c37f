#pragma once

#include <string>

#include "gui/games/study_games_settings.h"

namespace vemu {

// The window settings that a spaced-repetition game overrides, kept so they can be put back.
//
// A spaced-repetition game is a Full Study game with the hints of its repetition: Board 1 hints
// off, Board 2 hints of the repetition's region size shown from the first guess (none for size
// 0), and guessed move numbers hidden when the repetition says so. `apply` remembers the fields it
// changes and `restore` writes exactly those back, so the student's own settings are in force
// again once the game ends, is stopped or fails to start. Everything else in the settings is left
// as it was.
class SrSettingsOverride {
 public:
  // Remembers the overridden fields of `settings`, then sets them for a repetition with hint
  // region `region_size` (0 to 10) and `hide_numbers`.
  static SrSettingsOverride apply(StudyGamesSettings& settings, int region_size, bool hide_numbers);

  // Writes the remembered fields back into `settings`.
  void restore(StudyGamesSettings& settings) const;

 private:
  std::string game_mode_;
  bool hide_move_numbers_ = false;
  bool hint_board1_enabled_ = true;
  bool hint_board2_enabled_ = true;
  int hint_board2_size_ = 5;
  int hint_board2_after_ = 2;
};

}  // namespace vemu

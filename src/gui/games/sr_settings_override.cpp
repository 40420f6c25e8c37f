/*
 * Switches the game settings to the values a spaced-repetition game needs and can put the former
 * ones back. apply() copies six fields into the returned object before overwriting them, and
 * restore() writes the same six back, so a field added to one must be added to the other. A second
 * apply() before restore() would save the overridden values.
 */
#include "gui/games/sr_settings_override.h"

namespace vemu {

SrSettingsOverride SrSettingsOverride::apply(StudyGamesSettings& settings, int region_size,
                                             bool hide_numbers) {
  SrSettingsOverride saved;
  saved.game_mode_ = settings.game_mode;
  saved.hide_move_numbers_ = settings.hide_move_numbers;
  saved.hint_board1_enabled_ = settings.hint_board1_enabled;
  saved.hint_board2_enabled_ = settings.hint_board2_enabled;
  saved.hint_board2_size_ = settings.hint_board2_size;
  saved.hint_board2_after_ = settings.hint_board2_after;

  settings.game_mode = "full_study";
  settings.hide_move_numbers = hide_numbers;
  settings.hint_board1_enabled = false;
  // A region size of 0 means no hint, so the board is switched off.
  settings.hint_board2_enabled = region_size > 0;
  settings.hint_board2_size = region_size;
  settings.hint_board2_after = 0;
  return saved;
}

void SrSettingsOverride::restore(StudyGamesSettings& settings) const {
  settings.game_mode = game_mode_;
  settings.hide_move_numbers = hide_move_numbers_;
  settings.hint_board1_enabled = hint_board1_enabled_;
  settings.hint_board2_enabled = hint_board2_enabled_;
  settings.hint_board2_size = hint_board2_size_;
  settings.hint_board2_after = hint_board2_after_;
}

}  // namespace vemu

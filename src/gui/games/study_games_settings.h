#pragma once

#include <string>

namespace vemu {

class StudyDatabase;

// The study settings the games window keeps as fields, read from the study database's settings
// table. A key that is absent takes the window's fallback (the defaults below); a number that does
// not read as an integer takes it too. A switch is on only when its text is exactly "true".
struct StudyGamesSettings {
  std::string diagram_mode = "all";
  int diagram_moves_count = 25;
  int board1_size = 900;
  int board2_size = 550;
  int hint_size = 5;
  int max_attempts = 3;
  bool hide_move_numbers = false;
  bool hint_board1_enabled = true;
  int hint_board1_size = 5;
  bool hint_board2_enabled = true;
  int hint_board2_size = 5;
  int hint_board2_after = 2;
  std::string game_mode = "full_study";
  std::string play_as_color = "both";
  int sequential_chunk_size = 10;
  int guess_initial_hint_size = 5;
  int guess_hint_reduce_per_attempt = 1;
  int guess_auto_place_after = 3;

  // Reads every field from `study_db` (one read of the settings table).
  static StudyGamesSettings load(StudyDatabase& study_db);

  // The study boards' coordinate labels: on unless the setting `show_coordinates` says otherwise.
  // Without a study database, or when it cannot be read (logged), they are on.
  static bool read_show_coordinates(StudyDatabase* study_db);
};

}  // namespace vemu

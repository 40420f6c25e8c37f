/*
 * Loads the study settings from the database's text table and repacks them as the options a study
 * is loaded with. The readers return either the stored value or a fallback, and load passes each
 * field's own default as that fallback, so defaults are not repeated here. load_options then works
 * on the fields alone and needs no database.
 */
#include "gui/games/study_mode_settings.h"

#include <map>
#include <stdexcept>

#include "storage/games/study_database.h"

namespace vemu {

namespace {

// stoi stops at the first character that is no digit, so the used length is compared with the
// text's: "12px" converts to 12 with 2 of 4 characters used and yields the fallback. Leading
// spaces and a plus sign are accepted.
int read_int(const std::map<std::string, std::string>& all, const std::string& key, int fallback) {
  const auto it = all.find(key);
  if (it == all.end()) {
    return fallback;
  }
  try {
    std::size_t used = 0;
    const int value = std::stoi(it->second, &used);
    return used == it->second.size() ? value : fallback;
  } catch (const std::exception&) {
    return fallback;
  }
}

// The fallback applies only to a missing key. Any stored text other than exactly "true" gives
// false, even where the fallback is true.
bool read_flag(const std::map<std::string, std::string>& all, const std::string& key,
               bool fallback) {
  const auto it = all.find(key);
  return it == all.end() ? fallback : it->second == "true";
}

std::string read_text(const std::map<std::string, std::string>& all, const std::string& key,
                      const std::string& fallback) {
  const auto it = all.find(key);
  return it == all.end() ? fallback : it->second;
}

}  // namespace

StudyModeSettings StudyModeSettings::load(StudyDatabase& study_db) {
  const auto all = study_db.get_all_settings();
  StudyModeSettings s;
  // Here and below, s still holds its default when it is passed in, so an absent key assigns the
  // field its own value again.
  s.diagram_mode = read_text(all, "diagram_mode", s.diagram_mode);
  s.diagram_moves_count = read_int(all, "diagram_moves_count", s.diagram_moves_count);
  s.board1_size = read_int(all, "board1_size", s.board1_size);
  s.board2_size = read_int(all, "board2_size", s.board2_size);
  s.hint_size = read_int(all, "hint_size", s.hint_size);
  s.max_attempts = read_int(all, "max_attempts", s.max_attempts);
  s.hide_move_numbers = read_flag(all, "hide_move_numbers", s.hide_move_numbers);
  s.hint_board1_enabled = read_flag(all, "hint_board1_enabled", s.hint_board1_enabled);
  s.hint_board1_size = read_int(all, "hint_board1_size", s.hint_board1_size);
  s.hint_board2_enabled = read_flag(all, "hint_board2_enabled", s.hint_board2_enabled);
  s.hint_board2_size = read_int(all, "hint_board2_size", s.hint_board2_size);
  s.hint_board2_after = read_int(all, "hint_board2_after", s.hint_board2_after);
  s.game_mode = read_text(all, "game_mode", s.game_mode);
  s.play_as_color = read_text(all, "play_as_color", s.play_as_color);
  s.sequential_chunk_size = read_int(all, "sequential_chunk_size", s.sequential_chunk_size);
  s.guess_initial_hint_size = read_int(all, "guess_initial_hint_size", s.guess_initial_hint_size);
  s.guess_hint_reduce_per_attempt =
      read_int(all, "guess_hint_reduce_per_attempt", s.guess_hint_reduce_per_attempt);
  s.guess_auto_place_after = read_int(all, "guess_auto_place_after", s.guess_auto_place_after);
  return s;
}

// The caller's mode goes into the options, not the stored game_mode, so one set of settings can
// serve different modes. Board sizes and the guess_ fields are not part of the options; code that
// needs them has to read them from this struct.
StudyLoadOptions StudyModeSettings::load_options(const std::string& mode) const {
  StudyLoadOptions options;
  options.diagram_mode = diagram_mode;
  // The same number under another name: diagram_moves_count becomes moves_per_diagram.
  options.moves_per_diagram = diagram_moves_count;
  options.max_attempts = max_attempts;
  options.hint_size = hint_size;
  options.hide_move_numbers = hide_move_numbers;
  options.hint_board1_enabled = hint_board1_enabled;
  options.hint_board1_size = hint_board1_size;
  options.hint_board2_enabled = hint_board2_enabled;
  options.hint_board2_size = hint_board2_size;
  options.hint_board2_after = hint_board2_after;
  options.game_mode = mode;
  options.play_as_color = play_as_color;
  options.sequential_chunk_size = sequential_chunk_size;
  return options;
}

}  // namespace vemu

/*
 * Turns the study database's text settings into typed fields. load fetches the whole table once,
 * and the three readers each look up a key and overwrite the field only if there is a usable
 * value, so the struct's defaults survive wherever nothing is written. read_show_coordinates
 * stands apart: it asks for a single key, works without a database and handles read errors itself,
 * whereas load lets them reach its caller.
 */
#include "gui/games/study_games_settings.h"

#include <charconv>
#include <map>

#include "core/util/logging.h"
#include "storage/games/study_database.h"

namespace vemu {
namespace {

using Settings = std::map<std::string, std::string>;

// Writes the field only if the whole text is a number: "12" gives 12, while "12px", " 12", "+5",
// an empty text or a value too large for int leave the field as it was.
void read_int(const Settings& stored, const char* key, int& field) {
  const auto it = stored.find(key);
  if (it == stored.end()) {
    return;
  }
  int value = 0;
  const std::string& text = it->second;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc() && end == text.data() + text.size()) {
    field = value;
  }
}

// A missing key keeps the default, but a present one always decides: "1" or "True" switches the
// flag off even if its default is on.
void read_flag(const Settings& stored, const char* key, bool& field) {
  if (const auto it = stored.find(key); it != stored.end()) {
    field = it->second == "true";
  }
}

// A stored empty string counts as a value and replaces the default.
void read_text(const Settings& stored, const char* key, std::string& field) {
  if (const auto it = stored.find(key); it != stored.end()) {
    field = it->second;
  }
}

}  // namespace

StudyGamesSettings StudyGamesSettings::load(StudyDatabase& study_db) {
  // All fields come from this one copy of the table, so they belong to the same state of the
  // settings.
  const Settings stored = study_db.get_all_settings();
  StudyGamesSettings s;
  read_text(stored, "diagram_mode", s.diagram_mode);
  read_int(stored, "diagram_moves_count", s.diagram_moves_count);
  read_int(stored, "board1_size", s.board1_size);
  read_int(stored, "board2_size", s.board2_size);
  read_int(stored, "hint_size", s.hint_size);
  read_int(stored, "max_attempts", s.max_attempts);
  read_flag(stored, "hide_move_numbers", s.hide_move_numbers);
  read_flag(stored, "hint_board1_enabled", s.hint_board1_enabled);
  read_int(stored, "hint_board1_size", s.hint_board1_size);
  read_flag(stored, "hint_board2_enabled", s.hint_board2_enabled);
  read_int(stored, "hint_board2_size", s.hint_board2_size);
  read_int(stored, "hint_board2_after", s.hint_board2_after);
  read_text(stored, "game_mode", s.game_mode);
  read_text(stored, "play_as_color", s.play_as_color);
  read_int(stored, "sequential_chunk_size", s.sequential_chunk_size);
  read_int(stored, "guess_initial_hint_size", s.guess_initial_hint_size);
  read_int(stored, "guess_hint_reduce_per_attempt", s.guess_hint_reduce_per_attempt);
  read_int(stored, "guess_auto_place_after", s.guess_auto_place_after);
  return s;
}

bool StudyGamesSettings::read_show_coordinates(StudyDatabase* study_db) {
  if (study_db == nullptr) {
    return true;
  }
  try {
    return study_db->get_setting_or("show_coordinates", "true") == "true";
  } catch (const std::exception& e) {
    log("study_games").warn("Could not read show_coordinates: {}", e.what());
    return true;
  }
}

}  // namespace vemu

/*
 * Plans which game is studied in which session and holds the hint settings for each repetition.
 * generate_session is the core: every later session shifts the list by one, so a game moves one
 * slot on and its repetition rises by one. The preview functions build on its result. SRHintConfig
 * is independent of the schedule and converts its list of pairs to and from JSON text.
 */
#include "core/study/spaced_repetition.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace vemu {

std::string StudySlot::to_string() const {
  return "Game#" + std::to_string(game_id) + " (rep " + std::to_string(repetition_number) + ")";
}

std::string StudySession::to_string() const {
  return "Session " + std::to_string(session_number) + ": " + std::to_string(slots.size()) +
         " games";
}

SpacedRepetitionSchedule::SpacedRepetitionSchedule(int m, int n)
    : games_per_session(m), repetitions_per_game(n) {}

StudySession SpacedRepetitionSchedule::generate_session(
    int session_number, const std::vector<std::int64_t>& game_ids) const {
  StudySession session;
  session.session_number = session_number;
  const auto game_count = static_cast<std::int64_t>(game_ids.size());
  for (int k = 0; k < games_per_session; ++k) {
    // In session 3 of a 5 x 5 scheme with 10 games, k = 0, 1, 2 give game 3 at repetition 1, game
    // 2 at repetition 2 and game 1 at repetition 3; k = 3 gives game 0, which is left out.
    const std::int64_t game_number = static_cast<std::int64_t>(session_number) - k;
    const int repetition = k + 1;
    // The loop goes on after a missing game because later slots have lower numbers: session 7 over
    // 5 games skips 7 and 6, then takes game 5 at repetition 3.
    if (game_number < 1 || repetition > repetitions_per_game || game_number > game_count) {
      continue;
    }
    // Game numbers count from 1 and the vector from 0; the test above keeps the index in range. k
    // is stored as it is, so skipped slots leave gaps in slot_index.
    session.slots.push_back({game_ids[static_cast<std::size_t>(game_number - 1)], repetition, k});
  }
  return session;
}

std::vector<StudySession> SpacedRepetitionSchedule::generate_preview(
    int count, const std::vector<std::int64_t>& game_ids) const {
  std::vector<StudySession> sessions;
  for (int s = 1; s <= count; ++s) {
    sessions.push_back(generate_session(s, game_ids));
  }
  return sessions;
}

int SpacedRepetitionSchedule::calculate_total_sessions_needed(int number_of_games) const {
  // The last game starts in session number_of_games and needs N - 1 more: 10 games with 5
  // repetitions take 14 sessions.
  return number_of_games + repetitions_per_game - 1;
}

std::string SpacedRepetitionSchedule::format_session_preview(
    const std::vector<StudySession>& sessions) const {
  std::string text = "📅 Spaced Repetition Schedule: " + std::to_string(games_per_session) + "×" +
                     std::to_string(repetitions_per_game) + "\n";
  for (const auto& session : sessions) {
    text += "\nSession " + std::to_string(session.session_number) + ": ";
    if (session.slots.empty()) {
      text += "⚠ No games (need more games in database)";
      continue;
    }
    for (std::size_t i = 0; i < session.slots.size(); ++i) {
      const auto& slot = session.slots[i];
      if (i > 0) {
        text += ", ";
      }
      text += "Game #" + std::to_string(slot.game_id) + " (#" +
              std::to_string(slot.repetition_number) + ")";
    }
  }
  return text;
}

SRHintConfig::SRHintConfig(int repetitions) {
  static const Hint defaults[] = {{5, true}, {7, true}, {8, true}, {10, false}, {0, true}};
  for (int r = 0; r < repetitions; ++r) {
    // The test keeps the index inside the five-entry table. A count of zero or less leaves the
    // list empty.
    hints.push_back(r < 5 ? defaults[r] : Hint{0, true});
  }
}

SRHintConfig::Hint SRHintConfig::get_hint_for_repetition(int repetition) const {
  if (repetition < 1 || repetition > repetitions()) {
    return {0, true};
  }
  return hints[static_cast<std::size_t>(repetition - 1)];
}

void SRHintConfig::update_hint(int repetition, int region_size, bool hide_numbers) {
  if (repetition < 1 || repetition > repetitions()) {
    return;
  }
  hints[static_cast<std::size_t>(repetition - 1)] = {region_size, hide_numbers};
}

std::string SRHintConfig::to_json() const {
  // Built by hand because the JSON library's compact dump() puts no space after commas.
  std::string text = "[";
  for (std::size_t i = 0; i < hints.size(); ++i) {
    if (i > 0) {
      text += ", ";
    }
    text +=
        "[" + std::to_string(hints[i].first) + ", " + (hints[i].second ? "true" : "false") + "]";
  }
  return text + "]";
}

SRHintConfig SRHintConfig::from_json(const std::string& text) {
  nlohmann::json parsed;
  // Parser errors are turned into std::invalid_argument, so malformed text and a wrong structure
  // reach the caller as the same type.
  try {
    parsed = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    throw std::invalid_argument(std::string("Invalid hint configuration: ") + e.what());
  }
  if (!parsed.is_array()) {
    throw std::invalid_argument("Invalid hint configuration: not a JSON array");
  }
  // Starts without defaults, so the array alone determines the number of repetitions.
  SRHintConfig config(0);
  for (const auto& element : parsed) {
    // The size is checked before the elements are indexed. One bad element rejects the whole text.
    if (!element.is_array() || element.size() != 2 || !element[0].is_number() ||
        !(element[1].is_boolean() || element[1].is_number())) {
      throw std::invalid_argument("Invalid hint configuration element: " + element.dump());
    }
    const bool hide =
        element[1].is_boolean() ? element[1].get<bool>() : element[1].get<double>() != 0.0;
    // The cast drops the fraction, so [7.9, 0] becomes (7, false).
    config.hints.emplace_back(static_cast<int>(element[0].get<double>()), hide);
  }
  return config;
}

}  // namespace vemu

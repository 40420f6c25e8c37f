/*
 * Runs a study session as a list of slots and mirrors the learner's position into the study
 * database. A session comes from get_or_resume_session(), which restores the stored scheme and
 * position or hands over to start_new_session(); both order the games first and let the schedule
 * lay out the slots. The caller then works through get_current_slot(), save_progress() and
 * complete_current_game() until is_session_completed(), and closes the record with
 * complete_session(). Progress is written only while current_session_id is set.
 */
#include "storage/study/spaced_repetition_manager.h"

#include <set>
#include <stdexcept>

#include "core/util/logging.h"
#include "core/util/random.h"

namespace vemu {

namespace {

spdlog::logger& logger() { return log("spaced_repetition"); }

}  // namespace

SpacedRepetitionManager::SpacedRepetitionManager(StudyDatabase& db) : study_db(db) {}

// Leaves the current session and position alone: slots generated earlier keep their old scheme
// until a session is generated again.
void SpacedRepetitionManager::initialize_schedule(int games_per_session, int repetitions_per_game,
                                                  const std::string& selection_mode) {
  schedule.emplace(games_per_session, repetitions_per_game);
  game_selection_mode = selection_mode;
  hint_config.emplace(repetitions_per_game);
  logger().info("Initialized schedule: {}×{} ({})", games_per_session, repetitions_per_game,
                selection_mode);
}

void SpacedRepetitionManager::_prepare_game_order(const std::vector<std::int64_t>& game_ids) {
  game_order = game_ids;
  if (game_selection_mode == "random") {
    shuffle(game_order.begin(), game_order.end());
    std::string first;
    // The log line shows at most the first ten ids, however large the collection.
    for (std::size_t i = 0; i < game_order.size() && i < 10; ++i) {
      first += (i > 0 ? ", " : "") + std::to_string(game_order[i]);
    }
    logger().info("Random game order, first games: {}", first);
  }
}

StudySession SpacedRepetitionManager::get_or_resume_session(
    const std::vector<std::int64_t>& game_ids) {
  const auto active = study_db.sr_get_active_session();
  if (!active) {
    const int number = study_db.sr_get_last_session_number() + 1;
    logger().info("Starting new session {}", number);
    // Unlike resuming, which builds its schedule from the stored row, this path needs an earlier
    // initialize_schedule() and throws without one.
    return start_new_session(number, game_ids);
  }

  // Read the stored configuration first, so a malformed one leaves this manager unchanged.
  std::optional<SRHintConfig> stored_hints;
  const auto json = active->get_text("Hint_Config_JSON");
  if (json && !json->empty()) {
    stored_hints = SRHintConfig::from_json(*json);
  }

  const auto session_number = static_cast<int>(active->int_or("Session_Number", 1));
  std::string mode = active->text_or("Game_Selection_Mode", "sequential");
  // text_or() fills in only a missing or null mode, so stored empty text needs its own fallback.
  if (mode.empty()) {
    mode = "sequential";
  }
  initialize_schedule(static_cast<int>(active->int_or("Games_Per_Session", 5)),
                      static_cast<int>(active->int_or("Repetitions_Per_Game", 5)), mode);
  // Must follow initialize_schedule(), which has just put the defaults into hint_config. When the
  // stored text is null or empty, those defaults stay.
  if (stored_hints) {
    hint_config = std::move(stored_hints);
  }
  current_session_id = active->get_int("SR_Session_ID");
  current_slot_index = static_cast<int>(active->int_or("Current_Slot_Index", 0));
  current_move_index = static_cast<int>(active->int_or("Current_Move_Index", 0));
  // Relies on the selection mode restored above, and must run before generate_session(), which
  // takes game_order as its input.
  _prepare_game_order(game_ids);
  current_session = schedule->generate_session(session_number, game_order);
  logger().info("Resuming session {}", session_number);
  return *current_session;
}

StudySession SpacedRepetitionManager::start_new_session(int session_number,
                                                        const std::vector<std::int64_t>& game_ids) {
  // Checked before anything is changed, so a failed call leaves the current session and its
  // position as they were.
  if (!schedule) {
    throw std::runtime_error("Schedule not initialized");
  }
  _prepare_game_order(game_ids);
  current_session = schedule->generate_session(session_number, game_order);
  current_slot_index = 0;
  current_move_index = 0;

  const std::optional<std::string> json =
      hint_config ? std::optional<std::string>(hint_config->to_json()) : std::nullopt;
  current_session_id =
      study_db.sr_create_session(session_number, schedule->games_per_session,
                                 schedule->repetitions_per_game, game_selection_mode, json);
  // The slot rows are tied to the session by the id that sr_create_session() returned, so the
  // session row has to be created first.
  for (const auto& slot : current_session->slots) {
    study_db.sr_create_slot(*current_session_id, slot.slot_index, slot.game_id,
                            slot.repetition_number);
  }
  logger().info("Started session {} with {} slots", session_number, current_session->slots.size());
  return *current_session;
}

std::optional<StudySlot> SpacedRepetitionManager::get_current_slot() const {
  // The index may come from the database on resume, and it equals the slot count once the last
  // slot is done, so both ends are checked before the list is read.
  if (!current_session || current_slot_index < 0 ||
      static_cast<std::size_t>(current_slot_index) >= current_session->slots.size()) {
    return std::nullopt;
  }
  return current_session->slots[static_cast<std::size_t>(current_slot_index)];
}

void SpacedRepetitionManager::complete_current_game(int moves_attempted, int moves_correct,
                                                    int total_attempts) {
  // Taken before the index moves on, because the counts belong to the slot being left. The
  // database is given the slot's own slot_index, not the list position.
  const auto slot = get_current_slot();
  if (current_session_id && slot) {
    study_db.sr_complete_slot(*current_session_id, slot->slot_index, moves_attempted, moves_correct,
                              total_attempts);
  }
  const int previous = current_slot_index;
  ++current_slot_index;
  current_move_index = 0;
  // Progress is stored only while a slot remains. With 4 slots, finishing the one at index 3 moves
  // the index to 4 and writes no new position; ending the session in the database is left to
  // complete_session().
  if (current_session_id && !is_session_completed()) {
    const auto next = get_current_slot();
    study_db.sr_update_session_progress(
        *current_session_id, current_slot_index,
        next ? std::optional<std::int64_t>(next->game_id) : std::nullopt, 0);
  }
  logger().info("Completed slot {}", previous);
}

// The session and position stay in memory, so the progress texts still describe the finished
// session afterwards.
void SpacedRepetitionManager::complete_session() {
  if (current_session_id) {
    study_db.sr_complete_session(*current_session_id);
  }
  logger().info("Session {} completed!", current_session ? current_session->session_number : 0);
}

bool SpacedRepetitionManager::is_session_completed() const {
  // Looks only at the position, not at whether complete_session() was called. A negative index
  // turns into a huge unsigned number and counts as completed, in line with get_current_slot()
  // returning nothing for it.
  return !current_session ||
         static_cast<std::size_t>(current_slot_index) >= current_session->slots.size();
}

void SpacedRepetitionManager::save_progress(int move_index) {
  // Kept in memory even when there is no recorded session or current slot to store it with.
  current_move_index = move_index;
  const auto slot = get_current_slot();
  if (current_session_id && slot) {
    study_db.sr_update_session_progress(*current_session_id, current_slot_index, slot->game_id,
                                        move_index);
  }
}

std::string SpacedRepetitionManager::get_progress_summary() const {
  if (!current_session) {
    return "No active session";
  }
  const auto slot = get_current_slot();
  if (!slot) {
    return "Session completed!";
  }
  return "Session " + std::to_string(current_session->session_number) + " | Game " +
         std::to_string(current_slot_index + 1) + "/" +
         std::to_string(current_session->slots.size()) + " | #" + std::to_string(slot->game_id) +
         " (Repetition " + std::to_string(slot->repetition_number) + ")";
}

std::string SpacedRepetitionManager::get_detailed_progress() const {
  if (!current_session) {
    return "No active session";
  }
  const auto slot = get_current_slot();
  if (!slot) {
    return "Session completed!";
  }
  // Sets count a repeated game once. A game is in done_games as soon as one of its slots lies
  // before the current index: with slots for games 7, 8, 7 and index 1 the text reads "Unique
  // games: 1/2", although game 7 comes up again.
  std::set<std::int64_t> all_games;
  std::set<std::int64_t> done_games;
  for (std::size_t i = 0; i < current_session->slots.size(); ++i) {
    all_games.insert(current_session->slots[i].game_id);
    if (static_cast<int>(i) < current_slot_index) {
      done_games.insert(current_session->slots[i].game_id);
    }
  }
  return "Session " + std::to_string(current_session->session_number) + " | Slot " +
         std::to_string(current_slot_index + 1) + "/" +
         std::to_string(current_session->slots.size()) +
         " | Unique games: " + std::to_string(done_games.size()) + "/" +
         std::to_string(all_games.size()) + " | Current: Game #" + std::to_string(slot->game_id) +
         " (Rep " + std::to_string(slot->repetition_number) + ")";
}

SRHintConfig::Hint SpacedRepetitionManager::get_hint_for_current_game() const {
  const auto slot = get_current_slot();
  if (!hint_config || !slot) {
    return {0, true};
  }
  return hint_config->get_hint_for_repetition(slot->repetition_number);
}

void SpacedRepetitionManager::update_hint_config(const SRHintConfig& config) {
  hint_config = config;
  // Without a recorded session the change stays in memory; start_new_session() then stores it with
  // the session it creates.
  if (current_session_id) {
    study_db.sr_update_hint_config(*current_session_id, config.to_json());
  }
  logger().info("Hint configuration updated");
}

SrOverallStats SpacedRepetitionManager::get_overall_stats(
    const std::vector<std::int64_t>& game_ids) {
  return study_db.sr_get_overall_stats(game_ids);
}

void SpacedRepetitionManager::reset_all_progress() {
  study_db.sr_reset_all_progress();
  // The schedule, selection mode and hint configuration are kept, so start_new_session() can
  // follow without another initialize_schedule().
  current_session.reset();
  current_session_id.reset();
  current_slot_index = 0;
  current_move_index = 0;
}

}  // namespace vemu

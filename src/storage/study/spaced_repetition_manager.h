#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/study/spaced_repetition.h"
#include "storage/games/study_database.h"

namespace vemu {

// Keeps the learner's place (session, slot, move) of spaced-repetition study in the study
// database so that a session can be paused and resumed by a later manager object, and records
// every completed slot. Progress lives only in the database; the manager can be dropped and
// rebuilt at any time. Single-threaded.
class SpacedRepetitionManager {
 public:
  // The database must outlive the manager.
  explicit SpacedRepetitionManager(StudyDatabase& study_db);

  // Makes the M x N schedule, remembers the selection mode ("sequential", "random" or
  // "choose") and resets the hint configuration to the defaults for N repetitions.
  void initialize_schedule(int games_per_session, int repetitions_per_game,
                           const std::string& game_selection_mode = "sequential");

  // Resumes the active (uncompleted, highest-numbered) session of the database with its scheme,
  // selection mode, slot position, move index and stored hint configuration, or starts the next
  // new session. Throws std::invalid_argument when the stored hint configuration is malformed.
  StudySession get_or_resume_session(const std::vector<std::int64_t>& game_ids);

  // Generates session `session_number` over the game ids and records it with one row per slot.
  // Throws std::runtime_error "Schedule not initialized" before initialize_schedule.
  StudySession start_new_session(int session_number, const std::vector<std::int64_t>& game_ids);

  // The slot at the current position, or nothing.
  std::optional<StudySlot> get_current_slot() const;

  // Records the current slot as completed with the three counts and moves to the next slot.
  void complete_current_game(int moves_attempted = 0, int moves_correct = 0,
                             int total_attempts = 0);
  // Marks the current session completed in the database.
  void complete_session();
  // True without a session or when the position has passed the last slot.
  bool is_session_completed() const;

  // Remembers the number of moves placed in the current game and stores the position.
  void save_progress(int move_index);

  // "Session 4 | Game 2/4 | #17 (Repetition 2)", or the texts for no session / completed.
  std::string get_progress_summary() const;
  // "Session n | Slot p/t | Unique games: c/u | Current: Game #id (Rep r)".
  std::string get_detailed_progress() const;

  // (region size, hide numbers) for the current slot's repetition; (0, true) without a
  // configuration or a current slot.
  SRHintConfig::Hint get_hint_for_current_game() const;

  // Replaces the hint configuration and stores it with the recorded session.
  void update_hint_config(const SRHintConfig& config);

  SrOverallStats get_overall_stats(const std::vector<std::int64_t>& game_ids);

  // Sets game_order: a fresh uniform shuffle of the ids in "random" mode, the ids as given in
  // every other mode. Called for every new or resumed session.
  void _prepare_game_order(const std::vector<std::int64_t>& game_ids);

  // Deletes every spaced-repetition row and forgets the current session and position.
  void reset_all_progress();

  StudyDatabase& study_db;
  std::optional<SpacedRepetitionSchedule> schedule;
  std::optional<StudySession> current_session;
  std::optional<std::int64_t> current_session_id;
  // Position in current_session->slots (a list position, not the slot's slot_index).
  int current_slot_index = 0;
  int current_move_index = 0;
  std::string game_selection_mode = "sequential";
  std::vector<std::int64_t> game_order;
  std::optional<SRHintConfig> hint_config;
};

}  // namespace vemu

#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/util/clock.h"
#include "storage/games/games_database.h"
#include "storage/sqlite_row.h"

namespace SQLite {
class Database;
}

namespace vemu {

// Figures of one day's finished study sessions (StudyDatabase::get_daily_stats).
struct DailyStudyStats {
  std::string date;  // YYYY-MM-DD
  std::int64_t sessions_completed = 0;
  double total_time_seconds = 0.0;
  double avg_completion = 0.0;
  std::int64_t first_try_total = 0;
};

// Figures over every finished study session (StudyDatabase::get_overall_stats).
struct OverallStudyStats {
  std::int64_t total_sessions = 0;
  double total_time_seconds = 0.0;
  double avg_completion = 0.0;
  double avg_first_try = 0.0;
  std::int64_t unique_games = 0;
};

// Spaced-repetition figures over a list of available games (StudyDatabase::sr_get_overall_stats).
struct SrOverallStats {
  std::int64_t total_sessions = 0;         // completed SR sessions
  std::int64_t total_games_studied = 0;    // distinct games with a completed slot
  std::int64_t total_slots_completed = 0;  // completed slots
  std::int64_t games_remaining = 0;        // distinct available games without a completed slot
  bool all_games_completed = true;         // games_remaining == 0
};

// The study database could not be prepared because another program held its write lock for the
// whole busy timeout. what() says so in words a student can read.
class StudyDatabaseBusyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the student does: study sessions (Study_Sessions), recorded guesses (Guess_Attempts), the
// study settings (Study_Settings, text values, 24 seeded keys), and spaced-repetition progress
// (SR_Sessions, SR_Slot_Progress). The tables live in the same file as a GamesDatabase, whose
// connection this object shares, so Game_ID refers to that file's Games table.
//
// Every writing operation commits before it returns; database errors reach the caller as
// SQLite::Exception (a std::runtime_error). Times written are local ISO 8601 times with a "T" and
// microseconds (left out when zero), taken from the injected clock, so day boundaries are
// testable. Operations after close() reopen the connection lazily.
class StudyDatabase {
 public:
  // Opens GamesDatabase on the same argument (absent: the default games-database file), creates
  // the study tables and indexes if absent and inserts the missing default settings. When all of
  // them exist nothing is written, so a file that another program is writing (or that is
  // read-only) opens at once. Otherwise the write lock is taken before anything is read, waiting
  // up to `busy_timeout_ms` for another writer; still locked then, StudyDatabaseBusyError.
  explicit StudyDatabase(std::optional<std::filesystem::path> path = std::nullopt,
                         const Clock& clock = default_clock(),
                         int busy_timeout_ms = GamesDatabase::kBusyTimeoutMs);
  StudyDatabase(const StudyDatabase&) = delete;
  StudyDatabase& operator=(const StudyDatabase&) = delete;

  // Reopens the shared connection if it was closed.
  void connect();
  // Closes the shared connection (the GamesDatabase's).
  void close();
  // The shared connection, for read queries of other stores.
  SQLite::Database& connection();
  // The games store on the same file.
  GamesDatabase& games_db() { return games_; }
  const std::filesystem::path& path() const { return games_.path(); }

  // ---- Study sessions and guesses ----

  // Inserts a session started now; returns its Session_ID.
  std::int64_t start_session(std::int64_t game_id, int session_number = 1, int diagram_step = 25,
                             int hint_size = 5, int max_attempts = 3);
  // Completes a session: Completed_At now, duration since Started_At, completion percent
  // (moves_guessed / total_moves x 100, 0 when total_moves <= 0), average Attempt_Number of its
  // correct guesses (1.0 when none) and the given counts. An unknown session is left alone.
  void complete_session(std::int64_t session_id, int total_moves, int moves_attempted,
                        int moves_guessed, int first_try_success);
  // Inserts one Guess_Attempts row; returns its Attempt_ID.
  std::int64_t record_guess_attempt(std::int64_t session_id, int move_number, int attempt_number,
                                    bool is_correct, bool hint_used = false, int hint_size = 0,
                                    double time_spent = 0.0);
  // The session row, or absent.
  std::optional<Row> get_session_stats(std::int64_t session_id);
  // The game's session rows, newest Started_At first.
  std::vector<Row> get_game_sessions(std::int64_t game_id);
  // At most `limit` finished sessions (Completed_At set), newest Started_At first.
  std::vector<Row> get_finished_sessions(int limit = 100);
  // Figures of the finished sessions started on `date` (YYYY-MM-DD; absent: the clock's today).
  DailyStudyStats get_daily_stats(const std::optional<std::string>& date = std::nullopt);
  OverallStudyStats get_overall_stats();

  // ---- Settings ----

  // The stored text of `key`, or `fallback` when the key is absent.
  std::optional<std::string> get_setting(const std::string& key,
                                         std::optional<std::string> fallback = std::nullopt);
  // The stored text, or `fallback` when absent.
  std::string get_setting_or(const std::string& key, const std::string& fallback);
  // Replaces the whole row: value, Modified_At now, Description null.
  void set_setting(const std::string& key, const std::string& value);
  std::map<std::string, std::string> get_all_settings();

  // ---- Spaced repetition ----

  // The uncompleted SR session with the highest Session_Number, or absent.
  std::optional<Row> sr_get_active_session();
  // Inserts an SR session started now with both current indexes 0; returns SR_Session_ID. A
  // Session_Number that already exists fails on the unique constraint.
  std::int64_t sr_create_session(int session_number, int games_per_session,
                                 int repetitions_per_game,
                                 const std::string& game_selection_mode = "sequential",
                                 const std::optional<std::string>& hint_config_json = std::nullopt);
  // Inserts a slot row started now; returns its Progress_ID.
  std::int64_t sr_create_slot(std::int64_t sr_session_id, int slot_index, std::int64_t game_id,
                              int repetition_number);
  // Stores the session's current slot position, game and move index.
  void sr_update_session_progress(std::int64_t sr_session_id, int slot_index,
                                  std::optional<std::int64_t> game_id, int move_index);
  // Stores the session's hint configuration JSON.
  void sr_update_hint_config(std::int64_t sr_session_id, const std::string& hint_config_json);
  // Marks the session's slot rows with that Slot_Index completed now with the three counts.
  void sr_complete_slot(std::int64_t sr_session_id, int slot_index, int moves_attempted,
                        int moves_correct, int total_attempts);
  // Marks the SR session completed now.
  void sr_complete_session(std::int64_t sr_session_id);
  // The session's slot rows by Slot_Index ascending.
  std::vector<Row> sr_get_session_slots(std::int64_t sr_session_id);
  // The highest Session_Number, 0 when there is none.
  int sr_get_last_session_number();
  SrOverallStats sr_get_overall_stats(const std::vector<std::int64_t>& available_game_ids);
  // Deletes every slot row and then every SR session; numbering starts again at 1.
  void sr_reset_all_progress();
  // Every SR session (SR_Session_ID, Session_Number, Started_At, Completed_At, Is_Completed),
  // highest Session_Number first.
  std::vector<Row> sr_get_session_history();
  // The session's slots by Slot_Index (Game_ID, Repetition_Number = Slot_Index + 1, Started_At,
  // Completed_At, Is_Completed, Moves_Attempted, Moves_Correct, Total_Attempts).
  std::vector<Row> sr_get_session_games(std::int64_t sr_session_id);
  // The distinct Game_IDs of all slot rows, ascending.
  std::vector<std::int64_t> sr_get_studied_game_ids();

  // The 24 seeded settings as (key, default value, description), in seeding order.
  struct DefaultSetting {
    const char* key;
    const char* value;
    const char* description;
  };
  static const std::vector<DefaultSetting>& default_settings();

 private:
  void create_schema();
  // True when the study tables, their indexes and every default setting exist.
  bool schema_complete();
  std::string now_text() const;

  GamesDatabase games_;
  const Clock& clock_;
};

}  // namespace vemu

/*
 * Keeps the records of studying games (sessions, single guesses and settings) in tables that refer
 * to Games in the same database. The connection belongs to games_, and the constructor adds the
 * study tables and default settings where they are absent. A session runs as start_session, then
 * record_guess_attempt for its guesses, then complete_session, which works out the duration and
 * averages. The daily and overall statistics count completed sessions only, so an open session
 * stays out of them.
 */
#include "storage/games/study_database.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <fmt/format.h>

#include <chrono>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "core/util/iso_time.h"
#include "core/util/logging.h"

namespace vemu {
namespace {

// Six tables and three indexes, one statement each. schema_complete compares the number of entries
// here with a count over its own list of names, so an entry added here needs its name there too;
// otherwise the two never match and each open takes the write lock. Because of IF NOT EXISTS,
// editing a column here leaves a table that already exists as it is.
const char* const kSchema[] = {
    R"sql(CREATE TABLE IF NOT EXISTS Study_Sessions (
  Session_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Game_ID INTEGER NOT NULL,
  Session_Number INTEGER DEFAULT 1,
  Started_At TIMESTAMP NOT NULL,
  Completed_At TIMESTAMP,
  Duration_Seconds REAL,
  Total_Moves INTEGER,
  Moves_Attempted INTEGER DEFAULT 0,
  Moves_Guessed INTEGER DEFAULT 0,
  Completion_Percent REAL DEFAULT 0.0,
  First_Try_Success INTEGER DEFAULT 0,
  Avg_Attempts_Per_Move REAL,
  Diagram_Step INTEGER,
  Hint_Size INTEGER,
  Max_Attempts INTEGER,
  FOREIGN KEY (Game_ID) REFERENCES Games(Game_ID)
))sql",
    R"sql(CREATE TABLE IF NOT EXISTS Guess_Attempts (
  Attempt_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Session_ID INTEGER NOT NULL,
  Move_Number INTEGER NOT NULL,
  Attempt_Number INTEGER NOT NULL,
  Is_Correct BOOLEAN,
  Hint_Used BOOLEAN DEFAULT 0,
  Hint_Size INTEGER,
  Time_Spent_Seconds REAL,
  Timestamp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (Session_ID) REFERENCES Study_Sessions(Session_ID)
))sql",
    R"sql(CREATE TABLE IF NOT EXISTS Study_Settings (
  Key TEXT PRIMARY KEY,
  Value TEXT,
  Description TEXT,
  Modified_At TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))sql",
    R"sql(CREATE TABLE IF NOT EXISTS Study_Schedule (
  Schedule_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Game_ID INTEGER NOT NULL,
  Day_Number INTEGER,
  Session_Number INTEGER,
  Scheduled_Date DATE,
  Completed BOOLEAN DEFAULT 0,
  Completed_At TIMESTAMP,
  FOREIGN KEY (Game_ID) REFERENCES Games(Game_ID)
))sql",
    R"sql(CREATE TABLE IF NOT EXISTS SR_Sessions (
  SR_Session_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Session_Number INTEGER NOT NULL UNIQUE,
  Games_Per_Session INTEGER NOT NULL,
  Repetitions_Per_Game INTEGER NOT NULL,
  Game_Selection_Mode TEXT DEFAULT 'sequential',
  Hint_Config_JSON TEXT,
  Started_At TIMESTAMP NOT NULL,
  Completed_At TIMESTAMP,
  Is_Completed BOOLEAN DEFAULT 0,
  Current_Slot_Index INTEGER DEFAULT 0,
  Current_Game_ID INTEGER,
  Current_Move_Index INTEGER DEFAULT 0
))sql",
    R"sql(CREATE TABLE IF NOT EXISTS SR_Slot_Progress (
  Progress_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  SR_Session_ID INTEGER NOT NULL,
  Slot_Index INTEGER NOT NULL,
  Game_ID INTEGER NOT NULL,
  Repetition_Number INTEGER NOT NULL,
  Started_At TIMESTAMP,
  Completed_At TIMESTAMP,
  Is_Completed BOOLEAN DEFAULT 0,
  Moves_Attempted INTEGER DEFAULT 0,
  Moves_Correct INTEGER DEFAULT 0,
  Total_Attempts INTEGER DEFAULT 0,
  FOREIGN KEY (SR_Session_ID) REFERENCES SR_Sessions(SR_Session_ID),
  FOREIGN KEY (Game_ID) REFERENCES Games(Game_ID)
))sql",
    "CREATE INDEX IF NOT EXISTS idx_study_sessions_game ON Study_Sessions(Game_ID)",
    "CREATE INDEX IF NOT EXISTS idx_guess_attempts_session ON Guess_Attempts(Session_ID)",
    "CREATE INDEX IF NOT EXISTS idx_schedule_date ON Study_Schedule(Scheduled_Date, Completed)",
};

// Steps an already bound query to its end; no match gives an empty vector.
std::vector<Row> read_rows(SQLite::Statement& query) {
  std::vector<Row> rows;
  while (query.executeStep()) {
    rows.push_back(read_row(query));
  }
  return rows;
}

}  // namespace

// Built on the first call and shared afterwards. Values are text, numbers and booleans included.
// Changing a value here reaches only databases that lack the key, since rows already stored are
// kept.
const std::vector<StudyDatabase::DefaultSetting>& StudyDatabase::default_settings() {
  static const std::vector<DefaultSetting> settings = {
      {"diagram_mode", "all", "Diagram mode: all, 2, 3, 4, or moves_count"},
      {"diagram_moves_count", "25", "Moves per diagram when mode is moves_count"},
      {"board1_size", "1000", "Size of Board 1 (diagram board)"},
      {"board2_size", "600", "Size of Board 2 (replay board)"},
      {"hint_size", "5", "Hint region size (0-10, 0=disabled)"},
      {"max_attempts", "3", "Max attempts per move"},
      {"show_hint_after", "2", "Show hint after N attempts"},
      {"sessions_per_game", "5", "Number of times to review each game"},
      {"games_per_day", "5", "Games to study per day"},
      {"auto_next_move", "false", "Auto advance after correct guess"},
      {"hide_move_numbers", "false", "Hide move numbers after correct guess"},
      {"hint_board1_enabled", "true", "Enable hint on Board 1 (diagram)"},
      {"hint_board1_size", "5", "Hint size for Board 1 (0-12)"},
      {"hint_board2_enabled", "true", "Enable hint on Board 2 (replay)"},
      {"hint_board2_size", "5", "Hint size for Board 2 (0-12)"},
      {"hint_board2_after", "2", "Show Board 2 hint after N attempts (0=before first)"},
      {"game_mode", "full_study",
       "Game mode: full_study, guess_next_move, sequential_memorization"},
      {"play_as_color", "both", "Play as color for Guess Next Move: black, white, both"},
      {"sequential_chunk_size", "10",
       "Number of moves per chunk in Sequential Memorization (5-30)"},
      {"guess_initial_hint_size", "5",
       "Initial hint region size for Guess Next Move (0-10, 0=disabled)"},
      {"guess_hint_reduce_per_attempt", "1",
       "Reduce hint size by N after each wrong attempt (0-5)"},
      {"guess_auto_place_after", "3",
       "Auto-place correct move after N attempts (0=disabled, 1-10)"},
      {"sr_games_per_session", "5", "Spaced Repetition: games per session (M in M×N scheme)"},
      {"sr_repetitions_per_game", "5", "Spaced Repetition: repetitions per game (N in M×N scheme)"},
  };
  return settings;
}

// The caller's timeout applies just to preparing the schema; later work runs with
// GamesDatabase::kBusyTimeoutMs. If create_schema throws, the object is never built, so there is
// no timeout to put back.
StudyDatabase::StudyDatabase(std::optional<std::filesystem::path> path, const Clock& clock,
                             int busy_timeout_ms)
    : games_(std::move(path), clock), clock_(clock) {
  games_.set_busy_timeout(busy_timeout_ms);
  create_schema();
  if (busy_timeout_ms != GamesDatabase::kBusyTimeoutMs) {
    games_.set_busy_timeout(GamesDatabase::kBusyTimeoutMs);
  }
}

// Tells whether create_schema has nothing left to do. It only reads, so opening a database that is
// already prepared needs no write lock.
bool StudyDatabase::schema_complete() {
  auto& db = connection();
  std::size_t objects = 0;
  {
    SQLite::Statement query(
        db,
        "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('Study_Sessions', 'Guess_Attempts', "
        "'Study_Settings', 'Study_Schedule', 'SR_Sessions', 'SR_Slot_Progress', "
        "'idx_study_sessions_game', 'idx_guess_attempts_session', 'idx_schedule_date')");
    if (query.executeStep()) objects = static_cast<std::size_t>(query.getColumn(0).getInt64());
  }
  // This return also guards the query below: preparing it would throw if Study_Settings did not
  // exist yet.
  if (objects != std::size(kSchema)) return false;
  std::size_t present = 0;
  SQLite::Statement query(db, "SELECT 1 FROM Study_Settings WHERE Key = ?");
  for (const auto& setting : default_settings()) {
    query.bind(1, setting.key);
    if (query.executeStep()) ++present;
    // A statement that has been stepped must be reset before it accepts a new binding.
    query.reset();
  }
  return present == default_settings().size();
}

// Adds whatever is absent in one transaction. If a statement throws before the commit, the
// transaction's destructor rolls back, so tables and defaults appear together or not at all.
// Another connection may do the same work between the check and the lock; IF NOT EXISTS and INSERT
// OR IGNORE then leave its tables and rows alone, changed settings included.
void StudyDatabase::create_schema() {
  if (schema_complete()) return;
  auto& db = connection();
  // The write lock first: a transaction that read before writing could not wait for another
  // writer (SQLite refuses the upgrade at once), so the busy timeout would not apply.
  std::optional<SQLite::Transaction> transaction;
  try {
    transaction.emplace(db, SQLite::TransactionBehavior::IMMEDIATE);
  } catch (const SQLite::Exception& e) {
    // The low byte is the primary result code: the extended code SQLITE_BUSY_SNAPSHOT is 517, and
    // 517 & 0xff = 5, which is SQLITE_BUSY. Errors other than busy and locked pass through
    // unchanged.
    const int code = e.getErrorCode() & 0xff;
    if (code != SQLITE_BUSY && code != SQLITE_LOCKED) throw;
    throw StudyDatabaseBusyError(fmt::format(
        "The study database '{}' is locked by another program, which kept it busy for too long; "
        "the study settings and records could not be prepared",
        path().string()));
  }
  for (const char* sql : kSchema) {
    db.exec(sql);
  }
  SQLite::Statement insert(
      db, "INSERT OR IGNORE INTO Study_Settings (Key, Value, Description) VALUES (?, ?, ?)");
  for (const auto& setting : default_settings()) {
    insert.bind(1, setting.key);
    insert.bind(2, setting.value);
    insert.bind(3, setting.description);
    insert.exec();
    insert.reset();
  }
  transaction->commit();
}

void StudyDatabase::connect() { games_.connect(); }

void StudyDatabase::close() { games_.close(); }

SQLite::Database& StudyDatabase::connection() { return games_.connection(); }

std::string StudyDatabase::now_text() const { return iso_local(clock_.now()); }

// Adds an open session: Completed_At stays NULL until complete_session fills it. The session
// number is stored as given, with no comparison against earlier sessions of the game. The returned
// id is what the guess and completion calls take.
std::int64_t StudyDatabase::start_session(std::int64_t game_id, int session_number,
                                          int diagram_step, int hint_size, int max_attempts) {
  auto& db = connection();
  SQLite::Statement insert(db,
                           "INSERT INTO Study_Sessions (Game_ID, Session_Number, Started_At, "
                           "Diagram_Step, Hint_Size, Max_Attempts) VALUES (?, ?, ?, ?, ?, ?)");
  insert.bind(1, game_id);
  insert.bind(2, session_number);
  insert.bind(3, now_text());
  insert.bind(4, diagram_step);
  insert.bind(5, hint_size);
  insert.bind(6, max_attempts);
  insert.exec();
  // SQLite keeps the last row id per connection, so it has to be read before another insert runs
  // on this one.
  return db.getLastInsertRowid();
}

// Closes a session from the caller's counts and its stored guesses, so the guesses must be
// recorded first or the average misses them. An unknown id returns without a change, and an
// unreadable start time throws before anything is written. A second call overwrites the first
// result with a new end time.
void StudyDatabase::complete_session(std::int64_t session_id, int total_moves, int moves_attempted,
                                     int moves_guessed, int first_try_success) {
  auto& db = connection();
  std::string started_text;
  {
    SQLite::Statement query(db, "SELECT Started_At FROM Study_Sessions WHERE Session_ID = ?");
    query.bind(1, session_id);
    if (!query.executeStep()) {
      return;
    }
    started_text = query.getColumn(0).getString();
  }
  const auto started = parse_iso_local(started_text);
  if (!started) {
    throw std::runtime_error(
        fmt::format("Session {} has an unreadable start time '{}'", session_id, started_text));
  }
  // One reading of the clock serves both the duration and Completed_At, so the two agree.
  const auto now = clock_.now();
  const double duration = std::chrono::duration<double>(now - *started).count();
  // The cast avoids integer division: 150 guessed of 200 moves gives 75.0, where whole numbers
  // would give 0. A total of zero gives 0.0 instead of a division by zero.
  const double completion =
      total_moves > 0 ? static_cast<double>(moves_guessed) / total_moves * 100.0 : 0.0;
  // The query averages the attempt number at which guesses were correct: moves solved on tries 1,
  // 3 and 2 give 2.0. With no correct guess AVG is NULL, and this 1.0 stays.
  double average_attempts = 1.0;
  {
    SQLite::Statement query(db,
                            "SELECT AVG(Attempt_Number) FROM Guess_Attempts "
                            "WHERE Session_ID = ? AND Is_Correct = 1");
    query.bind(1, session_id);
    if (query.executeStep() && !query.getColumn(0).isNull()) {
      average_attempts = query.getColumn(0).getDouble();
    }
  }
  SQLite::Statement update(
      db,
      "UPDATE Study_Sessions SET Completed_At = ?, Duration_Seconds = ?, Total_Moves = ?, "
      "Moves_Attempted = ?, Moves_Guessed = ?, Completion_Percent = ?, First_Try_Success = ?, "
      "Avg_Attempts_Per_Move = ? WHERE Session_ID = ?");
  update.bind(1, iso_local(now));
  update.bind(2, duration);
  update.bind(3, total_moves);
  update.bind(4, moves_attempted);
  update.bind(5, moves_guessed);
  update.bind(6, completion);
  update.bind(7, first_try_success);
  update.bind(8, average_attempts);
  update.bind(9, session_id);
  update.exec();
}

// Stores one guess and leaves the session row alone; its totals are written by complete_session.
// Nothing rejects a repeated move and attempt number, so calling twice adds two rows. Timestamp is
// not named in the INSERT, so SQLite fills it from CURRENT_TIMESTAMP, which is in UTC.
std::int64_t StudyDatabase::record_guess_attempt(std::int64_t session_id, int move_number,
                                                 int attempt_number, bool is_correct,
                                                 bool hint_used, int hint_size, double time_spent) {
  auto& db = connection();
  SQLite::Statement insert(db,
                           "INSERT INTO Guess_Attempts (Session_ID, Move_Number, Attempt_Number, "
                           "Is_Correct, Hint_Used, Hint_Size, Time_Spent_Seconds) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?)");
  insert.bind(1, session_id);
  insert.bind(2, move_number);
  insert.bind(3, attempt_number);
  // Kept as 1 or 0, because complete_session selects the correct guesses with Is_Correct = 1.
  insert.bind(4, is_correct ? 1 : 0);
  insert.bind(5, hint_used ? 1 : 0);
  insert.bind(6, hint_size);
  insert.bind(7, time_spent);
  insert.exec();
  return db.getLastInsertRowid();
}

// Finds open sessions as well as completed ones; nullopt means that no session has this id.
std::optional<Row> StudyDatabase::get_session_stats(std::int64_t session_id) {
  SQLite::Statement query(connection(), "SELECT * FROM Study_Sessions WHERE Session_ID = ?");
  query.bind(1, session_id);
  if (!query.executeStep()) {
    return std::nullopt;
  }
  return read_row(query);
}

// Open sessions are included, unlike in get_finished_sessions. Started_At is stored as text, so
// newest first depends on that text sorting in time order.
std::vector<Row> StudyDatabase::get_game_sessions(std::int64_t game_id) {
  SQLite::Statement query(
      connection(), "SELECT * FROM Study_Sessions WHERE Game_ID = ? ORDER BY Started_At DESC");
  query.bind(1, game_id);
  return read_rows(query);
}

std::vector<Row> StudyDatabase::get_finished_sessions(int limit) {
  SQLite::Statement query(connection(),
                          "SELECT * FROM Study_Sessions WHERE Completed_At IS NOT NULL "
                          "ORDER BY Started_At DESC LIMIT ?");
  // SQLite takes a negative limit as no limit, and 0 gives no rows.
  query.bind(1, limit);
  return read_rows(query);
}

// A session belongs to the day it started: one begun at 23:50 and completed at 00:20 counts for
// the first day. The date is compared as text with the result of DATE(), so it must be written as
// YYYY-MM-DD; another form matches nothing and gives zeros.
DailyStudyStats StudyDatabase::get_daily_stats(const std::optional<std::string>& date) {
  DailyStudyStats stats;
  stats.date = date ? *date : clock_.today();
  SQLite::Statement query(connection(),
                          "SELECT COUNT(*), COALESCE(SUM(Duration_Seconds), 0), "
                          "COALESCE(AVG(Completion_Percent), 0), "
                          "COALESCE(SUM(First_Try_Success), 0) FROM Study_Sessions "
                          "WHERE DATE(Started_At) = ? AND Completed_At IS NOT NULL");
  query.bind(1, stats.date);
  // An aggregate query without GROUP BY yields one row even when no session matches, so the step's
  // result is not tested. COALESCE turns the NULL that SUM and AVG give in that case into 0.
  query.executeStep();
  stats.sessions_completed = query.getColumn(0).getInt64();
  stats.total_time_seconds = query.getColumn(1).getDouble();
  stats.avg_completion = query.getColumn(2).getDouble();
  stats.first_try_total = query.getColumn(3).getInt64();
  return stats;
}

// Averages are taken per session, not per move: one session at 100 percent and one at 50 give 75
// whatever their lengths. The first-try figure is a mean here, while get_daily_stats returns a
// sum. A game studied several times counts once in unique_games.
OverallStudyStats StudyDatabase::get_overall_stats() {
  OverallStudyStats stats;
  SQLite::Statement query(connection(),
                          "SELECT COUNT(*), COALESCE(SUM(Duration_Seconds), 0), "
                          "COALESCE(AVG(Completion_Percent), 0), "
                          "COALESCE(AVG(First_Try_Success), 0), COUNT(DISTINCT Game_ID) "
                          "FROM Study_Sessions WHERE Completed_At IS NOT NULL");
  query.executeStep();
  stats.total_sessions = query.getColumn(0).getInt64();
  stats.total_time_seconds = query.getColumn(1).getDouble();
  stats.avg_completion = query.getColumn(2).getDouble();
  stats.avg_first_try = query.getColumn(3).getDouble();
  stats.unique_games = query.getColumn(4).getInt64();
  return stats;
}

// An absent key and a row whose Value is NULL both give the fallback, and the caller cannot tell
// them apart. An empty text is a value and is returned as such.
std::optional<std::string> StudyDatabase::get_setting(const std::string& key,
                                                      std::optional<std::string> fallback) {
  SQLite::Statement query(connection(), "SELECT Value FROM Study_Settings WHERE Key = ?");
  query.bind(1, key);
  if (query.executeStep()) {
    if (query.getColumn(0).isNull()) {
      return fallback;
    }
    return query.getColumn(0).getString();
  }
  return fallback;
}

// The fallback goes in as a filled optional, so the result holds a value in both cases and
// value_or just unwraps it.
std::string StudyDatabase::get_setting_or(const std::string& key, const std::string& fallback) {
  return get_setting(key, fallback).value_or(fallback);
}

// Key is the primary key, so OR REPLACE keeps one row per key. Neither the key nor the value is
// checked against default_settings, so a new key is simply added. Modified_At is given explicitly,
// which makes it follow clock_ instead of the column's default.
void StudyDatabase::set_setting(const std::string& key, const std::string& value) {
  SQLite::Statement replace(
      connection(),
      "INSERT OR REPLACE INTO Study_Settings (Key, Value, Modified_At) VALUES (?, ?, ?)");
  replace.bind(1, key);
  replace.bind(2, value);
  replace.bind(3, now_text());
  replace.exec();
}

// Returns what is stored, ordered by key, including keys outside default_settings. No defaults are
// merged in, so a key deleted since the database was opened is absent from the map.
std::map<std::string, std::string> StudyDatabase::get_all_settings() {
  SQLite::Statement query(connection(), "SELECT Key, Value FROM Study_Settings");
  std::map<std::string, std::string> settings;
  while (query.executeStep()) {
    settings[query.getColumn(0).getString()] = query.getColumn(1).getString();
  }
  return settings;
}

}  // namespace vemu

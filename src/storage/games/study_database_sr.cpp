// Spaced-repetition progress of the study database.

#include <SQLiteCpp/SQLiteCpp.h>

#include <set>

#include "core/util/logging.h"
#include "storage/games/study_database.h"

namespace vemu {
namespace {

// Steps an already bound statement to its end and keeps the rows in the order SQLite returns them,
// so any sorting has to be in the SQL. No match gives an empty vector.
std::vector<Row> read_rows(SQLite::Statement& query) {
  std::vector<Row> rows;
  while (query.executeStep()) {
    rows.push_back(read_row(query));
  }
  return rows;
}

// Meant for SQL that yields a row even on an empty table, such as an aggregate without GROUP BY:
// the result of executeStep is not checked, and getColumn throws SQLite::Exception when there is
// no row.
std::int64_t single_integer(SQLite::Database& db, const char* sql) {
  SQLite::Statement query(db, sql);
  query.executeStep();
  return query.getColumn(0).getInt64();
}

}  // namespace

// COALESCE counts a NULL Is_Completed as not completed; sr_create_session does not set that
// column, so a new session is found here whether it holds NULL or 0. If sessions 3 and 5 are both
// open, 5 is returned.
std::optional<Row> StudyDatabase::sr_get_active_session() {
  SQLite::Statement query(connection(),
                          "SELECT * FROM SR_Sessions WHERE COALESCE(Is_Completed, 0) = 0 "
                          "ORDER BY Session_Number DESC LIMIT 1");
  if (!query.executeStep()) {
    return std::nullopt;
  }
  return read_row(query);
}

std::int64_t StudyDatabase::sr_create_session(int session_number, int games_per_session,
                                              int repetitions_per_game,
                                              const std::string& game_selection_mode,
                                              const std::optional<std::string>& hint_config_json) {
  auto& db = connection();
  SQLite::Statement insert(
      db,
      "INSERT INTO SR_Sessions (Session_Number, Games_Per_Session, Repetitions_Per_Game, "
      "Game_Selection_Mode, Hint_Config_JSON, Started_At, Current_Slot_Index, "
      "Current_Move_Index) VALUES (?, ?, ?, ?, ?, ?, 0, 0)");
  insert.bind(1, session_number);
  insert.bind(2, games_per_session);
  insert.bind(3, repetitions_per_game);
  insert.bind(4, game_selection_mode);
  if (hint_config_json) {
    insert.bind(5, *hint_config_json);
  } else {
    insert.bind(5);
  }
  insert.bind(6, now_text());
  insert.exec();
  // SQLite keeps this id per connection, so it has to be read before anything else inserts through
  // the shared connection.
  return db.getLastInsertRowid();
}

std::int64_t StudyDatabase::sr_create_slot(std::int64_t sr_session_id, int slot_index,
                                           std::int64_t game_id, int repetition_number) {
  auto& db = connection();
  SQLite::Statement insert(db,
                           "INSERT INTO SR_Slot_Progress (SR_Session_ID, Slot_Index, Game_ID, "
                           "Repetition_Number, Started_At) VALUES (?, ?, ?, ?, ?)");
  insert.bind(1, sr_session_id);
  insert.bind(2, slot_index);
  insert.bind(3, game_id);
  insert.bind(4, repetition_number);
  insert.bind(5, now_text());
  insert.exec();
  return db.getLastInsertRowid();
}

// Slot, game and move change in one UPDATE, so a reader never sees the new slot with the old move
// index. An id that matches no session changes nothing and raises no error.
void StudyDatabase::sr_update_session_progress(std::int64_t sr_session_id, int slot_index,
                                               std::optional<std::int64_t> game_id,
                                               int move_index) {
  SQLite::Statement update(connection(),
                           "UPDATE SR_Sessions SET Current_Slot_Index = ?, Current_Game_ID = ?, "
                           "Current_Move_Index = ? WHERE SR_Session_ID = ?");
  update.bind(1, slot_index);
  if (game_id) {
    update.bind(2, *game_id);
  } else {
    // Binding an index without a value stores NULL, which also clears the game left by an earlier
    // call.
    update.bind(2);
  }
  update.bind(3, move_index);
  update.bind(4, sr_session_id);
  update.exec();
}

void StudyDatabase::sr_update_hint_config(std::int64_t sr_session_id,
                                          const std::string& hint_config_json) {
  SQLite::Statement update(connection(),
                           "UPDATE SR_Sessions SET Hint_Config_JSON = ? WHERE SR_Session_ID = ?");
  update.bind(1, hint_config_json);
  update.bind(2, sr_session_id);
  update.exec();
}

// Rows are found by session and slot index, not by the Progress_ID that sr_create_slot returned.
// The counts replace the stored ones rather than adding to them, so a second call overwrites both
// the counts and the completion time.
void StudyDatabase::sr_complete_slot(std::int64_t sr_session_id, int slot_index,
                                     int moves_attempted, int moves_correct, int total_attempts) {
  SQLite::Statement update(connection(),
                           "UPDATE SR_Slot_Progress SET Completed_At = ?, Is_Completed = 1, "
                           "Moves_Attempted = ?, Moves_Correct = ?, Total_Attempts = ? "
                           "WHERE SR_Session_ID = ? AND Slot_Index = ?");
  update.bind(1, now_text());
  update.bind(2, moves_attempted);
  update.bind(3, moves_correct);
  update.bind(4, total_attempts);
  update.bind(5, sr_session_id);
  update.bind(6, slot_index);
  update.exec();
}

// Touches only the session row: slots still open stay uncompleted. From then on
// sr_get_active_session passes over this session and sr_get_overall_stats counts it.
void StudyDatabase::sr_complete_session(std::int64_t sr_session_id) {
  SQLite::Statement update(connection(),
                           "UPDATE SR_Sessions SET Completed_At = ?, Is_Completed = 1 "
                           "WHERE SR_Session_ID = ?");
  update.bind(1, now_text());
  update.bind(2, sr_session_id);
  update.exec();
}

std::vector<Row> StudyDatabase::sr_get_session_slots(std::int64_t sr_session_id) {
  SQLite::Statement query(connection(),
                          "SELECT * FROM SR_Slot_Progress WHERE SR_Session_ID = ? "
                          "ORDER BY Slot_Index");
  query.bind(1, sr_session_id);
  return read_rows(query);
}

// MAX over an empty table gives one row holding NULL, which COALESCE turns into 0.
int StudyDatabase::sr_get_last_session_number() {
  return static_cast<int>(
      single_integer(connection(), "SELECT COALESCE(MAX(Session_Number), 0) FROM SR_Sessions"));
}

SrOverallStats StudyDatabase::sr_get_overall_stats(
    const std::vector<std::int64_t>& available_game_ids) {
  auto& db = connection();
  SrOverallStats stats;
  stats.total_sessions =
      single_integer(db, "SELECT COUNT(*) FROM SR_Sessions WHERE Is_Completed = 1");
  stats.total_slots_completed =
      single_integer(db, "SELECT COUNT(*) FROM SR_Slot_Progress WHERE Is_Completed = 1");
  std::set<std::int64_t> studied;
  {
    SQLite::Statement query(db,
                            "SELECT DISTINCT Game_ID FROM SR_Slot_Progress WHERE Is_Completed = 1");
    while (query.executeStep()) {
      studied.insert(query.getColumn(0).getInt64());
    }
  }
  stats.total_games_studied = static_cast<std::int64_t>(studied.size());
  std::set<std::int64_t> remaining;
  // The set counts a repeated id once. With games 1 and 2 studied and 2, 3, 3 available, only 3
  // remains: games_remaining is 1, while total_games_studied is 2 because game 1 counts although
  // it is not available. An empty list leaves nothing remaining and so reports all games
  // completed.
  for (const std::int64_t id : available_game_ids) {
    if (studied.count(id) == 0) {
      remaining.insert(id);
    }
  }
  stats.games_remaining = static_cast<std::int64_t>(remaining.size());
  stats.all_games_completed = stats.games_remaining == 0;
  return stats;
}

void StudyDatabase::sr_reset_all_progress() {
  auto& db = connection();
  // Both deletes take effect together: if one throws, the transaction's destructor rolls back.
  // Slots go first because their rows refer to sessions by SR_Session_ID.
  SQLite::Transaction transaction(db);
  db.exec("DELETE FROM SR_Slot_Progress");
  db.exec("DELETE FROM SR_Sessions");
  transaction.commit();
  log("study_db").info("All SR progress reset");
}

std::vector<Row> StudyDatabase::sr_get_session_history() {
  SQLite::Statement query(connection(),
                          "SELECT SR_Session_ID, Session_Number, Started_At, Completed_At, "
                          "Is_Completed FROM SR_Sessions ORDER BY Session_Number DESC");
  return read_rows(query);
}

// Repetition_Number is computed from the position, slot 0 giving 1; the value sr_create_slot
// stored under that name is not read.
std::vector<Row> StudyDatabase::sr_get_session_games(std::int64_t sr_session_id) {
  SQLite::Statement query(connection(),
                          "SELECT Game_ID, Slot_Index + 1 AS Repetition_Number, Started_At, "
                          "Completed_At, Is_Completed, Moves_Attempted, Moves_Correct, "
                          "Total_Attempts FROM SR_Slot_Progress WHERE SR_Session_ID = ? "
                          "ORDER BY Slot_Index");
  query.bind(1, sr_session_id);
  return read_rows(query);
}

// Does not look at Is_Completed, so a game counts as soon as its slot is created; the studied set
// in sr_get_overall_stats takes completed slots only.
std::vector<std::int64_t> StudyDatabase::sr_get_studied_game_ids() {
  SQLite::Statement query(connection(),
                          "SELECT DISTINCT Game_ID FROM SR_Slot_Progress ORDER BY Game_ID");
  std::vector<std::int64_t> ids;
  while (query.executeStep()) {
    ids.push_back(query.getColumn(0).getInt64());
  }
  return ids;
}

}  // namespace vemu

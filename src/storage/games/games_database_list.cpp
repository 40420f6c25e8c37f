// The game list's read of the collection: list columns only, newest first.

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/util/logging.h"
#include "storage/games/games_database.h"

namespace vemu {
namespace {

std::optional<std::string> optional_text(const SQLite::Column& column) {
  if (column.isNull()) {
    return std::nullopt;
  }
  return column.getString();
}

// The list columns live after the SGF text in each row, so reading them from the table walks
// every text's overflow pages: the whole file. This index covers the list read in its order, so
// the list of a 100,000-game collection reads a few megabytes instead of hundreds.
constexpr const char* kListIndex = "idx_game_list";
constexpr const char* kCreateListIndex =
    "CREATE INDEX IF NOT EXISTS idx_game_list ON Games(Date_Added, Game_ID, Black_Player, "
    "White_Player, Result, Game_Date, Event, Num_plays)";

// Creates the list index once per collection. A collection that cannot be written now (read-only,
// or another connection importing) is listed without it.
void ensure_list_index(SQLite::Database& db) {
  SQLite::Statement exists(db, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?");
  exists.bind(1, kListIndex);
  if (exists.executeStep()) {
    return;
  }
  try {
    db.exec(kCreateListIndex);
  } catch (const SQLite::Exception& e) {
    log("games_db").warn("Listing games without the list index: {}", e.what());
  }
}

}  // namespace

std::vector<GameListRow> GamesDatabase::get_game_list(std::optional<int> limit) {
  ensure_list_index(connection());
  // The list index holds (Date_Added, Game_ID, ...), so walking it backwards gives this order
  // without sorting and without reading the table.
  SQLite::Statement query(connection(),
                          "SELECT Game_ID, Black_Player, White_Player, Result, Game_Date, Event, "
                          "Num_plays FROM Games ORDER BY Date_Added DESC, Game_ID DESC LIMIT ?");
  query.bind(1, limit ? static_cast<std::int64_t>(*limit) : std::int64_t{-1});
  std::vector<GameListRow> rows;
  if (limit && *limit > 0) {
    rows.reserve(static_cast<std::size_t>(*limit));
  }
  while (query.executeStep()) {
    GameListRow row;
    row.game_id = query.getColumn(0).getInt64();
    row.black_player = optional_text(query.getColumn(1));
    row.white_player = optional_text(query.getColumn(2));
    row.result = optional_text(query.getColumn(3));
    row.game_date = optional_text(query.getColumn(4));
    row.event = optional_text(query.getColumn(5));
    row.num_plays = optional_text(query.getColumn(6));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace vemu

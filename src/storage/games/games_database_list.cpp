// The game list's read of the collection: list columns only, newest first.

#include <SQLiteCpp/SQLiteCpp.h>

#include "storage/games/games_database.h"

namespace vemu {
namespace {

std::optional<std::string> optional_text(const SQLite::Column& column) {
  if (column.isNull()) {
    return std::nullopt;
  }
  return column.getString();
}

}  // namespace

std::vector<GameListRow> GamesDatabase::get_game_list(std::optional<int> limit) {
  // The Date_Added index holds (Date_Added, rowid), so walking it backwards gives this order
  // without sorting the collection.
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

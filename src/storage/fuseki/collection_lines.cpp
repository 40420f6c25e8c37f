/*
 * Loads game openings from a collection in one pass over Games, turning each row into a MemoryGame
 * with parse_main_line for the moves and the opening store's winner_of for the winner.
 */
#include "storage/fuseki/collection_lines.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include "storage/fuseki/fuseki_opening_store.h"

namespace vemu {

std::vector<fuseki::MemoryGame> read_opening_lines(SQLite::Database& collection,
                                                   std::size_t moves) {
  std::vector<fuseki::MemoryGame> games;
  // A null Board_Size counts as 19 and a null Handicap as 0, so games lacking these fields are
  // included.
  SQLite::Statement query(collection,
                          "SELECT Game_ID, Game_Record, Result FROM Games WHERE "
                          "coalesce(Board_Size, 19) = 19 AND coalesce(Handicap, 0) = 0 "
                          "ORDER BY Game_ID");
  while (query.executeStep()) {
    fuseki::MemoryGame game;
    game.game_id = query.getColumn(0).getInt64();
    game.moves = fuseki::parse_main_line(
        query.getColumn(1).isNull() ? std::string() : query.getColumn(1).getString(), moves);
    game.winner = FusekiOpeningStore::winner_of(
        query.getColumn(2).isNull() ? std::string() : query.getColumn(2).getString());
    games.push_back(std::move(game));
  }
  return games;
}

}  // namespace vemu

#pragma once

// Internal to the games store: prepared statements reused across the many inserts of an import,
// and the column whitelist. Not part of the public interface.

#include <SQLiteCpp/SQLiteCpp.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "storage/games/games_database.h"
#include "storage/sqlite_row.h"

namespace vemu {

namespace games_detail {

// Binds a null, integer, real or text value to parameter `index` (1-based).
void bind_value(SQLite::Statement& statement, int index, const Value& value);

// Throws std::invalid_argument unless `name` is a Games column other than Game_ID. Column names
// are spliced into SQL, so only names from this fixed list are ever accepted.
void check_writable_column(std::string_view name);

}  // namespace games_detail

// Statements prepared on one connection; destroyed before that connection closes.
class GamesDatabase::StatementCache {
 public:
  explicit StatementCache(SQLite::Database& db);

  // The INSERT naming exactly the columns of `row`, in the row's order (prepared once per
  // distinct column list). Throws std::invalid_argument for a column outside the whitelist.
  SQLite::Statement& insert_for(const Row& row);

  SQLite::Statement find_hash;

 private:
  SQLite::Database& db_;
  std::map<std::string, std::unique_ptr<SQLite::Statement>, std::less<>> inserts_;
};

}  // namespace vemu

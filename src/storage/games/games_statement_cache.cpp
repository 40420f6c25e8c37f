/*
 * Prepares and keeps the INSERT statements for the Games table, and binds single values to
 * statement parameters. A row's column names form a lookup key: the first row with a given list
 * has its names checked and its statement prepared, and later rows reuse it. The caller binds the
 * values and must reset the statement between uses.
 */
#include "storage/games/games_statement_cache.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <variant>

namespace vemu {
namespace games_detail {

void bind_value(SQLite::Statement& statement, int index, const Value& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) {
    statement.bind(index, static_cast<std::int64_t>(*i));
  } else if (const auto* d = std::get_if<double>(&value)) {
    statement.bind(index, *d);
  } else if (const auto* s = std::get_if<std::string>(&value)) {
    // The binding takes a 32-bit length; a longer text would be stored cut short.
    if (s->size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
      throw std::length_error(
          fmt::format("A text of {} bytes is too long to store in the games database", s->size()));
    }
    statement.bind(index, *s);
  } else {
    statement.bind(index);
  }
}

void check_writable_column(std::string_view name) {
  const auto& names = GamesDatabase::column_names();
  if (name == "Game_ID" || std::find(names.begin(), names.end(), name) == names.end()) {
    throw std::invalid_argument(fmt::format("Not a writable column of Games: '{}'", name));
  }
}

}  // namespace games_detail

// find_hash is declared ahead of db_, and members are initialised in that order, so it has to use
// the parameter db.
GamesDatabase::StatementCache::StatementCache(SQLite::Database& db)
    : find_hash(db, "SELECT Game_ID FROM Games WHERE Hash = ? ORDER BY Game_ID LIMIT 1"),
      db_(db) {}

SQLite::Statement& GamesDatabase::StatementCache::insert_for(const Row& row) {
  std::string key;
  for (const auto& [name, value] : row) {
    key += name;
    key += ',';
  }
  // Order counts: "Hash,Source," and "Source,Hash," are two entries. A key is stored only after
  // its names passed the check, so a hit needs no second check.
  if (const auto found = inserts_.find(key); found != inserts_.end()) {
    return *found->second;
  }
  std::string columns;
  std::string placeholders;
  for (const auto& [name, value] : row) {
    games_detail::check_writable_column(name);
    columns += (columns.empty() ? "" : ", ") + name;
    placeholders += placeholders.empty() ? "?" : ", ?";
  }
  auto statement = std::make_unique<SQLite::Statement>(
      db_, fmt::format("INSERT INTO Games ({}) VALUES ({})", columns, placeholders));
  return *inserts_.emplace(std::move(key), std::move(statement)).first->second;
}

}  // namespace vemu

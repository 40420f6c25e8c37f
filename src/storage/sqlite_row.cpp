/*
 * Copies the current row of a SQLite statement into name and value pairs, and reads them back by
 * column name. read_row() builds the pairs in query order; lookups and typed reads go through
 * find(), so where two columns share a name the first one answers. The typed reads convert between
 * integer, real and text, and return nothing when the value does not fit.
 */
#include "storage/sqlite_row.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <fmt/format.h>

#include <stdexcept>

namespace vemu {

// Names are compared exactly, case included. The pointer leads into columns_, so appending a
// column with set() can invalidate it.
const Value* Row::find(std::string_view name) const {
  for (const auto& [column, value] : columns_) {
    if (column == name) {
      return &value;
    }
  }
  return nullptr;
}

const Value& Row::at(std::string_view name) const {
  if (const Value* value = find(name)) {
    return *value;
  }
  throw std::out_of_range(fmt::format("row has no column '{}'", name));
}

bool Row::is_null(std::string_view name) const {
  const Value* value = find(name);
  return value == nullptr || std::holds_alternative<std::monostate>(*value);
}

std::optional<std::int64_t> Row::get_int(std::string_view name) const {
  const Value* value = find(name);
  if (value == nullptr) return std::nullopt;
  if (const auto* i = std::get_if<std::int64_t>(value)) return *i;
  // The fraction is cut off toward zero: 2.9 gives 2 and -2.9 gives -2.
  if (const auto* d = std::get_if<double>(value)) return static_cast<std::int64_t>(*d);
  if (const auto* s = std::get_if<std::string>(value)) {
    try {
      std::size_t used = 0;
      const long long parsed = std::stoll(*s, &used);
      // The whole text must be a number: "12" is read as 12, but "12a" stops after two of three
      // characters and gives nothing. Empty or out-of-range text makes stoll throw, which ends the
      // same way.
      if (used == s->size()) return parsed;
    } catch (const std::exception&) {
    }
  }
  return std::nullopt;
}

std::optional<double> Row::get_double(std::string_view name) const {
  const Value* value = find(name);
  if (value == nullptr) return std::nullopt;
  if (const auto* d = std::get_if<double>(value)) return *d;
  if (const auto* i = std::get_if<std::int64_t>(value)) return static_cast<double>(*i);
  if (const auto* s = std::get_if<std::string>(value)) {
    try {
      std::size_t used = 0;
      const double parsed = std::stod(*s, &used);
      if (used == s->size()) return parsed;
    } catch (const std::exception&) {
    }
  }
  return std::nullopt;
}

std::optional<std::string> Row::get_text(std::string_view name) const {
  const Value* value = find(name);
  if (value == nullptr) return std::nullopt;
  if (const auto* s = std::get_if<std::string>(value)) return *s;
  if (const auto* i = std::get_if<std::int64_t>(value)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(value)) return fmt::format("{}", *d);
  return std::nullopt;
}

void Row::set(std::string_view name, Value value) {
  for (auto& [column, existing] : columns_) {
    if (column == name) {
      existing = std::move(value);
      return;
    }
  }
  columns_.emplace_back(std::string(name), std::move(value));
}

Row read_row(SQLite::Statement& statement) {
  std::vector<Row::Column> columns;
  const int count = statement.getColumnCount();
  columns.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const SQLite::Column column = statement.getColumn(i);
    // Stays std::monostate for a NULL column, which matches none of the branches below.
    Value value;
    if (column.isInteger()) {
      value = static_cast<std::int64_t>(column.getInt64());
    } else if (column.isFloat()) {
      value = column.getDouble();
    } else if (column.isText() || column.isBlob()) {
      value = column.getString();
    }
    columns.emplace_back(statement.getColumnName(i), std::move(value));
  }
  return Row(std::move(columns));
}

}  // namespace vemu

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace SQLite {
class Statement;
}

namespace vemu {

// One column value as SQLite holds it: null, integer, real or text (blobs are read as text).
using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

// A row read from a database: the columns in the order of the query, by name. Stores that
// promise "all columns by name" return a Row, so no column is silently dropped.
class Row {
 public:
  using Column = std::pair<std::string, Value>;

  Row() = default;
  explicit Row(std::vector<Column> columns) : columns_(std::move(columns)) {}

  bool contains(std::string_view name) const { return find(name) != nullptr; }
  // Throws std::out_of_range when the row has no such column.
  const Value& at(std::string_view name) const;
  // True when the column is missing or null.
  bool is_null(std::string_view name) const;

  // Typed reads: absent when the column is missing or null. get_int and get_double convert
  // between integer and real; get_text renders numbers as decimal text.
  std::optional<std::int64_t> get_int(std::string_view name) const;
  std::optional<double> get_double(std::string_view name) const;
  std::optional<std::string> get_text(std::string_view name) const;

  std::int64_t int_or(std::string_view name, std::int64_t fallback) const {
    return get_int(name).value_or(fallback);
  }
  double double_or(std::string_view name, double fallback) const {
    return get_double(name).value_or(fallback);
  }
  std::string text_or(std::string_view name, std::string fallback) const {
    return get_text(name).value_or(std::move(fallback));
  }
  // The column's text without a copy; empty when the column is missing or holds no text.
  std::string_view text_view(std::string_view name) const {
    const Value* value = find(name);
    const auto* text = value != nullptr ? std::get_if<std::string>(value) : nullptr;
    return text != nullptr ? std::string_view(*text) : std::string_view();
  }

  // Replaces the column's value, or appends the column.
  void set(std::string_view name, Value value);
  // Room for that many columns, so that appending them moves none.
  void reserve(std::size_t columns) { columns_.reserve(columns); }

  const std::vector<Column>& columns() const { return columns_; }
  std::size_t size() const { return columns_.size(); }
  auto begin() const { return columns_.begin(); }
  auto end() const { return columns_.end(); }

  friend bool operator==(const Row&, const Row&) = default;

 private:
  const Value* find(std::string_view name) const;

  std::vector<Column> columns_;
};

// Reads the current row of an executed statement (after executeStep() returned true).
Row read_row(SQLite::Statement& statement);

}  // namespace vemu

/*
 * Reads a SQLite result row into a Row and checks typed access by column name, including
 * conversions, NULL and absent columns. A Row can also be filled by hand with set().
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "storage/sqlite_row.h"

namespace vemu {
namespace {

TEST(SqliteRow, ReadsEveryColumnInOrderWithItsType) {
  SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  SQLite::Statement query(db, "SELECT 7 AS n, 2.5 AS r, 'text' AS t, NULL AS z, '12' AS digits");
  ASSERT_TRUE(query.executeStep());
  const Row row = read_row(query);

  ASSERT_EQ(row.size(), 5U);
  EXPECT_EQ(row.columns()[0].first, "n");
  EXPECT_EQ(row.columns()[4].first, "digits");
  EXPECT_EQ(row.get_int("n"), 7);
  EXPECT_EQ(row.get_double("r"), 2.5);
  EXPECT_EQ(row.get_text("t"), "text");
  EXPECT_EQ(row.get_text("n"), "7");
  // Text made of digits converts to an integer, while 'text' gives no value.
  EXPECT_EQ(row.get_int("digits"), 12);
  EXPECT_FALSE(row.get_int("t").has_value());
  EXPECT_TRUE(row.is_null("z"));
  EXPECT_TRUE(row.contains("z"));
  // is_null() is also true for an absent column; contains() tells the two apart.
  EXPECT_TRUE(row.is_null("missing"));
  EXPECT_EQ(row.text_or("z", "fallback"), "fallback");
  EXPECT_THROW(row.at("missing"), std::out_of_range);
}

TEST(SqliteRow, SetReplacesOrAppends) {
  Row row;
  row.set("a", std::int64_t{1});
  row.set("b", std::string("x"));
  // The second value replaces the first in place, so "b" keeps index 1.
  row.set("a", std::int64_t{2});
  ASSERT_EQ(row.size(), 2U);
  EXPECT_EQ(row.int_or("a", 0), 2);
  EXPECT_EQ(row.columns()[1].first, "b");
}

}  // namespace
}  // namespace vemu

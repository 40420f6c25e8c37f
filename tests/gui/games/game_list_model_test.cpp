/*
 * Checks how the game list model filters, sorts and formats its rows, without a window or a
 * database. Rows are built by hand and loaded with set_games, and apply then takes a filter text,
 * a sort key and a descending flag and decides which rows are shown and in what order. The tests
 * read the result back as a list of ids, so one comparison covers both the selection and the
 * order.
 */
#include "gui/games/game_list_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vemu {
namespace {

// Fields left out stay nullopt, which is how a row without that information reaches the model.
// Result and move count are not parameters; a test that needs them sets them on the returned row.
GameListRow game(std::int64_t id, std::optional<std::string> black = std::nullopt,
                 std::optional<std::string> white = std::nullopt,
                 std::optional<std::string> date = std::nullopt,
                 std::optional<std::string> event = std::nullopt) {
  GameListRow row;
  row.game_id = id;
  row.black_player = std::move(black);
  row.white_player = std::move(white);
  row.game_date = std::move(date);
  row.event = std::move(event);
  return row;
}

// Reads the ids in display order, after filter and sort, not in the order of loading.
std::vector<std::int64_t> shown_ids(const GameListModel& model) {
  std::vector<std::int64_t> ids;
  for (int row = 0; row < model.rowCount(); ++row) {
    ids.push_back(model.game_at(row).game_id);
  }
  return ids;
}

// The filter "12" finds ids 12, 112 and 120 by containment, game 5 by its player and game 6 by its
// event, but not id 21. The expected order also shows that ids sort as numbers: as text, 112 would
// come before 12.
TEST(GameListModelTest, FilterMatchesIdContainmentAndNamesInAnyLetterCase) {
  GameListModel model;
  model.set_games({game(12), game(112), game(120), game(21, "Lee Sedol", "Gu Li"),
                   game(5, "Player12"), game(6, std::nullopt, std::nullopt, std::nullopt, "Cup 12"),
                   game(7, "Іван Петренко", "Ким"), game(8, "武宫正树", "ΣΩΚΡΆΤΗΣ"),
                   game(9, "Straße")});
  struct Case {
    const char* filter;
    std::vector<std::int64_t> ids;
  };
  const Case cases[] = {
      {"12", {5, 6, 12, 112, 120}},
      {"LEE", {21}},
      {"ІВАН", {7}},        // Cyrillic upper case finds the mixed-case name
      {"кИМ", {7}},
      {"正树", {8}},          // CJK has no letter case and matches as typed
      {"ΣΩΚΡ", {8}},        // Greek
      {"", {5, 6, 7, 8, 9, 12, 21, 112, 120}},
  };
  for (const Case& c : cases) {
    // Names the filter in a failure message, since all cases share the same check.
    SCOPED_TRACE(c.filter);
    model.apply(QString::fromUtf8(c.filter), "id", false);
    EXPECT_EQ(shown_ids(model), c.ids);
  }
}

TEST(GameListModelTest, DateSortIsStableWithMissingDatesFirstAscendingAndLastDescending) {
  GameListModel model;
  // Loaded order: 4, 1, 3, 2, 5 (as the collection gives them, newest first).
  model.set_games({game(4, "A", "a", "2001-01-01"), game(1, "B", "b"),
                   game(3, "C", "c", "1999-05-05"), game(2, "D", "d", "2001-01-01"),
                   game(5, "E", "e")});
  model.apply("", "date", false);
  // Games 1 and 5 have no date and lead in loaded order, then comes 1999, then 4 and 2, which
  // share a date and keep their loaded order. Simply reversing this list for the descending sort
  // would give 2, 4, 3, 5, 1 and break the ties the wrong way round.
  EXPECT_EQ(shown_ids(model), (std::vector<std::int64_t>{1, 5, 3, 4, 2}));
  model.apply("", "date", true);
  // Equal keys keep the loaded order in descending order too.
  EXPECT_EQ(shown_ids(model), (std::vector<std::int64_t>{4, 2, 3, 1, 5}));
  model.apply("", "id", true);
  EXPECT_EQ(shown_ids(model), (std::vector<std::int64_t>{5, 4, 3, 2, 1}));
  model.apply("", "black", true);
  EXPECT_EQ(shown_ids(model), (std::vector<std::int64_t>{5, 2, 3, 1, 4}));
  // Filtering keeps the sort.
  model.apply("2001", "date", true);
  // The date is not among the searched fields: two games are dated 2001, yet none is shown.
  EXPECT_EQ(shown_ids(model), (std::vector<std::int64_t>{}));
  model.apply("a", "date", false);
  EXPECT_EQ(shown_ids(model), (std::vector<std::int64_t>{4}));
  model.apply("", "no such key", false);
  // An unknown sort key falls back to ascending ids, not to the loaded order 4, 1, 3, 2, 5.
  EXPECT_EQ(shown_ids(model), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
}

TEST(GameListModelTest, CellsShowTheListColumnsWithTheirFallbacks) {
  GameListModel model;
  GameListRow full = game(3, "Lee", "Cho", "2000-01-02", "Kisei");
  full.result = "W+2.5";
  full.num_plays = "211";
  model.set_games({full, game(4)});
  model.apply("", "id", false);
  const std::vector<std::string> headings = {"ID", "Black", "White", "Result", "Date", "Event",
                                             "Moves"};
  std::vector<std::string> seen;
  for (int c = 0; c < model.columnCount(); ++c) {
    seen.push_back(model.headerData(c, Qt::Horizontal).toString().toStdString());
  }
  EXPECT_EQ(seen, headings);
  const QStringList first = {"3", "Lee", "Cho", "W+2.5", "2000-01-02", "Kisei", "211"};
  // Only missing player names get the word "Unknown"; the other missing fields are left blank.
  const QStringList second = {"4", "Unknown", "Unknown", "", "", "", ""};
  for (int c = 0; c < model.columnCount(); ++c) {
    EXPECT_EQ(model.data(model.index(0, c)).toString(), first[c]);
    EXPECT_EQ(model.data(model.index(1, c)).toString(), second[c]);
  }
  EXPECT_EQ(model.data(model.index(0, GameListModel::Id), Qt::TextAlignmentRole).toInt(),
            static_cast<int>(Qt::AlignCenter));
  // row_of gives the position in the shown list, and nullopt for an id that is not in it.
  EXPECT_EQ(model.row_of(4), 1);
  EXPECT_EQ(model.row_of(99), std::nullopt);
}

TEST(GameListModelTest, WithNoGamesFilteringChangesNothing) {
  GameListModel model;
  model.apply("x", "date", true);
  EXPECT_EQ(model.rowCount(), 0);
  model.set_games({game(1, "A"), game(2, "B")});
  model.apply("a", "id", false);
  EXPECT_EQ(model.rowCount(), 1);
  // An emptied collection empties the list.
  model.set_games({});
  // No apply comes in between, so set_games has to refresh the shown rows by itself.
  EXPECT_EQ(model.rowCount(), 0);
}

}  // namespace
}  // namespace vemu

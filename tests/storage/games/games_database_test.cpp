/*
 * Runs GamesDatabase against real SQLite files in a temporary folder, from adding and searching
 * games to opening old, damaged and read-only files. Several tests open a second, raw connection
 * to the same file, either to prepare data that add_game would not produce or to compute the
 * expected rows with plain SQL. Those connections need the table to exist, so GamesDatabase is
 * opened first, except in the migration test, which builds an older table itself. Searches are
 * compared as lists of ids, so the order of the rows is checked along with the filter.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "core/util/iso_time.h"
#include "games_test_support.h"
#include "storage/games/games_database.h"

namespace vemu {
namespace {

class GamesDatabaseTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  // Uses dir, so it must stay declared after it. Nothing creates the "collection" folder here:
  // opening GamesDatabase does, and a test that puts a file there beforehand has to create the
  // folder itself.
  std::filesystem::path file = dir / "collection" / "games.db";
};

TEST_F(GamesDatabaseTest, AddGameStoresScansMetadataAndExtraFields) {
  GamesDatabase db(file);
  Row extra;
  extra.set("Source", "my import");
  extra.set("Tags", "joseki");
  const std::string sgf = "(;GM[1]PB[Black]PW[White]SO[book]KM[6.5];B[pd];W[dd];B[pq])";
  // The false keeps the duplicate check on; passing true, as the next test does, stores the game
  // regardless.
  const auto id = db.add_game(sgf, false, extra);
  const auto game = db.get_game(id);
  ASSERT_TRUE(game);
  EXPECT_EQ(game->get_text("SGF"), sgf);
  EXPECT_EQ(game->get_text("Game_Record"), ";B[pd];W[dd];B[pq]");
  EXPECT_EQ(game->get_text("Hash"), "44ed0968b0e9686d");
  EXPECT_EQ(game->get_int("Num_plays"), 3);
  EXPECT_EQ(game->get_int("Board_Size"), 19);
  EXPECT_EQ(game->get_text("Black_Player"), "Black");
  EXPECT_EQ(game->get_double("Komi"), 6.5);
  EXPECT_EQ(game->get_text("Source"), "my import");  // the extra field replaces SO
  EXPECT_EQ(game->get_text("Tags"), "joseki");
  // A property missing from the SGF has no entry in the scanned metadata, but the stored row still
  // has its column, holding null.
  EXPECT_TRUE(game->is_null("Handicap"));
  EXPECT_EQ(game->get_text("Date_Added")->size(), 19U);  // database clock, YYYY-MM-DD HH:MM:SS
  EXPECT_EQ(game->size(), GamesDatabase::column_names().size());
  EXPECT_FALSE(db.get_game(id + 1));
  EXPECT_EQ(db.get_game_count(), 1);
}

TEST_F(GamesDatabaseTest, DuplicatesAreFoundByTheirFirstHundredMoves) {
  GamesDatabase db(file);
  // Same first 100 moves, different move 101 and metadata.
  const std::string hundred = testing::make_game(100);
  // Cutting the last character removes the closing ")" so that move 101 can be appended inside the
  // tree.
  const std::string first = hundred.substr(0, hundred.size() - 1) + ";B[aa])";
  // Dropping the leading "(;" and the final ")" puts PB into the root node ahead of the same 100
  // moves. Both cuts rely on make_game starting and ending with exactly these characters.
  const std::string second = "(;PB[Other]" + hundred.substr(2, hundred.size() - 3) + ";B[ss])";
  const auto id = db.add_game(first);
  try {
    db.add_game(second);
    FAIL() << "expected a duplicate";
  } catch (const std::invalid_argument& e) {
    // The message carries the id of the game already stored, so a caller can find it; the prefix
    // and the number are an exact format.
    EXPECT_EQ(std::string(e.what()), "DUPLICATE_FOUND:" + std::to_string(id));
  }
  EXPECT_EQ(db.get_game_count(), 1);
  const auto found = db.find_duplicate_by_hash(
      GamesDatabase::generate_move_hash(GamesDatabase::extract_main_line(second)));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->get_int("Game_ID"), id);
  EXPECT_FALSE(db.find_duplicate_by_hash(""));
  // The check can be skipped on request.
  EXPECT_GT(db.add_game(second, true), id);
}

TEST_F(GamesDatabaseTest, GamesWithoutMovesAreNeverDuplicates) {
  GamesDatabase db(file);
  const std::string empty = "(;GM[1]PB[A]PW[B])";
  db.add_game(empty);
  // The same text goes in twice with the check on, because a game without moves has an empty
  // digest and that digest matches nothing.
  const auto id = db.add_game(empty);
  const auto game = db.get_game(id);
  ASSERT_TRUE(game);
  EXPECT_EQ(game->at("Hash"), Value(std::string()));  // empty text, not null
  EXPECT_EQ(game->get_int("Num_plays"), 0);
  db.add_game("no game tree at all");
  EXPECT_EQ(db.get_game_count(), 3);
}

TEST_F(GamesDatabaseTest, UpdateAndDelete) {
  // Date_Modified on an update comes from this clock, which makes the exact comparison below
  // possible. It is declared before db and therefore outlives it.
  ManualClock clock(*parse_iso_local("2025-05-06T07:08:09.123456"));
  GamesDatabase db(file, clock);
  const auto id = db.add_game("(;PB[a];B[aa])");
  const auto before = db.get_game(id)->get_text("Date_Modified");

  // An update without fields reports false and must not touch the modification time either.
  EXPECT_FALSE(db.update_game(id, Row{}));
  EXPECT_EQ(db.get_game(id)->get_text("Date_Modified"), before);

  Row fields;
  fields.set("Notes", "seen");
  fields.set("Komi", 0.5);
  EXPECT_TRUE(db.update_game(id, fields));
  const auto game = db.get_game(id);
  EXPECT_EQ(game->get_text("Notes"), "seen");
  EXPECT_EQ(game->get_double("Komi"), 0.5);
  EXPECT_EQ(game->get_text("Date_Modified"), "2025-05-06T07:08:09.123456");
  EXPECT_FALSE(db.update_game(id + 7, fields));

  Row bad;
  // A column name cannot be bound as a parameter the way a value can, so a name that is not a
  // known column has to be refused before any SQL is built from it.
  bad.set("Notes = 'x'; DROP TABLE Games; --", "x");
  EXPECT_THROW(db.update_game(id, bad), std::invalid_argument);
  Row key;
  // Game_ID is a real column, but as the row's key it may not be changed through an update.
  key.set("Game_ID", std::int64_t{99});
  EXPECT_THROW(db.update_game(id, key), std::invalid_argument);
  EXPECT_THROW(db.add_game("(;B[bb])", false, bad), std::invalid_argument);

  EXPECT_TRUE(db.delete_game(id));
  EXPECT_FALSE(db.delete_game(id));
  // Zero also shows that the add_game call refused above left no row behind.
  EXPECT_EQ(db.get_game_count(), 0);
}

// Adds four games whose ids rise in the order of the table while their dates fall, so sorting by
// Game_Date ascending gives the ids in reverse. Tests refer to the games by their position in ids.
class GamesSearchTest : public GamesDatabaseTest {
 protected:
  void SetUp() override {
    db = std::make_unique<GamesDatabase>(file);
    const char* games[][5] = {
        // PB, PW, EV, DT, RE
        {"Lee Sedol", "Park Junghwan", "GS Caltex Cup", "2012-05-01", "B+R"},
        {"Park Younghun", "Cho Hunhyun", "Kisung", "2010-01-10", "W+2.5"},
        {"Cho Chikun", "LEE Changho", "Samsung Cup", "2001-11-20", "B+R"},
        {"Go Seigen", "Kitani Minoru", "Oteai 100%", "1933-10-16", "Jigo"},
    };
    int seed = 0;
    for (const auto& g : games) {
      // Each game gets its own seed, 20, 40, 60 and 80, so that the three moves differ; with equal
      // moves the duplicate check would refuse the second game.
      ids.push_back(
          db->add_game(testing::make_game(3, seed += 20,
                                          std::string("PB[") + g[0] + "]PW[" + g[1] + "]EV[" +
                                              g[2] + "]DT[" + g[3] + "]RE[" + g[4] + "]")));
    }
  }
  std::vector<std::int64_t> result_ids(const GameSearch& search) {
    std::vector<std::int64_t> found;
    for (const auto& row : db->search_games(search)) found.push_back(*row.get_int("Game_ID"));
    return found;
  }
  // Held by pointer so that SetUp can open it late and a test can open the file again.
  std::unique_ptr<GamesDatabase> db;
  std::vector<std::int64_t> ids;
};

TEST_F(GamesSearchTest, FiltersMatchByContainmentIgnoringAsciiCase) {
  // "lee" is found as Black in ids[0] and as White in ids[2]. Had the Black filter been applied as
  // well, neither game would be left. The default order puts the newest game first.
  GameSearch any;
  any.any_player = "lee";
  any.black_player = "park";  // ignored when any_player is given
  EXPECT_EQ(result_ids(any), (std::vector<std::int64_t>{ids[2], ids[0]}));

  GameSearch black;
  // ids[0] has a Park too, but as White, so it stays out.
  black.black_player = "park";
  EXPECT_EQ(result_ids(black), (std::vector<std::int64_t>{ids[1]}));

  GameSearch both;
  both.black_player = "CHO";
  both.white_player = "lee";
  EXPECT_EQ(result_ids(both), (std::vector<std::int64_t>{ids[2]}));

  GameSearch event;
  event.event = "cup";
  event.result = "B+R";
  EXPECT_EQ(result_ids(event), (std::vector<std::int64_t>{ids[2], ids[0]}));

  GameSearch dates;
  // Both bounds are the exact dates of two games, which shows that the range includes its ends.
  dates.date_from = "2001-11-20";
  dates.date_to = "2010-01-10";
  EXPECT_EQ(result_ids(dates), (std::vector<std::int64_t>{ids[2], ids[1]}));

  GameSearch wildcard;  // % and _ keep their wildcard meaning
  wildcard.any_player = "l_e";
  EXPECT_EQ(result_ids(wildcard).size(), 2U);
  wildcard.any_player = "%";
  EXPECT_EQ(result_ids(wildcard).size(), 4U);

  GameSearch injection;  // text is bound, never spliced into the query
  injection.any_player = "' OR 1=1 --";
  EXPECT_TRUE(result_ids(injection).empty());
}

TEST_F(GamesSearchTest, SortOrderLimitAndOffset) {
  GameSearch search;
  search.sort_by = "Komi; DROP TABLE Games";  // not in the list: Date_Added
  search.sort_order = "asc";
  // Date_Added has steps of one second, so these games usually tie. The order then rests on
  // Game_ID, which has to follow the same direction as the sort column.
  EXPECT_EQ(result_ids(search), ids);
  search.sort_order = "sideways";  // not ASC/DESC: descending
  EXPECT_EQ(result_ids(search), (std::vector<std::int64_t>{ids[3], ids[2], ids[1], ids[0]}));
  search.sort_by = "Game_Date";
  search.sort_order = "ASC";
  EXPECT_EQ(result_ids(search), (std::vector<std::int64_t>{ids[3], ids[2], ids[1], ids[0]}));
  search.limit = 2;
  search.offset = 1;
  // The full order is 3, 2, 1, 0; skipping one and taking two leaves 2 and 1.
  EXPECT_EQ(result_ids(search), (std::vector<std::int64_t>{ids[2], ids[1]}));
  // The table still has its four rows, so the text given as sort column was not run.
  EXPECT_EQ(db->get_game_count(), 4);
}

TEST_F(GamesSearchTest, WithoutSgfTheRowsKeepEveryOtherColumnInTableOrder) {
  // A column a collection added on its own stays in the rows, and a name that needs quoting
  // still reads.
  {
    SQLite::Database raw(file.string(), SQLite::OPEN_READWRITE);
    // Doubled quotes inside a quoted SQL name stand for one quote, so the column is called My
    // "Mark". The default gives the rows already stored a value as well.
    raw.exec("ALTER TABLE Games ADD COLUMN \"My \"\"Mark\"\"\" TEXT DEFAULT 'x'");
  }
  // Opened again so that the test does not depend on an open object noticing a column added
  // through another connection.
  db = std::make_unique<GamesDatabase>(file);
  GameSearch full;
  full.any_player = "lee";
  GameSearch lean = full;
  lean.with_sgf = false;
  const auto with = db->search_games(full);
  const auto without = db->search_games(lean);
  ASSERT_EQ(with.size(), 2U);
  ASSERT_EQ(without.size(), with.size());
  for (std::size_t i = 0; i < with.size(); ++i) {
    std::vector<std::pair<std::string, Value>> expected;
    // The expected row is the full one minus SGF, so names, values and order are compared
    // together. ADD COLUMN appends, which is why the new column comes last.
    for (const auto& [column, value] : with[i]) {
      if (column != "SGF") expected.emplace_back(column, value);
    }
    const std::vector<std::pair<std::string, Value>> got(without[i].begin(), without[i].end());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(got.back().first, "My \"Mark\"");
  }
  GameSearch all;
  all.with_sgf = false;
  EXPECT_EQ(db->search_games(all).size(), 4U);
  EXPECT_FALSE(db->search_games(all).front().get_text("SGF"));
}

// Many matches are read by walking the sort column's index, few by sorting the matches; both must
// give the rows and the order of the plain query, ties of the sort key and NULLs included.
TEST_F(GamesDatabaseTest, SearchesWithManyOrFewMatchesGiveThePlainQuerysRows) {
  GamesDatabase db(file);
  {
    SQLite::Database raw(file.string(), SQLite::OPEN_READWRITE);
    SQLite::Transaction transaction(raw);
    // Inserting directly lets the test choose Date_Added and store thousands of rows without
    // moves. One transaction spares a commit for each row.
    SQLite::Statement insert(
        raw,
        "INSERT INTO Games (SGF, Black_Player, White_Player, Game_Date, Event, "
        "Date_Added) VALUES ('(;)', ?, ?, ?, ?, ?)");
    for (int i = 0; i < 3000; ++i) {
      // A statement must be reset before it takes new values, but reset keeps the old bindings.
      insert.reset();
      insert.bind(1, i % 3 == 0 ? "Lee Sedol" : "Cho Chikun");
      insert.bind(2, i % 5 == 0 ? "Rare One" : "Park Junghwan");
      // For i = 25 this gives 2002-08-15. The month stays one digit, 1 to 9, so the literal 0
      // before it keeps the text in date order.
      insert.bind(3, fmt::format("20{:02}-0{}-1{}", i % 23, 1 + i % 9, i % 10));
      if (i % 4 == 0) {
        // Binds null explicitly. Without it row 4 would keep "Cup 3" from row 3, and there would
        // be no nulls to sort.
        insert.bind(4);
      } else {
        insert.bind(4, fmt::format("Cup {}", i % 11));
      }
      // Six different values over 3000 rows put 500 rows on each, so any page of results sorted by
      // Date_Added depends on how ties are broken.
      insert.bind(5, fmt::format("2024-01-0{} 10:00:00", 1 + i % 6));
      insert.exec();
    }
    transaction.commit();
  }
  SQLite::Database raw(file.string(), SQLite::OPEN_READONLY);
  struct Case {
    const char* filter;  // the same filter as plain SQL
    GameSearch search;
  };
  std::vector<Case> cases;
  // The SQL filter and the search fields are written by hand side by side and must mean the same
  // thing, or the comparison below fails without a fault in the search.
  const auto add = [&](const char* filter, auto set) {
    GameSearch search;
    set(search);
    cases.push_back({filter, search});
  };
  add("(Black_Player LIKE '%lee%' OR White_Player LIKE '%lee%')",
      [](GameSearch& s) { s.any_player = "lee"; });
  add("(Black_Player LIKE '%lee%' OR White_Player LIKE '%lee%')", [](GameSearch& s) {
    s.any_player = "lee";
    s.offset = 250;
    s.sort_order = "ASC";
  });
  add("White_Player LIKE '%rare%'", [](GameSearch& s) {
    s.white_player = "rare";
    s.sort_by = "Game_Date";
    s.limit = 40;
  });
  // Dates compare as text, so "2015-01-10" is greater than "2015" and the range ends with 2014.
  // Sorting by Event covers the null rows, which SQLite puts first when ascending.
  add("Game_Date >= '2005' AND Game_Date <= '2015'", [](GameSearch& s) {
    s.date_from = "2005";
    s.date_to = "2015";
    s.sort_by = "Event";
    s.sort_order = "ASC";
  });
  add("Game_Date >= '2005'", [](GameSearch& s) {
    s.date_from = "2005";
    s.sort_by = "Game_ID";
    s.limit = 7;
    s.offset = 3;
  });
  // Every match has the same Black player, so the order comes from the tie-break alone.
  add("Black_Player LIKE '%cho%'", [](GameSearch& s) {
    s.black_player = "cho";
    s.sort_by = "Black_Player";
  });
  add("Black_Player LIKE '%cho%'", [](GameSearch& s) {
    s.black_player = "cho";
    // SQLite takes a negative LIMIT as no limit, so all 2000 matches are compared.
    s.limit = -1;
  });
  add("Game_Date >= '2022'", [](GameSearch& s) { s.date_from = "2022"; });  // few matches
  for (const Case& c : cases) {
    const std::string order = c.search.sort_order == "ASC" ? "ASC" : "DESC";
    std::string sql = fmt::format("SELECT Game_ID FROM Games WHERE {} ORDER BY {} {}", c.filter,
                                  c.search.sort_by, order);
    // Ties are broken by Game_ID in the direction of the main sort; when Game_ID is already the
    // sort column there are none to break.
    if (c.search.sort_by != "Game_ID") sql += ", Game_ID " + order;
    sql += fmt::format(" LIMIT {} OFFSET {}", c.search.limit, c.search.offset);
    std::vector<std::int64_t> expected;
    SQLite::Statement plain(raw, sql);
    while (plain.executeStep()) expected.push_back(plain.getColumn(0).getInt64());
    std::vector<std::int64_t> found;
    GameSearch lean = c.search;
    lean.with_sgf = false;
    for (const auto& row : db.search_games(lean)) found.push_back(*row.get_int("Game_ID"));
    // An empty expectation would let a search that finds nothing pass.
    EXPECT_FALSE(expected.empty()) << sql;
    EXPECT_EQ(found, expected) << sql;
  }
}

TEST_F(GamesDatabaseTest, AllGamesGivesTheSevenHundredMostRecentlyAdded) {
  GamesDatabase db(file);
  auto& connection = db.connection();
  // Opened on the database's own connection so that 900 adds share one commit; add_game therefore
  // has to work inside a transaction begun by its caller.
  SQLite::Transaction transaction(connection);
  // Turns 0 to 360 into a point on a 19 by 19 board, column letter first: 20 gives "bb" and 360
  // gives "ss".
  const auto point = [](int n) { return std::string{char('a' + n % 19), char('a' + n / 19)}; };
  for (int i = 0; i < 900; ++i) {
    // The pair of remainder and quotient differs for each i, so no game is taken for a duplicate:
    // 0 gives B[aa];W[aa] and 361 gives B[aa];W[ba].
    db.add_game("(;B[" + point(i % 361) + "];W[" + point(i / 361) + "])");
  }
  transaction.commit();
  const auto games = db.get_all_games();
  ASSERT_EQ(games.size(), 700U);
  EXPECT_EQ(games.front().get_int("Game_ID"), 900);
  // 700 rows counted down from 900 end at 201.
  EXPECT_EQ(games.back().get_int("Game_ID"), 201);
}

TEST_F(GamesDatabaseTest, StatisticsCountBySizeResultAndPlayer) {
  GamesDatabase db(file);
  db.add_game(testing::make_game(1, 0, "SZ[9]PB[A]PW[B]RE[B+R]"));
  db.add_game(testing::make_game(1, 1, "PB[A]PW[C]RE[B+R]"));
  db.add_game(testing::make_game(1, 2, "PB[D]"));
  const auto stats = db.get_statistics();
  EXPECT_EQ(stats.total_games, 3);
  // The two games without SZ are counted under the default size of 19.
  EXPECT_EQ(stats.by_board_size, (std::map<std::int64_t, std::int64_t>{{9, 1}, {19, 2}}));
  // The game without RE has no entry here, so these counts need not add up to total_games.
  EXPECT_EQ(stats.by_result, (std::map<std::string, std::int64_t>{{"B+R", 2}}));
  ASSERT_EQ(stats.top_black_players.size(), 2U);
  EXPECT_EQ(stats.top_black_players[0].get_text("Black_Player"), "A");
  EXPECT_EQ(stats.top_black_players[0].get_int("count"), 2);
  EXPECT_EQ(stats.top_white_players.size(), 2U);  // the game without PW is left out
}

TEST_F(GamesDatabaseTest, ExportWritesTheStoredTextExactly) {
  GamesDatabase db(file);
  const std::string sgf = "(;GM[1]C[Ünïcödé \r\n text];B[aa])";
  const auto id = db.add_game(sgf);
  const auto out = dir / "out.sgf";
  // The old content is longer than the game, so a write that did not truncate the file would leave
  // its tail behind.
  testing::write_file(out, "old content that is longer than the game record itself......");
  EXPECT_TRUE(db.export_sgf_file(id, out));
  EXPECT_EQ(testing::read_file(out), sgf);
  // An unknown id is reported as false before any file is created, while a target that cannot be
  // written is an exception.
  EXPECT_FALSE(db.export_sgf_file(id + 1, dir / "none.sgf"));
  EXPECT_FALSE(std::filesystem::exists(dir / "none.sgf"));
  EXPECT_THROW(db.export_sgf_file(id, dir / "missing-folder" / "x.sgf"), std::runtime_error);
}

TEST_F(GamesDatabaseTest, OlderFileGainsTheNewColumnsAndKeepsItsRows) {
  // SQLite creates a missing file but not a missing folder, and GamesDatabase has not run yet.
  std::filesystem::create_directories(file.parent_path());
  {
    SQLite::Database old(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    old.exec(
        "CREATE TABLE Games (Game_ID INTEGER PRIMARY KEY AUTOINCREMENT, SGF TEXT NOT NULL, "
        "Board_Size INTEGER DEFAULT 19, Black_Player TEXT, White_Player TEXT, Result TEXT, "
        "Game_Date TEXT, Event TEXT, Komi REAL, Date_Added TIMESTAMP DEFAULT CURRENT_TIMESTAMP, "
        "Date_Modified TIMESTAMP DEFAULT CURRENT_TIMESTAMP)");
    old.exec("INSERT INTO Games (SGF, Black_Player) VALUES ('(;B[aa])', 'Old')");
  }
  GamesDatabase db(file);
  const auto old_game = db.get_game(1);
  ASSERT_TRUE(old_game);
  EXPECT_EQ(old_game->get_text("Black_Player"), "Old");
  EXPECT_TRUE(old_game->contains("Game_Record"));
  EXPECT_TRUE(old_game->contains("Hash"));
  EXPECT_TRUE(old_game->contains("Num_plays"));
  // Columns missing from the old table are not the new ones: adding still names only those.
  Row extra;
  extra.set("Black_Player", "New");
  // The older table lacks further columns besides the three added ones, so an insert that named
  // every known column would fail here.
  const auto id = db.add_game("(;PB[x];B[bb])", false, extra);
  EXPECT_EQ(db.get_game(id)->get_text("Game_Record"), ";B[bb]");
  db.close();
  GamesDatabase again(file);  // a second open runs the migrations without failing
  EXPECT_EQ(again.get_game_count(), 2);
}

TEST_F(GamesDatabaseTest, CorruptOrUnusableFilesGiveAClearError) {
  std::filesystem::create_directories(file.parent_path());
  testing::write_file(file, std::string(4096, 'x'));
  try {
    GamesDatabase db(file);
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    // The error has to carry SQLite's own reason as well as the path.
    EXPECT_NE(message.find("not a database"), std::string::npos) << message;
  }
  EXPECT_THROW(GamesDatabase db(dir.path()), std::runtime_error);  // a folder
}

TEST_F(GamesDatabaseTest, ReadOnlyFileIsListedAndExportedButRefusesWrites) {
  std::int64_t id = 0;
  {
    GamesDatabase create(file);
    Row extra;
    extra.set("Black_Player", "Kim");
    id = create.add_game("(;GM[1]PB[Kim];B[aa])", false, extra);
  }
  // Root ignores permission bits, so the file is made immutable instead when possible.
  const int fd = ::open(file.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  int flags = 0;
  bool immutable = false;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
    // Works on a copy so that flags keeps the original value for the restore further down.
    int with = flags | FS_IMMUTABLE_FL;
    immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &with) == 0;
  }
  if (!immutable) {
    std::filesystem::permissions(
        file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  }
  // Tests the outcome instead of trusting either method: root on a file system without the
  // immutable flag can still write, and the test is then skipped.
  const bool writable = ::access(file.c_str(), W_OK) == 0;
  // Results are collected here and checked at the end. An ASSERT that returned early would leave
  // the file immutable, and the temporary folder could not be removed.
  std::vector<std::string> messages;
  bool read_only = false;
  std::size_t listed = 0;
  std::size_t filtered = 0;
  bool exported = false;
  if (!writable) {
    const auto sgf = dir / "more.sgf";
    testing::write_file(sgf, "(;GM[1];B[bb])");
    GamesDatabase db(file);
    read_only = db.is_read_only();
    listed = db.get_all_games().size();
    GameSearch search;
    search.any_player = "kim";
    filtered = db.search_games(search).size();
    exported = db.export_sgf_file(id, dir / "out.sgf");
    // Adds one entry per call even when nothing is thrown, so the count stays at four and "no
    // error" then fails the search for "read-only".
    const auto expect_refusal = [&messages](const std::function<void()>& write) {
      try {
        write();
        messages.emplace_back("no error");
      } catch (const std::runtime_error& e) {
        messages.emplace_back(e.what());
      }
    };
    // The moves differ from the stored game, so a refusal cannot come from the duplicate check.
    expect_refusal([&] { db.add_game("(;B[aa];W[cc])"); });
    expect_refusal([&] { db.import_sgf_file(sgf); });
    expect_refusal([&] { db.import_sgf_files({sgf}); });
    Row notes;
    notes.set("Notes", "x");
    expect_refusal([&] { db.update_game(id, notes); });
  }
  // Must run before the skip and the assertions below, since both can leave the test.
  if (immutable) {
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  }
  ::close(fd);
  if (writable) GTEST_SKIP() << "cannot make a read-only file here";
  EXPECT_TRUE(read_only);
  EXPECT_EQ(listed, 1u);
  EXPECT_EQ(filtered, 1u);
  EXPECT_TRUE(exported);
  EXPECT_EQ(testing::read_file(dir / "out.sgf"), "(;GM[1]PB[Kim];B[aa])");
  ASSERT_EQ(messages.size(), 4u);
  for (const auto& message : messages) {
    EXPECT_NE(message.find("read-only"), std::string::npos) << message;
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace vemu

namespace vemu {
namespace {

TEST(GamesCollectionPath, PrefersTheBaseFolderThenTheHomeFolder) {
  testing::TempDir base;
  testing::TempDir home;
  const char* old_home = std::getenv("HOME");
  // Copied because the pointer from getenv may no longer hold the old value after setenv; old_home
  // is later used only to tell whether HOME was set.
  const std::string saved = old_home ? old_home : "";
  ::setenv("HOME", home.path().c_str(), 1);

  const auto beside = base.path() / ".vemu" / "games.db";
  const auto in_home = home.path() / ".vemu" / "games.db";
  // Neither exists: the base folder's .vemu is created and used.
  EXPECT_EQ(GamesDatabase::choose_collection_path(base.path()), beside);
  // Only the folder is created, not the file. The next step relies on that, as a database file
  // here would win over the one in the home folder.
  EXPECT_TRUE(std::filesystem::is_directory(beside.parent_path()));
  // Only the home file exists.
  std::filesystem::create_directories(in_home.parent_path());
  // An empty file is enough, since the choice depends on whether the file exists and not on what
  // it holds.
  testing::write_file(in_home, "");
  EXPECT_EQ(GamesDatabase::choose_collection_path(base.path()), in_home);
  // The base file wins once it exists.
  testing::write_file(beside, "");
  EXPECT_EQ(GamesDatabase::choose_collection_path(base.path()), beside);

  // Later tests in the same process see this environment, so a HOME that was unset is removed
  // again instead of being left empty. The checks above are EXPECTs, so a failed one still reaches
  // this point.
  if (old_home) {
    ::setenv("HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
}

}  // namespace
}  // namespace vemu

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <atomic>
#include <sstream>
#include <string>
#include <vector>

#include "../games/games_test_support.h"
#include "storage/games/games_database.h"
#include "storage/search/position_index.h"
#include "storage/search/position_index_writer.h"

namespace vemu::search {
namespace {

using vemu::testing::TempDir;

std::vector<SearchMove> moves(const std::string& line) {
  std::vector<SearchMove> out;
  std::istringstream in(line);
  std::string color;
  std::string point;
  while (in >> color >> point) out.push_back(*parse_sgf_point(point == "-" ? "" : point, color[0]));
  return out;
}

std::vector<SearchMove> image(const std::vector<SearchMove>& line, int symmetry) {
  std::vector<SearchMove> out;
  for (const SearchMove& m : line) out.push_back(map_move(symmetry, m));
  return out;
}

std::string sgf(const std::vector<SearchMove>& line, const std::string& result) {
  std::string text = "(;GM[1]SZ[19]RE[" + result + "]";
  for (const SearchMove& m : line) text += std::string(";") + m.color + "[" + to_sgf_point(m) + "]";
  return text + ")";
}

const char* kLine = "B pd W dc B pq W dp B qk W fq";

struct Collection {
  TempDir dir;
  GamesDatabase games{dir / "games.db"};
};

TEST(PositionIndex, TheEightImagesOfAGameHitOneQueryWithTheNextMoveMappedBack) {
  Collection c;
  const auto line = moves(kLine);
  const char* results[] = {"B+R", "W+3.5", "0"};
  for (int s = 0; s < kSymmetryCount; ++s) c.games.add_game(sgf(image(line, s), results[s % 3]));
  // Two more games leave the line after move 3 with "qc".
  c.games.add_game(sgf(moves("B pd W dc B pq W qc B qd W pc"), "B+2.5"));
  c.games.add_game(sgf(moves("B pd W dc B pq W qc B pc W qd"), "B+R"));
  PositionIndex index(c.games);
  EXPECT_TRUE(index.ensure_built({}, nullptr));
  EXPECT_EQ(index.missing_games(), 0u);

  for (int query_symmetry : {0, 5, 2}) {
    const auto query = image({line[0], line[1], line[2]}, query_symmetry);
    const SearchResult result = index.search_position(query, {});
    EXPECT_EQ(result.games, 10u);
    ASSERT_EQ(result.hits.size(), 10u);
    for (std::size_t i = 0; i < 8; ++i) {
      EXPECT_EQ(result.hits[i].move_number, 3);
      ASSERT_TRUE(result.hits[i].next_move);
      EXPECT_EQ(*result.hits[i].next_move, map_move(query_symmetry, line[3])) << i;
    }
    ASSERT_EQ(result.continuations.size(), 2u);
    const Continuation& a = result.continuations[0];
    EXPECT_EQ(a.letter, 'A');
    EXPECT_EQ(a.move, map_move(query_symmetry, line[3]));
    EXPECT_EQ(a.count, 8);
    EXPECT_EQ(a.black_wins, 3);
    EXPECT_EQ(a.white_wins, 3);
    const Continuation& b = result.continuations[1];
    EXPECT_EQ(b.letter, 'B');
    EXPECT_EQ(b.move, map_move(query_symmetry, SearchMove{'W', 16, 2}));
    EXPECT_EQ(std::make_tuple(b.count, b.black_wins, b.white_wins), std::make_tuple(2, 2, 0));
  }
  // Another move order reaching the same stones is the same position.
  const SearchResult transposed = index.search_position(moves("B pq W dp B pd W dc"), {});
  EXPECT_EQ(transposed.games, 8u);
  // The limit cuts the list of hits, not the counts.
  const SearchResult limited = index.search_position(moves("B pd"), SearchOptions{false, 4});
  EXPECT_EQ(limited.games, 10u);
  EXPECT_EQ(limited.hits.size(), 4u);
}

TEST(PositionIndex, ColourSwapFindsTheSwappedGameOnlyWhenAsked) {
  Collection c;
  c.games.add_game(sgf(moves("W pd B dc W pq B dp W qk"), "W+R"));
  PositionIndex index(c.games);
  const auto query = moves("B pd W dc B pq");
  EXPECT_EQ(index.search_position(query, {}).games, 0u);
  const SearchResult result = index.search_position(query, SearchOptions{true, 0});
  ASSERT_EQ(result.hits.size(), 1u);
  EXPECT_TRUE(result.hits[0].swapped);
  EXPECT_EQ(result.hits[0].move_number, 3);
  // White's game move "dp" is Black's in the query's colours, and White's win is Black's.
  EXPECT_EQ(*result.hits[0].next_move, (SearchMove{'W', 3, 15}));
  ASSERT_EQ(result.continuations.size(), 1u);
  EXPECT_EQ(result.continuations[0].black_wins, 1);
}

TEST(PositionIndex, ACaptureInsideTheFirstEightyMovesIsRespected) {
  Collection c;
  c.games.add_game(sgf(moves("B ba W aa B ab W pd B dp"), "B+R"));
  PositionIndex index(c.games);
  // After the capture the white stone is gone: the position equals Black's two stones with
  // White to move, however they came there.
  const SearchResult after = index.search_position(moves("B ab W - B ba"), {});
  ASSERT_EQ(after.hits.size(), 1u);
  EXPECT_EQ(after.hits[0].move_number, 3);
  EXPECT_EQ(to_sgf_point(*after.hits[0].next_move), "pd");
  // The captured stone left on the board is another position.
  PositionBoard with_stone;
  with_stone.place(0, PositionBoard::kWhite);
  with_stone.place(1 * 19 + 0, PositionBoard::kBlack);
  with_stone.place(0 * 19 + 1, PositionBoard::kBlack);
  with_stone.set_to_move(PositionBoard::kWhite);
  EXPECT_EQ(index.search_board(with_stone, {}).games, 0u);
}

TEST(PositionIndex, DeletingAGameRemovesItsRows) {
  Collection c;
  const std::int64_t first = c.games.add_game(sgf(moves(kLine), "B+R"));
  c.games.add_game(sgf(image(moves(kLine), 3), "W+R"));
  PositionIndex index(c.games);
  EXPECT_EQ(index.search_position(moves("B pd W dc"), {}).games, 2u);
  EXPECT_TRUE(c.games.delete_game(first));
  const SearchResult result = index.search_position(moves("B pd W dc"), {});
  ASSERT_EQ(result.hits.size(), 1u);
  EXPECT_NE(result.hits[0].game_id, first);
  EXPECT_EQ(c.games.connection().execAndGet("SELECT COUNT(*) FROM Position_Games").getInt(), 1);
  EXPECT_TRUE(index.ensure_built({}, nullptr));
}

TEST(PositionIndex, AnOlderCollectionIsIndexedOnDemandAndACancelledBuildResumes) {
  Collection c;
  for (int i = 0; i < 6; ++i) c.games.add_game(vemu::testing::make_game(30, i));
  c.games.add_game(sgf(moves(kLine), "B+R"));
  // A collection from before the index: the index tables are not there.
  c.games.connection().exec("DROP TABLE Position_Games; DROP TABLE Position_Keys");
  c.games.close();
  PositionIndex index(c.dir / "games.db");
  EXPECT_EQ(index.missing_games(), 7u);
  EXPECT_EQ(index.search_position(moves("B pd"), {}).games, 0u);

  std::atomic<bool> cancel{false};
  std::vector<std::size_t> seen;
  EXPECT_FALSE(index.ensure_built(
      [&](std::size_t done, std::size_t total) {
        EXPECT_EQ(total, 7u);
        seen.push_back(done);
        if (done == 3) cancel = true;
      },
      &cancel));
  EXPECT_EQ(seen, (std::vector<std::size_t>{1, 2, 3}));
  EXPECT_EQ(index.missing_games(), 4u);

  cancel = false;
  EXPECT_TRUE(index.ensure_built({}, &cancel));
  EXPECT_EQ(index.missing_games(), 0u);
  EXPECT_EQ(index.search_position(moves("B pd W dc B pq"), {}).games, 1u);
}

TEST(PositionIndex, ImportedArchivesAreIndexedAsTheyAreStored) {
  Collection c;
  vemu::testing::write_zip(c.dir / "games.zip", {{"a.sgf", sgf(moves(kLine), "B+R")},
                                                 {"b.sgf", sgf(image(moves(kLine), 6), "W+R")},
                                                 {"c.sgf", "(;GM[1]SZ[13];B[dd])"}});
  EXPECT_EQ(c.games.import_zip_file(c.dir / "games.zip").imported, 3);
  PositionIndex index(c.games);
  EXPECT_EQ(index.missing_games(), 0u);
  EXPECT_EQ(index.search_position(moves("B pd W dc B pq W dp"), {}).games, 2u);
}

// A larger archive, where either thread of the import may replay a game for the index (the
// reading thread leaves it to the database thread whenever that one is short of work): every
// game is indexed all the same, and whole-board search finds each of them.
TEST(PositionIndex, EveryGameOfALargerArchiveIsIndexedWhicheverThreadReplaysIt) {
  Collection c;
  std::vector<std::pair<std::string, std::string>> members;
  for (int i = 0; i < 360; ++i) {
    members.emplace_back("g" + std::to_string(i) + ".sgf", vemu::testing::make_game(60, i));
  }
  vemu::testing::write_zip(c.dir / "many.zip", members);
  EXPECT_EQ(c.games.import_zip_file(c.dir / "many.zip").imported, 360);
  PositionIndex index(c.games);
  EXPECT_EQ(index.missing_games(), 0u);
  EXPECT_EQ(c.games.connection().execAndGet("SELECT COUNT(*) FROM Position_Games").getInt(), 360);
  for (const int game : {0, 179, 359}) {
    const auto packed = pack_game(
        members[static_cast<std::size_t>(game)].second,
        c.games.connection()
            .execAndGet("SELECT Game_Record FROM Games WHERE Game_ID = " + std::to_string(game + 1))
            .getString(),
        19);
    ASSERT_TRUE(packed);
    std::vector<SearchMove> line;
    for (const PackedMove m : *packed) {
      if (!is_setup(m) && line.size() < 40) line.push_back(unpack_move(m));
    }
    const SearchResult result = index.search_position(line, {});
    bool found = false;
    for (const SearchHit& hit : result.hits) found = found || hit.game_id == game + 1;
    EXPECT_TRUE(found) << "game " << game + 1;
  }
}

TEST(PositionIndex, PatternSearchReplaysTheGamesWhosePointsAllowIt) {
  Collection c;
  c.games.add_game(sgf(moves(kLine), "B+R"));
  c.games.add_game(sgf(image(moves(kLine), 1), "W+R"));
  c.games.add_game(sgf(moves("B dd W pp B dp W qd"), "B+R"));
  c.games.add_game(sgf(moves("B dd W pp B dp W cd"), "B+R"));
  PositionIndex index(c.games);
  // A white stone on the 3-4 point "dc" with the points between it and the corner empty.
  const Pattern pattern = parse_pattern("at aa\n? ? ? ? ?\n? . . . ?\n? . . O ?\n? ? ? ? ?\n");
  const SearchResult result = index.search_pattern(pattern, {});
  // The first two games after White's "dc" (or its image); the third after White's "qd", an
  // image in another corner; the fourth after White's "cd", the mirror image of "dc", whose
  // neighbour "dd" (Black's) lies on an "any" point.
  EXPECT_EQ(result.games, 4u);
  ASSERT_EQ(result.hits.size(), 4u);
  std::vector<int> move_numbers;
  for (const SearchHit& hit : result.hits) move_numbers.push_back(hit.move_number);
  EXPECT_EQ(move_numbers, (std::vector<int>{2, 2, 4, 4}));
  // A Black stone on one of the empty points keeps the pattern away.
  EXPECT_EQ(
      index.search_pattern(parse_pattern("at aa\n? ? ? ? ?\n? . . . ?\n? . X O ?\n"), {}).games,
      0u);
}

TEST(PositionIndex, AGameIndexedAgainReplacesItsRowInsideTheOpenTransaction) {
  TempDir dir;
  SQLite::Database db(dir / "index.db", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  SQLite::Transaction transaction(db);
  PositionIndexWriter writer(db);
  writer.add(7, "", ";B[pd];W[dc]", 19, "B+R");
  writer.add(8, "", ";B[dd]", 19, "W+R");
  writer.flush();
  // Game 7 again, now won by White and a move longer, beside a new game in the same flush.
  writer.add(7, "", ";B[pd];W[dc];B[pq]", 19, "W+2.5");
  writer.add(9, "", ";B[qq]", 19, "0");
  writer.flush();
  transaction.commit();
  SQLite::Statement rows(db,
                         "SELECT Game_ID, Winner, length(Moves) FROM Position_Games ORDER BY 1");
  std::vector<std::string> seen;
  while (rows.executeStep()) {
    seen.push_back(std::to_string(rows.getColumn(0).getInt()) + ":" +
                   std::to_string(rows.getColumn(1).getInt()) + ":" +
                   std::to_string(rows.getColumn(2).getInt()));
  }
  // Three moves in 9-bit codes take four bytes, one move two.
  EXPECT_EQ(seen, (std::vector<std::string>{"7:2:4", "8:2:2", "9:0:2"}));
}

// A search result as text, for comparing whole answers.
std::string describe(const SearchResult& result) {
  std::string text = std::to_string(result.games) + " games;";
  for (const SearchHit& hit : result.hits) {
    text += " " + std::to_string(hit.game_id) + "@" + std::to_string(hit.move_number) + ":" +
            (hit.next_move ? to_sgf_point(*hit.next_move) : "-") + (hit.swapped ? "s" : "");
  }
  for (const Continuation& c : result.continuations) {
    text += std::string(" ") + c.letter + "=" + to_sgf_point(c.move) + "/" +
            std::to_string(c.count) + "/" + std::to_string(c.black_wins) + "/" +
            std::to_string(c.white_wins);
  }
  return text;
}

// Turns the index into the first layout: no Position_Layout table, and Position_Games with the
// points each colour occupies instead of the moves.
void make_first_layout(SQLite::Database& db) {
  db.exec(
      "DROP TABLE Position_Layout; DROP TABLE Position_Games; "
      "CREATE TABLE Position_Games (Game_ID INTEGER PRIMARY KEY, Winner INTEGER NOT NULL, "
      "Black_Points BLOB, White_Points BLOB)");
  SQLite::Statement games(db, "SELECT Game_ID, SGF, Game_Record, Result, Board_Size FROM Games");
  SQLite::Statement insert(db, "INSERT INTO Position_Games VALUES (?, ?, ?, ?)");
  const auto blob = [](const PointSet& set) {
    std::string bytes;
    for (const std::uint64_t word : set) {
      for (int i = 0; i < 8; ++i) bytes += static_cast<char>(word >> (8 * i));
    }
    return bytes;
  };
  while (games.executeStep()) {
    insert.reset();
    insert.clearBindings();
    insert.bind(1, games.getColumn(0).getInt64());
    insert.bind(2, static_cast<int>(winner_from_result(games.getColumn(3).getString())));
    const auto moves = pack_game(games.getColumn(1).getString(), games.getColumn(2).getString(),
                                 games.getColumn(4).getInt());
    if (moves) {
      const GamePositions positions = index_positions(*moves);
      const std::string black = blob(positions.black_points);
      const std::string white = blob(positions.white_points);
      insert.bind(3, black.data(), static_cast<int>(black.size()));
      insert.bind(4, white.data(), static_cast<int>(white.size()));
    }
    insert.exec();
  }
}

TEST(PositionIndex, AnIndexOfTheFirstLayoutIsSearchedAsItIsAndRebuiltOnFirstUse) {
  Collection c;
  const auto line = moves(kLine);
  for (int s = 0; s < kSymmetryCount; ++s)
    c.games.add_game(sgf(image(line, s), s % 2 ? "B+R" : "W+R"));
  // Black's "ab" takes White's corner stone: the edge pattern below appears only then.
  c.games.add_game(sgf(moves("B pd W aa B ba W - B ab W - B pc"), "B+R"));
  c.games.add_game("(;SZ[13];B[dd])");
  // A black 4-4 stone in an empty corner.
  const Pattern pattern = parse_pattern("at pa\n. . . .\n. . . .\n. . . .\nX . . .\n");
  const Pattern edge = parse_pattern("at aa\n. X\n");
  const std::vector<SearchMove> position = moves("B pd W dc");
  std::string by_position;
  std::string by_pattern;
  std::string by_edge;
  {
    PositionIndex index(c.games);
    by_position = describe(index.search_position(position, {true, 0}));
    by_pattern = describe(index.search_pattern(pattern, {true, 0}));
    by_edge = describe(index.search_pattern(edge, {}));
  }
  EXPECT_EQ(by_pattern.rfind("9 games;", 0), 0u) << by_pattern;
  EXPECT_EQ(by_edge.rfind("1 games; 9@5:", 0), 0u) << by_edge;
  make_first_layout(c.games.connection());
  c.games.close();

  {
    // Before the rebuild: whole-board search reads the keys, pattern search the Games rows.
    PositionIndex index(c.dir / "games.db");
    EXPECT_EQ(index.missing_games(), 10u);
    EXPECT_EQ(describe(index.search_position(position, {true, 0})), by_position);
    EXPECT_EQ(describe(index.search_pattern(pattern, {true, 0})), by_pattern);
    EXPECT_EQ(describe(index.search_pattern(edge, {})), by_edge);
    EXPECT_TRUE(index.ensure_built({}, nullptr));
    EXPECT_EQ(index.missing_games(), 0u);
    EXPECT_EQ(describe(index.search_position(position, {true, 0})), by_position);
    EXPECT_EQ(describe(index.search_pattern(pattern, {true, 0})), by_pattern);
    EXPECT_EQ(describe(index.search_pattern(edge, {})), by_edge);
  }
  GamesDatabase reopened(c.dir / "games.db");
  EXPECT_EQ(reopened.connection().execAndGet("SELECT Version FROM Position_Layout").getInt(),
            kLayoutVersion);
  EXPECT_EQ(reopened.connection()
                .execAndGet("SELECT COUNT(*) FROM Position_Games WHERE Moves IS NOT NULL")
                .getInt(),
            9);

  // A game stored into a collection whose index has the first layout replaces that index; the
  // next search indexes the other games again.
  make_first_layout(reopened.connection());
  reopened.add_game(sgf(moves("B pd W qf"), "B+R"));
  PositionIndex index(reopened);
  EXPECT_EQ(index.missing_games(), 10u);
  EXPECT_TRUE(index.ensure_built({}, nullptr));
  EXPECT_EQ(index.search_position(position, {true, 0}).games, 8u);
  EXPECT_EQ(index.search_pattern(pattern, {true, 0}).games, 10u);
}

}  // namespace
}  // namespace vemu::search

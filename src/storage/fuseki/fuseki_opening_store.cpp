/*
 * Classifies the opening of each game in a collection and condenses the results into one summary
 * per category. refresh() runs classify_row() over the games newer than the newest stored row,
 * writes the facts in batches, then has compute_summaries() feed load_facts() through one
 * SummaryBuilder per category. The summaries stay in computed_ and go as JSON into the single
 * Fuseki_State row, which is_current() compares with the collection. When the tables cannot be
 * created, writable_ turns false and memory_facts_ takes the place of the stored rows, so a
 * refresh must run before anything is loaded.
 */
#include "storage/fuseki/fuseki_opening_store.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "core/util/logging.h"

namespace vemu {
namespace {

spdlog::logger& logger() { return log("fuseki_store"); }

constexpr const char* kCreateOpenings = R"sql(
CREATE TABLE IF NOT EXISTS Fuseki_Openings (
  Game_ID INTEGER PRIMARY KEY,
  Categories INTEGER NOT NULL,
  White_Formations INTEGER NOT NULL DEFAULT 0,
  Opening TEXT,
  Line TEXT,
  Winner TEXT,
  Year INTEGER,
  Black_Player TEXT,
  White_Player TEXT
))sql";

constexpr const char* kCreateState = R"sql(
CREATE TABLE IF NOT EXISTS Fuseki_State (
  Id INTEGER PRIMARY KEY CHECK (Id = 1),
  Rules_Version INTEGER NOT NULL,
  Games_Count INTEGER NOT NULL,
  Max_Game_ID INTEGER NOT NULL,
  Summaries TEXT
))sql";

constexpr std::size_t kBatch = 2000;
constexpr std::size_t kTopPlayers = 8;
constexpr std::size_t kTopOpenings = 10;

struct CollectionSize {
  std::int64_t games = 0;
  std::int64_t max_id = 0;
};

CollectionSize collection_size(SQLite::Database& db) {
  SQLite::Statement query(db, "SELECT count(*), coalesce(max(Game_ID), 0) FROM Games");
  query.executeStep();
  return {query.getColumn(0).getInt64(), query.getColumn(1).getInt64()};
}

std::string text_of(const SQLite::Column& column) {
  return column.isNull() ? std::string() : column.getString();
}

// The keys must match the ones from_json() reads. Players and years become arrays of two-element
// arrays, such as [1985, 12] for a year with twelve games.
nlohmann::json to_json(const FusekiCategorySummary& s) {
  nlohmann::json openings = nlohmann::json::array();
  for (const FusekiOpeningCount& o : s.openings) {
    openings.push_back({{"position", o.position},
                        {"line", fuseki::format_line(o.line)},
                        {"games", o.games},
                        {"black_wins", o.black_wins},
                        {"white_wins", o.white_wins}});
  }
  return {{"games", s.games},     {"black_wins", s.black_wins}, {"white_wins", s.white_wins},
          {"players", s.players}, {"years", s.years},           {"openings", openings}};
}

// at() and get() throw a json exception on a missing key or a wrong type; load_summaries() catches
// it and reports no summaries.
FusekiCategorySummary from_json(const nlohmann::json& j) {
  FusekiCategorySummary s;
  s.games = j.at("games").get<int>();
  s.black_wins = j.at("black_wins").get<int>();
  s.white_wins = j.at("white_wins").get<int>();
  s.players = j.at("players").get<std::vector<std::pair<std::string, int>>>();
  s.years = j.at("years").get<std::vector<std::pair<int, int>>>();
  for (const nlohmann::json& o : j.at("openings")) {
    s.openings.push_back({o.at("position").get<std::string>(),
                          fuseki::parse_main_line(o.at("line").get<std::string>()),
                          o.at("games").get<int>(), o.at("black_wins").get<int>(),
                          o.at("white_wins").get<int>()});
  }
  return s;
}

// Adds one game to a summary under construction.
struct SummaryBuilder {
  FusekiCategorySummary summary;
  std::unordered_map<std::string, int> players;
  std::map<int, int> years;
  std::unordered_map<std::string, FusekiOpeningCount> openings;

  // A game without a known winner raises `games` alone, so the two win counts can add up to less.
  // An empty name or year 0 is left out of its tally, but the game still counts.
  void add(const FusekiGameFacts& game, const std::string& chooser_name, bool with_opening) {
    ++summary.games;
    summary.black_wins += game.winner == 'B' ? 1 : 0;
    summary.white_wins += game.winner == 'W' ? 1 : 0;
    if (!chooser_name.empty()) {
      ++players[chooser_name];
    }
    if (game.year != 0) {
      ++years[game.year];
    }
    if (with_opening && !game.opening.empty()) {
      FusekiOpeningCount& o = openings[game.opening];
      // A fresh map entry has zero games: its position and line come from the first game added,
      // which in compute_summaries() is the one with the lowest Game_ID, as load_facts() is
      // ordered. Later games with the same key only add to the counts.
      if (o.games == 0) {
        o.position = game.opening;
        o.line = fuseki::parse_main_line(game.line);
      }
      ++o.games;
      o.black_wins += game.winner == 'B' ? 1 : 0;
      o.white_wins += game.winner == 'W' ? 1 : 0;
    }
  }

  // Moves the tallies out of the builder, so call it once, after the last add().
  FusekiCategorySummary finish() {
    std::vector<std::pair<std::string, int>> ranked(players.begin(), players.end());
    // Ties are broken by name because the hash map has no fixed order: counts of A 3, B 5 and C 3
    // rank as B, A, C.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
      return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    if (ranked.size() > kTopPlayers) ranked.resize(kTopPlayers);
    summary.players = std::move(ranked);
    summary.years.assign(years.begin(), years.end());
    std::vector<FusekiOpeningCount> top;
    top.reserve(openings.size());
    for (auto& [key, o] : openings) top.push_back(std::move(o));
    const std::size_t keep = std::min(kTopOpenings, top.size());
    std::partial_sort(top.begin(), top.begin() + static_cast<std::ptrdiff_t>(keep), top.end(),
                      [](const FusekiOpeningCount& a, const FusekiOpeningCount& b) {
                        return a.games != b.games ? a.games > b.games : a.position < b.position;
                      });
    top.resize(keep);
    summary.openings = std::move(top);
    return std::move(summary);
  }
};

}  // namespace

char FusekiOpeningStore::winner_of(const std::string& result) {
  // The test is case-sensitive and looks only at the two leading characters: "B+" gives 'B', while
  // "b+3" and "0" give 0.
  if (result.size() >= 2 && (result[0] == 'B' || result[0] == 'W') && result[1] == '+') {
    return result[0];
  }
  return 0;
}

int FusekiOpeningStore::year_of(const std::string& date) {
  // Slides a window of four characters over the text and accepts only a run of exactly four
  // digits. "1/02/1985" yields 1985 from index 5, while "19850312" yields 0, since every window in
  // it touches another digit. Writing the bound as i + 4 avoids unsigned wraparound for texts
  // shorter than four characters.
  for (std::size_t i = 0; i + 4 <= date.size(); ++i) {
    if (!std::all_of(date.begin() + static_cast<std::ptrdiff_t>(i),
                     date.begin() + static_cast<std::ptrdiff_t>(i + 4),
                     [](unsigned char c) { return std::isdigit(c) != 0; })) {
      continue;
    }
    if (i + 4 < date.size() && std::isdigit(static_cast<unsigned char>(date[i + 4])) != 0) {
      continue;  // part of a longer number
    }
    if (i > 0 && std::isdigit(static_cast<unsigned char>(date[i - 1])) != 0) {
      continue;
    }
    const int year = std::stoi(date.substr(i, 4));
    // A number out of range does not end the search: "0012-1985" passes over 12 and returns 1985.
    if (year >= 1600 && year <= 2999) {
      return year;
    }
  }
  return 0;
}

FusekiOpeningStore::FusekiOpeningStore(SQLite::Database& collection) : db_(collection) {
  ensure_schema();
}

void FusekiOpeningStore::ensure_schema() {
  try {
    db_.exec(kCreateOpenings);
    db_.exec(kCreateState);
  } catch (const SQLite::Exception& e) {
    // A read-only collection: the openings are summed up in memory at every refresh.
    writable_ = false;
    logger().warn("Fuseki openings are not stored in this collection: {}", e.what());
  }
}

bool FusekiOpeningStore::is_current() {
  if (!writable_) {
    return false;
  }
  // Count and highest id are needed together: removing one old game and adding a new one leaves
  // the count equal but raises the maximum, given that ids only grow.
  const CollectionSize size = collection_size(db_);
  SQLite::Statement state(db_,
                          "SELECT Rules_Version, Games_Count, Max_Game_ID, Summaries IS NOT NULL "
                          "FROM Fuseki_State WHERE Id = 1");
  if (!state.executeStep()) {
    return false;
  }
  return state.getColumn(0).getInt() == kRulesVersion &&
         state.getColumn(1).getInt64() == size.games &&
         state.getColumn(2).getInt64() == size.max_id && state.getColumn(3).getInt() != 0;
}

namespace {

constexpr const char* kReadGames =
    "SELECT Game_ID, Game_Record, Board_Size, Handicap, Result, Game_Date, Black_Player, "
    "White_Player FROM Games WHERE Game_ID > ? ORDER BY Game_ID";

// The facts of the current row of kReadGames. Games on other boards than 19 lines, handicap
// games and games shorter than the opening are kept unclassified (categories 0).
FusekiGameFacts classify_row(SQLite::Statement& read) {
  FusekiGameFacts game;
  game.game_id = read.getColumn(0).getInt64();
  const bool plain_19 = (read.getColumn(2).isNull() || read.getColumn(2).getInt() == 19) &&
                        (read.getColumn(3).isNull() || read.getColumn(3).getInt() == 0);
  fuseki::Line line;
  if (plain_19) {
    line = fuseki::parse_main_line(text_of(read.getColumn(1)), fuseki::kOpeningLength);
  }
  game.categories = fuseki::classify_opening(line);
  if (game.categories != 0) {
    const fuseki::OpeningKey key = fuseki::opening_key(line);
    game.white_formations = fuseki::formations_of(line, 'W');
    game.opening = key.position;
    game.line = fuseki::format_line(key.line);
  }
  game.winner = FusekiOpeningStore::winner_of(text_of(read.getColumn(4)));
  game.year = FusekiOpeningStore::year_of(text_of(read.getColumn(5)));
  game.black_player = text_of(read.getColumn(6));
  game.white_player = text_of(read.getColumn(7));
  return game;
}

}  // namespace

bool FusekiOpeningStore::refresh(const Progress& progress, const std::atomic<bool>* cancel) {
  // Measured before any game is read and stored at the end: a game added during the refresh leaves
  // the stored size behind, so is_current() returns false afterwards.
  const CollectionSize size = collection_size(db_);
  if (!writable_) {
    // Nothing is kept in the file, so each refresh classifies the whole collection again. The
    // cancel flag is read for each row here, not per batch.
    memory_facts_.clear();
    SQLite::Statement read(db_, kReadGames);
    read.bind(1, std::int64_t{0});
    while (read.executeStep()) {
      if (cancel != nullptr && cancel->load()) {
        return false;
      }
      memory_facts_.push_back(classify_row(read));
      if (progress && memory_facts_.size() % kBatch == 0) {
        progress(memory_facts_.size(), static_cast<std::size_t>(size.games));
      }
    }
    computed_ = compute_summaries();
    return true;
  }
  {
    SQLite::Statement state(db_, "SELECT Rules_Version FROM Fuseki_State WHERE Id = 1");
    if (state.executeStep() && state.getColumn(0).getInt() != kRulesVersion) {
      db_.exec("DELETE FROM Fuseki_Openings");
    }
  }
  // Rows of games deleted from the collection.
  db_.exec("DELETE FROM Fuseki_Openings WHERE Game_ID NOT IN (SELECT Game_ID FROM Games)");

  // Must follow both deletes: a leftover row with a high id would push the starting point past
  // games that still need classifying. If the newest remaining row is 118, reading starts with the
  // first game above 118; an empty table gives 0.
  std::int64_t newest = 0;
  {
    SQLite::Statement query(db_, "SELECT coalesce(max(Game_ID), 0) FROM Fuseki_Openings");
    query.executeStep();
    newest = query.getColumn(0).getInt64();
  }
  std::size_t total = 0;
  {
    SQLite::Statement query(db_, "SELECT count(*) FROM Games WHERE Game_ID > ?");
    query.bind(1, newest);
    query.executeStep();
    total = static_cast<std::size_t>(query.getColumn(0).getInt64());
  }

  SQLite::Statement read(db_, kReadGames);
  read.bind(1, newest);
  SQLite::Statement insert(db_,
                           "INSERT OR REPLACE INTO Fuseki_Openings (Game_ID, Categories, "
                           "White_Formations, Opening, Line, Winner, Year, Black_Player, "
                           "White_Player) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  std::size_t done = 0;
  bool more = true;
  while (more) {
    // Earlier batches are committed at this point and Fuseki_State is not yet written. With an
    // unchanged rules version, the next refresh continues after the newest row.
    if (cancel != nullptr && cancel->load()) {
      logger().info("Classifying openings cancelled after {} of {} games", done, total);
      return false;
    }
    // Rolled back by its destructor if classifying or inserting throws, which loses this batch
    // only.
    SQLite::Transaction transaction(db_);
    std::size_t in_batch = 0;
    // The size test must come first: otherwise a full batch would step to one more row and lose
    // it. 4500 new games make batches of 2000, 2000 and 500; exactly 4000 add a last empty batch,
    // since `more` turns false only when a step finds no row.
    while (in_batch < kBatch && (more = read.executeStep())) {
      const FusekiGameFacts game = classify_row(read);
      insert.bind(1, game.game_id);
      insert.bind(2, static_cast<std::int64_t>(game.categories));
      insert.bind(3, static_cast<std::int64_t>(game.white_formations));
      if (game.categories != 0) {
        insert.bind(4, game.opening);
        insert.bind(5, game.line);
      } else {
        // reset() keeps earlier bindings, so null must be bound explicitly; otherwise this row
        // would inherit the opening of a game before it.
        insert.bind(4);
        insert.bind(5);
      }
      if (game.winner != 0) {
        insert.bind(6, std::string(1, game.winner));
      } else {
        insert.bind(6);
      }
      insert.bind(7, game.year);
      insert.bind(8, game.black_player);
      insert.bind(9, game.white_player);
      insert.exec();
      insert.reset();
      ++in_batch;
      ++done;
    }
    transaction.commit();
    if (progress) {
      progress(done, total);
    }
  }

  computed_ = compute_summaries();
  nlohmann::json all = nlohmann::json::array();
  for (const FusekiCategorySummary& summary : *computed_) {
    all.push_back(to_json(summary));
  }
  SQLite::Statement state(db_,
                          "INSERT OR REPLACE INTO Fuseki_State (Id, Rules_Version, Games_Count, "
                          "Max_Game_ID, Summaries) VALUES (1, ?, ?, ?, ?)");
  state.bind(1, kRulesVersion);
  state.bind(2, size.games);
  state.bind(3, size.max_id);
  state.bind(4, all.dump());
  state.exec();
  logger().info("Classified the openings of {} new games", done);
  return true;
}

FusekiSummaries FusekiOpeningStore::compute_summaries() {
  std::array<SummaryBuilder, fuseki::kCategoryCount> builders;
  for (const FusekiGameFacts& game : load_facts()) {
    for (int c = 0; c < fuseki::kCategoryCount; ++c) {
      // One bit per category, so a game can count in several. With categories 5 (bits 0 and 2) and
      // white_formations 4, category 0 credits Black's player and category 2 White's.
      const fuseki::CategoryMask b = fuseki::CategoryMask{1} << c;
      if ((game.categories & b) == 0) {
        continue;
      }
      const bool white_chose = (game.white_formations & b) != 0;
      builders[static_cast<std::size_t>(c)].add(
          game, white_chose ? game.white_player : game.black_player, true);
    }
  }
  FusekiSummaries summaries;
  for (std::size_t c = 0; c < builders.size(); ++c) {
    summaries[c] = builders[c].finish();
  }
  return summaries;
}

std::optional<FusekiSummaries> FusekiOpeningStore::load_summaries() {
  if (computed_) {
    return computed_;
  }
  SQLite::Statement query(db_, "SELECT Summaries FROM Fuseki_State WHERE Id = 1");
  if (!query.executeStep() || query.getColumn(0).isNull()) {
    return std::nullopt;
  }
  try {
    const nlohmann::json all = nlohmann::json::parse(query.getColumn(0).getString());
    FusekiSummaries summaries;
    // A different number of categories makes the stored text unusable; returning nothing keeps
    // summaries from being matched to the wrong indices.
    if (!all.is_array() || all.size() != summaries.size()) {
      return std::nullopt;
    }
    for (std::size_t c = 0; c < summaries.size(); ++c) {
      summaries[c] = from_json(all[c]);
    }
    return summaries;
  } catch (const nlohmann::json::exception& e) {
    logger().warn("Stored fuseki summaries are unreadable and will be computed again: {}",
                  e.what());
    return std::nullopt;
  }
}

std::vector<FusekiGameFacts> FusekiOpeningStore::load_facts() {
  if (!writable_) {
    return memory_facts_;
  }
  std::vector<FusekiGameFacts> facts;
  SQLite::Statement query(db_,
                          "SELECT Game_ID, Categories, White_Formations, Winner, Year, "
                          "Black_Player, White_Player, Opening, Line FROM Fuseki_Openings "
                          "ORDER BY Game_ID");
  while (query.executeStep()) {
    FusekiGameFacts game;
    game.game_id = query.getColumn(0).getInt64();
    game.categories = static_cast<fuseki::CategoryMask>(query.getColumn(1).getInt64());
    game.white_formations = static_cast<fuseki::CategoryMask>(query.getColumn(2).getInt64());
    const std::string winner = text_of(query.getColumn(3));
    game.winner = winner.empty() ? 0 : winner[0];
    game.year = query.getColumn(4).isNull() ? 0 : query.getColumn(4).getInt();
    game.black_player = text_of(query.getColumn(5));
    game.white_player = text_of(query.getColumn(6));
    game.opening = text_of(query.getColumn(7));
    game.line = text_of(query.getColumn(8));
    facts.push_back(std::move(game));
  }
  return facts;
}

FusekiCategorySummary summarize_games(const std::vector<const FusekiGameFacts*>& games,
                                      char chooser) {
  SummaryBuilder builder;
  for (const FusekiGameFacts* game : games) {
    // Any chooser other than 'W' selects Black's players. The pointers must not be null.
    builder.add(*game, chooser == 'W' ? game->white_player : game->black_player, false);
  }
  return builder.finish();
}

}  // namespace vemu

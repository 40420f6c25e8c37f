#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/fuseki/opening_classifier.h"

namespace SQLite {
class Database;
}

namespace vemu {

// One opening position (after fuseki::kOpeningLength moves) and how often it was played.
struct FusekiOpeningCount {
  std::string position;  // fuseki::OpeningKey::position
  fuseki::Line line;     // the moves of one game reaching it, in the key's image
  int games = 0;
  int black_wins = 0;
  int white_wins = 0;
};

// The figures of one category over the collection.
struct FusekiCategorySummary {
  int games = 0;
  int black_wins = 0;
  int white_wins = 0;
  // The players who chose the opening (the builder of a formation, else Black), most games
  // first, at most eight.
  std::vector<std::pair<std::string, int>> players;
  // Years with their game counts, by year.
  std::vector<std::pair<int, int>> years;
  // The most frequent openings, most played first, at most ten.
  std::vector<FusekiOpeningCount> openings;
};

using FusekiSummaries = std::array<FusekiCategorySummary, fuseki::kCategoryCount>;

// What the store keeps of each game: enough to sum up any set of games without the collection.
struct FusekiGameFacts {
  std::int64_t game_id = 0;
  fuseki::CategoryMask categories = 0;
  char winner = 0;  // 'B', 'W' or 0
  int year = 0;     // 0 when unknown
  std::string black_player;
  std::string white_player;
  // The formation categories White built (the others were Black's choice).
  fuseki::CategoryMask white_formations = 0;
  // The opening key and line (empty for unclassified games).
  std::string opening;
  std::string line;
};

// The openings of a games collection, classified once and kept in step with it, in two tables of
// the collection file: Fuseki_Openings (one row per game: its categories, its opening key and
// line, winner, year and players) and Fuseki_State (the collection's size and newest Game_ID the
// rows reflect, and the category summaries as JSON). Game ids only grow, so a refresh classifies
// the games newer than the newest row and drops the rows of deleted games.
//
// The store works on a connection it does not own; a refresh writes in one transaction per batch
// of games. A collection that cannot be written is summed up in memory (load after refresh then
// reads what the refresh computed). Not thread-safe: use one store per thread.
class FusekiOpeningStore {
 public:
  // Bumped when the rules change, so stored classifications are redone.
  static constexpr int kRulesVersion = 1;

  using Progress = std::function<void(std::size_t done, std::size_t total)>;

  // Creates the tables when the file can be written.
  explicit FusekiOpeningStore(SQLite::Database& collection);

  // True when the stored rows and summaries reflect the collection as it is (same number of
  // games, same newest game, same rules). Cheap: two aggregate reads.
  bool is_current();

  // Classifies the games that have no row, drops the rows of deleted games and recomputes the
  // summaries. `cancel` is polled between batches; a cancelled refresh keeps the batches done
  // and returns false. Database errors propagate.
  bool refresh(const Progress& progress = nullptr, const std::atomic<bool>* cancel = nullptr);

  // The summaries the last refresh computed, else the stored ones; absent when there are none
  // (check is_current() to know whether stored ones are up to date).
  std::optional<FusekiSummaries> load_summaries();

  // Every game's facts, by Game_ID.
  std::vector<FusekiGameFacts> load_facts();

  // The winner of a result text ("B+R" → 'B', "W+3.5" → 'W'), 0 for anything else.
  static char winner_of(const std::string& result);
  // The first plausible year (1600..2999) in a date text, 0 when none.
  static int year_of(const std::string& date);

 private:
  void ensure_schema();
  FusekiSummaries compute_summaries();

  SQLite::Database& db_;
  bool writable_ = true;
  std::optional<FusekiSummaries> computed_;
  // The facts of a collection that cannot be written, from the last refresh.
  std::vector<FusekiGameFacts> memory_facts_;
};

// Sums up a set of games (the hits of a position) as a category summary without openings.
// Sums up a set of games (the hits of a position): counts, wins, the players of `chooser`'s
// colour ('B' or 'W') and the years; no openings.
FusekiCategorySummary summarize_games(const std::vector<const FusekiGameFacts*>& games,
                                      char chooser);

}  // namespace vemu

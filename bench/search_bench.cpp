// Position and pattern search over the 100,000 games of the Tygem archive (or, when the shared
// data is absent, 5,000 generated games): building the position index for a collection that has
// none, whole-board searches of positions from the first 80 moves, and 7x7 corner and anywhere
// pattern searches. The collection is imported once into the temporary folder and kept there
// between runs (delete vemu_search_bench to start again).
//
//   build-rel/bin/search_bench --benchmark_filter=. --benchmark_repetitions=1

#include <benchmark/benchmark.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/search/game_moves.h"
#include "core/search/pattern.h"
#include "core/search/position_key.h"
#include "storage/games/games_database.h"
#include "storage/search/position_index.h"
#include "storage/search/position_index_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace vemu::search;

fs::path work_dir() { return fs::temp_directory_path() / "vemu_search_bench"; }

fs::path archive() { return fs::path(VEMU_SHARED_DATA_DIR) / "tygem-100k" / "tygem100k.zip"; }

// The collection with its index (imported once).
const fs::path& collection() {
  static const fs::path path = [] {
    fs::create_directories(work_dir());
    const fs::path db = work_dir() / "games.db";
    if (!fs::exists(db)) {
      vemu::GamesDatabase games(db);
      if (fs::exists(archive())) {
        games.import_zip_file(archive());
      } else {
        std::mt19937 random(7);
        for (int g = 0; g < 5000; ++g) {
          std::string sgf = "(;GM[1]SZ[19]RE[B+R]";
          for (int m = 0; m < 200; ++m) {
            sgf += std::string(";") + (m % 2 == 0 ? "B" : "W") + "[" +
                   static_cast<char>('a' + random() % 19) + static_cast<char>('a' + random() % 19) +
                   "]";
          }
          games.add_game(sgf + ")");
        }
      }
    }
    PositionIndex(db).ensure_built({}, nullptr);
    return db;
  }();
  return path;
}

// Positions of the first 80 moves of games spread over the collection.
std::vector<std::vector<SearchMove>> sample_positions() {
  vemu::GamesDatabase games(collection());
  std::vector<std::vector<SearchMove>> out;
  SQLite::Statement query(games.connection(),
                          "SELECT Game_Record FROM Games WHERE Game_ID % 997 = 1");
  std::mt19937 random(3);
  while (query.executeStep()) {
    const auto packed_game = pack_game("", query.getColumn(0).getString(), 19);
    if (!packed_game || packed_game->empty()) continue;
    const std::vector<PackedMove>& packed = *packed_game;
    std::vector<SearchMove> line;
    for (const PackedMove m : packed) {
      if (!is_setup(m)) line.push_back(unpack_move(m));
    }
    const std::size_t length = 1 + random() % std::min<std::size_t>(80, line.size());
    line.resize(std::min(line.size(), length));
    out.push_back(line);
  }
  return out;
}

void BM_IndexBuild(benchmark::State& state) {
  const fs::path copy = work_dir() / "unindexed.db";
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(collection(), copy, fs::copy_options::overwrite_existing);
    {
      vemu::GamesDatabase games(copy);
      games.connection().exec(
          "DROP TABLE Position_Games; DROP TABLE Position_Keys; DROP TABLE IF EXISTS "
          "Position_Layout; VACUUM");
    }
    const auto before = fs::file_size(copy);
    state.ResumeTiming();
    PositionIndex index(copy);
    index.ensure_built({}, nullptr);
    state.PauseTiming();
    {
      vemu::GamesDatabase games(copy);
      games.connection().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    const auto after = fs::file_size(copy);
    state.counters["collection_MB"] = static_cast<double>(before) / 1e6;
    state.counters["index_MB"] = static_cast<double>(after - before) / 1e6;
    state.counters["index_share_%"] =
        100.0 * static_cast<double>(after - before) / static_cast<double>(before);
    state.ResumeTiming();
  }
  fs::remove(copy);
}
BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(1);

// The stored texts of every game, as an import hands them to the index.
struct StoredGame {
  std::string sgf;
  std::string main_line;
  int board_size = 19;
  std::string result;
};

const std::vector<StoredGame>& stored_games() {
  static const std::vector<StoredGame> games = [] {
    std::vector<StoredGame> out;
    vemu::GamesDatabase games(collection());
    SQLite::Statement query(games.connection(),
                            "SELECT SGF, Game_Record, Board_Size, Result FROM Games");
    while (query.executeStep()) {
      out.push_back({query.getColumn(0).getString(), query.getColumn(1).getString(),
                     query.getColumn(2).isNull() ? 19 : query.getColumn(2).getInt(),
                     query.getColumn(3).getString()});
    }
    return out;
  }();
  return games;
}

// What an import's reading thread adds for the index: packing, replaying and encoding every game.
void BM_PrepareGames(benchmark::State& state) {
  const std::vector<StoredGame>& games = stored_games();
  std::size_t entries = 0;
  for (auto _ : state) {
    for (const StoredGame& game : games) {
      const PreparedGame prepared =
          PositionIndexWriter::prepare(game.sgf, game.main_line, game.board_size, game.result);
      entries += prepared.entries.size();
      benchmark::DoNotOptimize(prepared);
    }
  }
  state.counters["games"] = static_cast<double>(games.size());
  state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_PrepareGames)->Unit(benchmark::kMillisecond)->Iterations(3);

// What an import's database thread adds for the index: keeping the prepared games and writing
// them out, in a new collection file (the games themselves are not stored).
void BM_WriteIndex(benchmark::State& state) {
  const std::vector<StoredGame>& games = stored_games();
  std::vector<PreparedGame> prepared;
  const fs::path copy = work_dir() / "index_only.db";
  for (auto _ : state) {
    state.PauseTiming();
    prepared.clear();
    for (const StoredGame& game : games) {
      prepared.push_back(
          PositionIndexWriter::prepare(game.sgf, game.main_line, game.board_size, game.result));
    }
    fs::remove(copy);
    SQLite::Database db(copy, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // The settings of a games collection during an import.
    db.exec("PRAGMA page_size=16384; PRAGMA temp_store=MEMORY; PRAGMA cache_size=-16384");
    state.ResumeTiming();
    {
      SQLite::Transaction transaction(db);
      PositionIndexWriter writer(db);
      std::int64_t id = 0;
      for (const PreparedGame& game : prepared) writer.add(++id, game);
      writer.flush();
      transaction.commit();
    }
  }
  fs::remove(copy);
}
BENCHMARK(BM_WriteIndex)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);

void BM_WholeBoardSearch(benchmark::State& state) {
  static const std::vector<std::vector<SearchMove>> positions = sample_positions();
  PositionIndex index(collection());
  std::size_t i = 0;
  double worst_ms = 0;
  std::size_t hits = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const SearchResult result = index.search_position(positions[i % positions.size()], {});
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    worst_ms = std::max(worst_ms, ms);
    hits += result.total_hits;
    benchmark::DoNotOptimize(result);
    ++i;
  }
  state.counters["worst_ms"] = worst_ms;
  state.counters["positions"] = static_cast<double>(positions.size());
  state.counters["hits_per_search"] = static_cast<double>(hits) / static_cast<double>(i);
}
BENCHMARK(BM_WholeBoardSearch)->Unit(benchmark::kMillisecond);

// The most frequent positions: the empty board and one stone on the 4-4 point.
void BM_WholeBoardSearchCrowded(benchmark::State& state) {
  PositionIndex index(collection());
  const std::vector<SearchMove> query =
      state.range(0) == 0 ? std::vector<SearchMove>{} : std::vector<SearchMove>{{'B', 15, 3}};
  for (auto _ : state) {
    const SearchResult result = index.search_position(query, {true, 0});
    state.counters["hits"] = static_cast<double>(result.total_hits);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_WholeBoardSearchCrowded)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A 4-4 stone with the low knight's approach, as a 7x7 upper-right corner.
const char* kCorner7x7 =
    "at ma\n"
    "? ? . . . . .\n"
    "? ? . . . . .\n"
    "? ? . . . . .\n"
    "? ? . X . . .\n"
    "? ? . . . . .\n"
    "? ? . . O . .\n"
    "? ? ? ? ? ? ?\n";

void BM_PatternSearch(benchmark::State& state) {
  PositionIndex index(collection());
  Pattern pattern = parse_pattern(kCorner7x7);
  pattern.anywhere = state.range(0) == 1;
  for (auto _ : state) {
    const SearchResult result = index.search_pattern(pattern, {state.range(1) == 1, 0});
    state.counters["games"] = static_cast<double>(result.games);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_PatternSearch)
    ->ArgNames({"anywhere", "swap"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();

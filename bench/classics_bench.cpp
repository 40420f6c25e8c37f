// Importing the bundled classic games (data/games/classic_games.zip, copied beside the programs)
// into an empty collection: the games window's import job (worker thread path: its own
// connection, commits every 500 games, a cancel check before each game) and the store's own ZIP
// import that `vemu import --classics` uses. Target: at most 1 s.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/util/paths.h"
#include "storage/games/classic_games.h"
#include "storage/games/games_database.h"
#include "storage/games/games_import_job.h"

namespace {

namespace fs = std::filesystem;

fs::path fresh_collection() {
  const fs::path dir = fs::temp_directory_path() / "vemu-classics-bench";
  fs::create_directories(dir);
  const fs::path db = dir / "games.db";
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    fs::remove(db.string() + suffix);
  }
  return db;
}

const vemu::ClassicGames& classics() {
  static const vemu::ClassicGames games = [] {
    vemu::ClassicGames found = vemu::ClassicGames::inspect();
    if (!found.available()) throw std::runtime_error(*found.problem);
    return found;
  }();
  return games;
}

template <typename Import>
void run(benchmark::State& state, Import import) {
  int imported = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path db = fresh_collection();
    state.ResumeTiming();
    imported = import(db);
  }
  if (imported != classics().game_count) {
    state.SkipWithError("not every classic game was imported");
  }
  state.counters["games"] = imported;
  state.counters["games/s"] =
      benchmark::Counter(imported, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ImportClassicsWindowJob(benchmark::State& state) {
  run(state, [](const fs::path& db) {
    return vemu::GamesImportJob(db)
        .import_zip(classics().archive, nullptr, [] { return false; })
        .report.imported;
  });
}
BENCHMARK(BM_ImportClassicsWindowJob)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ImportClassicsCommandLine(benchmark::State& state) {
  run(state, [](const fs::path& db) {
    vemu::GamesDatabase collection(db);
    return collection.import_zip_file(classics().archive).imported;
  });
}
BENCHMARK(BM_ImportClassicsCommandLine)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

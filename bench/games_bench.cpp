// Import throughput and search speed of the game collection on the real collections beside the
// project: a ZIP and a folder of the same 10,000 games, the whole 100,000-game archive, the nested
// CWI folders, and searches over the 100,000-row collection.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "storage/games/games_database.h"
#include "storage/games/zip_archive.h"

namespace {

namespace fs = std::filesystem;

const fs::path kData = VEMU_SHARED_DATA_DIR;
const fs::path kTygem = kData / "tygem-100k" / "tygem100k.zip";

fs::path work_dir() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / "vemu-games-bench";
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// The -wal and -shm files go with the database, because SQLite could otherwise pair a leftover
// journal with the new file of the same name. A file that does not exist is no error for
// fs::remove.
void remove_database(const fs::path& db) {
  for (const char* suffix : {"", "-wal", "-shm"}) {
    fs::remove(db.string() + suffix);
  }
}

// The first 10,000 games of the large archive, once as a ZIP and once as a folder of files.
struct TenThousand {
  fs::path zip;
  fs::path folder;
  std::vector<fs::path> files;
};

// Built on the first call and shared by the ZIP and the folder benchmark, so both import the same
// games. It opens the large archive, so callers check data_present() first.
const TenThousand& ten_thousand() {
  static const TenThousand sample = [] {
    TenThousand s;
    s.zip = work_dir() / "tygem10k.zip";
    s.folder = work_dir() / "tygem10k";
    // Clears what an earlier run left, so the folder holds this sample only.
    fs::remove_all(s.folder);
    fs::create_directories(s.folder);
    const vemu::ZipArchive source(kTygem);
    std::vector<std::string> names;
    std::vector<std::string> bodies;
    // Stops at 10,000 members, or earlier when the archive has fewer.
    for (std::uint64_t i = 0; i < source.size() && names.size() < 10000; ++i) {
      names.push_back(source.name(i));
      bodies.push_back(source.read(i, vemu::GamesDatabase::kMaxZipMemberBytes));
      const fs::path file = s.folder / names.back();
      // The temporary stream closes at the end of the statement, so each file is completely
      // written before an import reads it. Binary mode keeps the game's bytes unchanged.
      std::ofstream(file, std::ios::binary) << bodies.back();
      s.files.push_back(file);
    }
    int error = 0;
    // ZIP_TRUNCATE discards the contents of an archive left by an earlier run; without it the new
    // members would be added to the old ones.
    zip_t* out = zip_open(s.zip.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (out == nullptr) throw std::runtime_error("cannot create " + s.zip.string());
    for (std::size_t i = 0; i < names.size(); ++i) {
      // The last argument 0 leaves the buffer with the caller, and libzip reads it only in
      // zip_close. So `bodies` has to stay alive and unchanged until then, which is why the texts
      // are all kept in memory.
      zip_source_t* src = zip_source_buffer(out, bodies[i].data(), bodies[i].size(), 0);
      if (src == nullptr || zip_file_add(out, names[i].c_str(), src, 0) < 0) {
        throw std::runtime_error("cannot add " + names[i]);
      }
    }
    // The archive is written here, not while members are added, so a full disk, for example, shows
    // up as a failure of this call.
    if (zip_close(out) != 0) throw std::runtime_error("cannot write " + s.zip.string());
    return s;
  }();
  return sample;
}

// Marking the state as skipped does not leave the benchmark function, so the caller has to return
// when this is false.
bool data_present(benchmark::State& state) {
  if (!fs::exists(kTygem)) {
    state.SkipWithError("shared data not present");
    return false;
  }
  return true;
}

// Runs one import per iteration into a new file; the time includes opening and closing the
// collection (the final checkpoint of the journal).
template <typename Import>
void run_import(benchmark::State& state, const Import& import) {
  const fs::path db_path = work_dir() / "import.db";
  std::int64_t games = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration starts without a database; games kept from the previous one would be met
    // again as duplicates and change what is measured. The deletion itself is not timed.
    remove_database(db_path);
    state.ResumeTiming();
    vemu::ZipImportReport report;
    {
      // The inner block destroys the collection while the clock still runs. The report is declared
      // outside it because the counters are read afterwards.
      vemu::GamesDatabase db(db_path);
      report = import(db);
    }
    // Summed over the iterations, since the items rate divides by the time of all of them: three
    // imports of 10,000 games count as 30,000. The counters below are overwritten and show the
    // last import.
    games += report.total;
    state.counters["imported"] = report.imported;
    state.counters["duplicates"] = report.duplicates;
    state.counters["errors"] = static_cast<double>(report.errors.size());
  }
  state.SetItemsProcessed(games);
  remove_database(db_path);
}

void BM_ImportZip10k(benchmark::State& state) {
  if (!data_present(state)) return;
  const auto& sample = ten_thousand();
  run_import(state, [&](vemu::GamesDatabase& db) { return db.import_zip_file(sample.zip); });
}
// Wall-clock time is used because an import also waits for the disk, which CPU time would leave
// out.
BENCHMARK(BM_ImportZip10k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ImportFolder10k(benchmark::State& state) {
  if (!data_present(state)) return;
  const auto& sample = ten_thousand();
  run_import(state, [&](vemu::GamesDatabase& db) { return db.import_sgf_files(sample.files); });
}
BENCHMARK(BM_ImportFolder10k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ImportZip100k(benchmark::State& state) {
  if (!data_present(state)) return;
  run_import(state, [](vemu::GamesDatabase& db) { return db.import_zip_file(kTygem); });
}
BENCHMARK(BM_ImportZip100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ImportCwiFolders(benchmark::State& state) {
  if (!data_present(state)) return;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(kData / "cwi-brouwer" / "games")) {
    if (entry.is_regular_file() && entry.path().extension() == ".sgf") {
      files.push_back(entry.path());
    }
  }
  // The directory iterator gives no fixed order; sorting makes every run import the files in the
  // same sequence.
  std::sort(files.begin(), files.end());
  run_import(state, [&](vemu::GamesDatabase& db) { return db.import_sgf_files(files); });
}
BENCHMARK(BM_ImportCwiFolders)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The 100,000-game collection, imported once for all search benchmarks.
vemu::GamesDatabase& search_collection() {
  // Kept open until the program ends, so the searches share one connection. The file stays in the
  // temporary folder, and a later run with enough games in it skips the import.
  static const std::unique_ptr<vemu::GamesDatabase> db = [] {
    const fs::path path = work_dir() / "search.db";
    auto opened = std::make_unique<vemu::GamesDatabase>(path);
    // A new file counts 0 games and an interrupted import may hold too few, say 40,000; both are
    // rebuilt from nothing. The limit is a little under 100,000, so a collection slightly short of
    // that is still accepted.
    if (opened->get_game_count() < 99000) {
      // Closed before its files are deleted, so that no open connection is left on the removed
      // database.
      opened->close();
      remove_database(path);
      opened = std::make_unique<vemu::GamesDatabase>(path);
      opened->import_zip_file(kTygem);
    }
    return opened;
  }();
  return *db;
}

void run_search(benchmark::State& state, const vemu::GameSearch& search) {
  if (!data_present(state)) return;
  // Fetched before the loop, so a first-time import is not part of the measured search time.
  auto& db = search_collection();
  std::size_t rows = 0;
  for (auto _ : state) {
    rows = db.search_games(search).size();
    // Keeps the compiler from dropping a result that the loop itself does not use.
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = static_cast<double>(rows);
}

void BM_SearchAnyPlayer100k(benchmark::State& state) {
  vemu::GameSearch search;
  search.any_player = "lee";
  run_search(state, search);
}
BENCHMARK(BM_SearchAnyPlayer100k)->Unit(benchmark::kMillisecond);

void BM_SearchFrequentBlackPlayer100k(benchmark::State& state) {
  vemu::GameSearch search;
  search.black_player = "joonki";
  run_search(state, search);
}
BENCHMARK(BM_SearchFrequentBlackPlayer100k)->Unit(benchmark::kMillisecond);

void BM_SearchPlayerAndDate100k(benchmark::State& state) {
  vemu::GameSearch search;
  // A one-letter name combined with half a year of dates and a sort by date, so several conditions
  // are measured in one query.
  search.any_player = "a";
  search.date_from = "2006-01-01";
  search.date_to = "2006-06-30";
  search.sort_by = "Game_Date";
  run_search(state, search);
}
BENCHMARK(BM_SearchPlayerAndDate100k)->Unit(benchmark::kMillisecond);

void BM_AllGamesDefault100k(benchmark::State& state) {
  vemu::GameSearch search;
  // No filter is set, only the row limit, so the cost is that of listing at most 700 games from
  // the whole collection.
  search.limit = 700;
  run_search(state, search);
}
BENCHMARK(BM_AllGamesDefault100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

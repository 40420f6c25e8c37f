// The fuseki mode over the 100,000 games of tygem-100k: entering the mode once the position index
// and the opening categories exist, a click on a letter until the next position, its letters and
// its lists are drawn, and classifying the openings of the whole collection from scratch. The
// collection is imported once into a file under the temporary folder and reused by later runs;
// without the shared data the benchmarks are skipped.
#include <benchmark/benchmark.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <QCoreApplication>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/util/paths.h"
#include "gui/fuseki/fuseki_mode.h"
#include "gui/toolkit/manual_scheduler.h"
#include "gui/toolkit/scripted_prompts.h"
#include "quietly.h"
#include "storage/fuseki/fuseki_opening_store.h"
#include "storage/fuseki/index_position_source.h"
#include "storage/games/games_database.h"

namespace {

namespace fs = std::filesystem;

const fs::path kBenchHome = fs::temp_directory_path() / "vemu-fuseki-bench";
const fs::path kCollection = kBenchHome / ".vemu" / "games.db";

// Makes the collection hold the 100k games with their position index and opening categories;
// false when the shared data is absent.
bool prepare_collection() {
  const fs::path zip = fs::path(VEMU_SHARED_DATA_DIR) / "tygem-100k" / "tygem100k.zip";
  std::error_code ec;
  fs::create_directories(kBenchHome / "install", ec);
  setenv("HOME", kBenchHome.c_str(), 1);
  vemu::paths::set_install_dir(kBenchHome / "install");
  if (!(fs::exists(kCollection, ec) &&
        vemu::GamesDatabase(kCollection).get_game_count() >= 99000)) {
    if (!fs::exists(zip, ec)) {
      return false;
    }
    fs::remove(kCollection, ec);
    vemu::GamesDatabase(kCollection).import_zip_file(zip);
  }
  vemu::IndexPositionSource::open(kCollection, nullptr, nullptr);
  vemu::GamesDatabase games(kCollection);
  vemu::FusekiOpeningStore store(games.connection());
  if (!store.is_current()) {
    store.refresh();
  }
  return true;
}

bool collection_ready() {
  static const bool ready = prepare_collection();
  return ready;
}

bool skipped_without_collection(benchmark::State& state) {
  if (collection_ready()) return false;
  state.SkipWithError("shared data not present");
  return true;
}

struct Quiet {
  vemu::ScriptedPrompts prompts;
  vemu::ScopedPrompts prompts_installed{prompts};
  vemu::ManualScheduler scheduler;
  vemu::ScopedScheduler scheduler_installed{scheduler};
};

vemu::FusekiModeOptions bench_options() {
  vemu::FusekiModeOptions options;
  options.collection = kCollection;
  options.study_database = kBenchHome / "study.db";
  return options;
}

// Builds the mode and waits until its categories, board, letters and lists are shown.
vemu::FusekiMode* enter(QWidget& frame) {
  auto* mode = new vemu::FusekiMode(&frame, nlohmann::json::object(), bench_options());
  if (mode->loader() != nullptr) {
    mode->loader()->wait_for_worker();
    mode->loader()->poll();
  }
  return mode;
}

void close(QWidget& frame, vemu::FusekiMode* mode) {
  mode->destroy();
  delete mode;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  (void)frame;
}

void BM_EnterFusekiMode(benchmark::State& state) {
  if (skipped_without_collection(state)) return;
  Quiet quiet;
  quietly([&] {
    for (auto _ : state) {
      QWidget frame;
      vemu::FusekiMode* mode = enter(frame);
      benchmark::DoNotOptimize(mode->position().games);
      state.PauseTiming();
      if (!mode->ready()) state.SkipWithError("the mode did not get ready");
      close(frame, mode);
      state.ResumeTiming();
    }
  });
}
BENCHMARK(BM_EnterFusekiMode)->Unit(benchmark::kMillisecond)->Iterations(5);

// A click on letter A at each of the first eight positions of the Low Chinese's most frequent
// opening, in turn.
void BM_ClickLetter(benchmark::State& state) {
  if (skipped_without_collection(state)) return;
  Quiet quiet;
  std::size_t games = 0;
  quietly([&] {
    QWidget frame;
    vemu::FusekiMode* mode = enter(frame);
    mode->_show_category("🔷 Low Chinese");
    const vemu::fuseki::Line opening = mode->line();
    int step = 0;
    for (auto _ : state) {
      state.PauseTiming();
      mode->_nav_first();
      for (int i = 0; i < step; ++i) mode->_nav_next();
      state.ResumeTiming();
      mode->_play_letter('A');
      games += mode->position().games;
      state.PauseTiming();
      step = (step + 1) % static_cast<int>(std::max<std::size_t>(1, opening.size()));
      // Back on the opening's own line for the next round.
      mode->_show_category("🔷 Low Chinese");
      state.ResumeTiming();
    }
    close(frame, mode);
  });
  state.counters["games_per_position"] =
      benchmark::Counter(static_cast<double>(games), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ClickLetter)->Unit(benchmark::kMillisecond)->Iterations(40);

// Classifying every game's opening and summing up the categories, from an empty store.
void BM_ClassifyCollection(benchmark::State& state) {
  if (skipped_without_collection(state)) return;
  vemu::GamesDatabase games(kCollection);
  for (auto _ : state) {
    state.PauseTiming();
    games.connection().exec("DELETE FROM Fuseki_Openings");
    games.connection().exec("DELETE FROM Fuseki_State");
    state.ResumeTiming();
    vemu::FusekiOpeningStore store(games.connection());
    benchmark::DoNotOptimize(store.refresh());
  }
}
BENCHMARK(BM_ClassifyCollection)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

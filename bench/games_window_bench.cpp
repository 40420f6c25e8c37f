// The games window over a large collection (the 100,000 games of tygem-100k): opening it with
// "All games" off, turning "All games" on, one filter keystroke over the whole collection and a
// change of the sort key. The collection is imported once into a file under the temporary folder
// and reused by later runs; without the shared data the benchmarks are skipped.
#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/util/paths.h"
#include "gui/games/game_list_model.h"
#include "gui/games/study_games_main_window.h"
#include "gui/toolkit/manual_scheduler.h"
#include "gui/toolkit/scripted_prompts.h"
#include "storage/games/games_database.h"

namespace {

namespace fs = std::filesystem;

const fs::path kBenchHome = fs::temp_directory_path() / "vemu-games-window-bench";

// Makes HOME/.vemu/games.db hold the 100k collection; false when the shared data is absent.
bool prepare_collection() {
  const fs::path zip = fs::path(VEMU_SHARED_DATA_DIR) / "tygem-100k" / "tygem100k.zip";
  const fs::path db = kBenchHome / ".vemu" / "games.db";
  std::error_code ec;
  fs::create_directories(kBenchHome / "install", ec);
  setenv("HOME", kBenchHome.c_str(), 1);
  vemu::paths::set_install_dir(kBenchHome / "install");
  if (fs::exists(db, ec) && vemu::GamesDatabase(db).get_game_count() >= 99000) {
    return true;
  }
  if (!fs::exists(zip, ec)) {
    return false;
  }
  fs::remove(db, ec);
  vemu::GamesDatabase(db).import_zip_file(zip);
  return true;
}

bool collection_ready() {
  static const bool ready = prepare_collection();
  return ready;
}

// Test doubles so that nothing blocks; the benchmarks never show a box.
// Marks the benchmark skipped when the shared collection is missing.
bool skipped_without_collection(benchmark::State& state) {
  if (collection_ready()) return false;
  state.SkipWithError("shared data not present");
  return true;
}

void show_all_games(vemu::StudyGamesMainWindow& window) {
  window.findChild<QCheckBox*>("all_games_check")->setChecked(true);
}

struct Quiet {
  vemu::ScriptedPrompts prompts;
  vemu::ScopedPrompts prompts_installed{prompts};
  vemu::ManualScheduler scheduler;
  vemu::ScopedScheduler scheduler_installed{scheduler};
};

void BM_OpenWindowRecentGames(benchmark::State& state) {
  if (skipped_without_collection(state)) return;
  Quiet quiet;
  for (auto _ : state) {
    auto window = std::make_unique<vemu::StudyGamesMainWindow>();
    benchmark::DoNotOptimize(window->game_list_model().rowCount());
    state.PauseTiming();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenWindowRecentGames)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TurnAllGamesOn(benchmark::State& state) {
  if (skipped_without_collection(state)) return;
  Quiet quiet;
  vemu::StudyGamesMainWindow window;
  auto* all = window.findChild<QCheckBox*>("all_games_check");
  for (auto _ : state) {
    all->setChecked(true);
    benchmark::DoNotOptimize(window.game_list_model().rowCount());
    state.counters["games"] = window.game_list_model().total();
    state.PauseTiming();
    all->setChecked(false);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TurnAllGamesOn)->Unit(benchmark::kMillisecond)->Iterations(5);

// One keystroke each: the filter grows from "l" to "lee" and shrinks back, over all games.
void BM_FilterKeystrokeAllGames(benchmark::State& state) {
  if (skipped_without_collection(state)) return;
  Quiet quiet;
  vemu::StudyGamesMainWindow window;
  show_all_games(window);
  auto* entry = window.findChild<QLineEdit*>("filter_entry");
  const QString texts[] = {"l", "le", "lee", "le", "l", ""};
  std::size_t i = 0;
  for (auto _ : state) {
    entry->setText(texts[i++ % std::size(texts)]);
    window._apply_filter();
    benchmark::DoNotOptimize(window.game_list_model().rowCount());
  }
}
BENCHMARK(BM_FilterKeystrokeAllGames)->Unit(benchmark::kMillisecond);

// A change of the sort key over all games: id, black, white, date, round and round.
void BM_SortChangeAllGames(benchmark::State& state) {
  if (skipped_without_collection(state)) return;
  Quiet quiet;
  vemu::StudyGamesMainWindow window;
  show_all_games(window);
  auto* sort = window.findChild<QComboBox*>("sort_combo");
  int key = 0;
  for (auto _ : state) {
    key = (key + 1) % sort->count();
    sort->setCurrentIndex(key);  // runs _apply_filter
    benchmark::DoNotOptimize(window.game_list_model().rowCount());
  }
}
BENCHMARK(BM_SortChangeAllGames)->Unit(benchmark::kMillisecond);

// The first sort by a name after the list was loaded: nothing cached yet.
void BM_FirstSortByNameAllGames(benchmark::State& state) {
  if (skipped_without_collection(state)) return;
  Quiet quiet;
  vemu::StudyGamesMainWindow window;
  show_all_games(window);
  auto* sort = window.findChild<QComboBox*>("sort_combo");
  for (auto _ : state) {
    state.PauseTiming();
    sort->blockSignals(true);
    sort->setCurrentIndex(0);
    sort->blockSignals(false);
    window._load_game_list();
    state.ResumeTiming();
    sort->setCurrentIndex(1);  // "black"
    benchmark::DoNotOptimize(window.game_list_model().rowCount());
  }
}
BENCHMARK(BM_FirstSortByNameAllGames)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

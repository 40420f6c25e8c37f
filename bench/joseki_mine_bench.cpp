// Mining joseki trees from the real collections beside the project, from the files on disk to the
// built tree, as `vemu joseki-mine` does it: the CWI folder (target under 2 s) and the 100,000
// games of the Tygem archive (target under 20 s) on two worker threads.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/joseki/joseki_miner.h"
#include "storage/joseki/game_text_source.h"

namespace {

namespace fs = std::filesystem;

void mine(benchmark::State& state, const fs::path& source, int min_games) {
  if (!fs::exists(source)) {
    state.SkipWithError("shared data not present");
    return;
  }
  std::int64_t games = 0;
  std::int64_t moves = 0;
  for (auto _ : state) {
    vemu::GameTextSource texts({source});
    vemu::JosekiMiner miner({.min_games = min_games, .max_moves = 30});
    miner.mine([&texts](std::string& text) { return texts.next(text); }, 2);
    const vemu::MinedMove root = miner.build_tree();
    games = miner.stats().games_read;
    moves = vemu::JosekiMiner::count_moves(root);
  }
  state.counters["games"] = static_cast<double>(games);
  state.counters["tree_moves"] = static_cast<double>(moves);
  state.counters["games/s"] =
      benchmark::Counter(static_cast<double>(games) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path data = VEMU_SHARED_DATA_DIR;
  benchmark::RegisterBenchmark("mine/cwi", mine, data / "cwi-brouwer", 5)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("mine/tygem", mine, data / "tygem-100k" / "tygem100k.zip", 50)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

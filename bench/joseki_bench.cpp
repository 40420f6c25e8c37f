// Speed of joseki position hashing, joseki pattern parsing, tree lookups and pattern import.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/joseki/joseki_sgf_parser.h"
#include "core/joseki/zobrist_hasher.h"
#include "storage/joseki/joseki_importer.h"
#include "storage/joseki/vemu_joseki_tree.h"

namespace {

// A 30-move line in the upper-right corner (1-based points), one tenuki included.
const std::vector<std::pair<int, int>> kLine{
    {16, 4}, {17, 6}, {15, 6}, {17, 3}, {17, 4}, {18, 4},  {18, 5},  {16, 3},  {18, 3},  {15, 3},
    {16, 2}, {14, 4}, {15, 7}, {17, 8}, {0, 0},  {14, 3},  {13, 3},  {14, 2},  {13, 2},  {12, 3},
    {13, 4}, {14, 5}, {16, 8}, {17, 9}, {16, 9}, {17, 10}, {16, 10}, {17, 11}, {15, 11}, {18, 7}};

// Colours come from the index alone, so the tenuki entry {0, 0} takes a turn like any other move:
// it stands at index 14 and counts as Black's, and {14, 3} at index 15 is White's again.
std::vector<vemu::ZobristHasher::Move> line_moves() {
  std::vector<vemu::ZobristHasher::Move> moves;
  for (const auto& [x, y] : kLine) {
    moves.push_back(
        {x, y, moves.size() % 2 == 0 ? vemu::ZobristHasher::BLACK : vemu::ZobristHasher::WHITE});
  }
  return moves;
}

void BM_ComputePositionHash30Moves(benchmark::State& state) {
  const auto moves = line_moves();
  for (auto _ : state) benchmark::DoNotOptimize(vemu::compute_position_hash(moves));
}
BENCHMARK(BM_ComputePositionHash30Moves);

void BM_HashAfterDepth30InTree(benchmark::State& state) {
  const auto file = std::filesystem::temp_directory_path() / "vemu_joseki_bench.db";
  // A database left by an interrupted run would otherwise be opened with its old moves still in
  // it.
  std::filesystem::remove(file);
  {
    vemu::VemuJosekiTree tree(file);
    std::optional<vemu::VemuJosekiTree::MoveId> parent;
    // Stops one short of the end: the first 29 moves are stored as a chain, each under the id of
    // the one before, and the 30th is only handed to the timed call. The empty `parent` makes the
    // first move a root.
    for (std::size_t i = 0; i + 1 < kLine.size(); ++i) {
      parent = tree.add_child(parent, kLine[i].first, kLine[i].second);
    }
    for (auto _ : state) {
      benchmark::DoNotOptimize(
          tree.position_hash_after(parent, kLine.back().first, kLine.back().second));
    }
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_HashAfterDepth30InTree);

void BM_ParseJosekiDictionary(benchmark::State& state) {
  const auto file = std::filesystem::path(VEMU_SHARED_DATA_DIR) / "pachi-joseki" / "joseki_44.sgf";
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    state.SkipWithError("shared data not present");
    return;
  }
  std::stringstream text;
  text << in.rdbuf();
  // The whole file is in memory before the loop starts, so disk reading is not timed.
  const std::string content = text.str();
  for (auto _ : state) {
    // A new parser per round keeps one parse from building on the last; its construction and
    // destruction are therefore timed too.
    vemu::JosekiSGFParser parser;
    benchmark::DoNotOptimize(&parser.parse(content));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * content.size()));
}
BENCHMARK(BM_ParseJosekiDictionary);

// A line of `moves` moves written as nested variations, "(;B[..](;W[..](;...", the points from a
// fixed walk over the whole board (stones get captured, a few positions repeat).
std::string deep_nested_pattern(std::int64_t moves) {
  std::string text = "(;GM[1]";
  unsigned state = 7;
  for (std::int64_t i = 0; i < moves; ++i) {
    // Unsigned arithmetic wraps, which keeps the walk well defined and the text the same on every
    // run. From 7 the first state is 3429651764; shifted by 8 and by 16 it leaves 6 and 6 modulo
    // 19, so the first move is B[gg].
    state = state * 1103515245U + 12345U;
    text += i % 2 == 0 ? "(;B[" : "(;W[";
    text += static_cast<char>('a' + (state >> 8) % 19);
    text += static_cast<char>('a' + (state >> 16) % 19);
    text += "]";
  }
  return text + ")";
}

// Importing a deep pattern into a fresh tree; the time per move stays flat as the line grows.
void BM_ImportDeepNestedPattern(benchmark::State& state) {
  const std::string text = deep_nested_pattern(state.range(0));
  const auto file = std::filesystem::temp_directory_path() / "vemu_joseki_import_bench.db";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(file);
    // Held by pointer so that the tree can be destroyed while the clock is paused, and before the
    // next round deletes its file.
    auto tree = std::make_unique<vemu::VemuJosekiTree>(file);
    state.ResumeTiming();
    benchmark::DoNotOptimize(vemu::JosekiImporter(*tree).import_text(text).moves_added);
    state.PauseTiming();
    tree.reset();
    state.ResumeTiming();
  }
  std::filesystem::remove(file);
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Runs with 1024, 4096 and 16384 moves and fits the times to a straight line in that length.
BENCHMARK(BM_ImportDeepNestedPattern)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 14)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();

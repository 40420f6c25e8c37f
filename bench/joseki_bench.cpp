// Speed of joseki position hashing, joseki pattern parsing and tree lookups.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/joseki/joseki_sgf_parser.h"
#include "core/joseki/zobrist_hasher.h"
#include "storage/joseki/vemu_joseki_tree.h"

namespace {

// A 30-move line in the upper-right corner (1-based points), one tenuki included.
const std::vector<std::pair<int, int>> kLine{
    {16, 4}, {17, 6}, {15, 6}, {17, 3}, {17, 4}, {18, 4},  {18, 5},  {16, 3},  {18, 3},  {15, 3},
    {16, 2}, {14, 4}, {15, 7}, {17, 8}, {0, 0},  {14, 3},  {13, 3},  {14, 2},  {13, 2},  {12, 3},
    {13, 4}, {14, 5}, {16, 8}, {17, 9}, {16, 9}, {17, 10}, {16, 10}, {17, 11}, {15, 11}, {18, 7}};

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
  std::filesystem::remove(file);
  {
    vemu::VemuJosekiTree tree(file);
    std::optional<vemu::VemuJosekiTree::MoveId> parent;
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
  const std::string content = text.str();
  for (auto _ : state) {
    vemu::JosekiSGFParser parser;
    benchmark::DoNotOptimize(&parser.parse(content));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * content.size()));
}
BENCHMARK(BM_ParseJosekiDictionary);

}  // namespace

BENCHMARK_MAIN();

// Throughput of the SGF reader (MB/s and games/s) and of replaying main lines on the board
// model with the full rules (moves/s), over the real collections beside the project when they
// are present (the CWI folder and the members of the Tygem archive), else over a generated
// collection.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/board/go_board.h"
#include "core/sgf/sgf_parser.h"

namespace {

namespace fs = std::filesystem;

// `bytes` is the sum of the sizes of `texts`; add_text keeps the two in step, and the MB/s figure
// rests on it.
struct Collection {
  std::string name;
  std::vector<std::string> texts;
  std::size_t bytes = 0;
};

// The size is taken before the move, which leaves `text` with unspecified contents.
void add_text(Collection& collection, std::string text) {
  collection.bytes += text.size();
  collection.texts.push_back(std::move(text));
}

// A missing folder gives an empty collection, which main drops. Subfolders are searched too, and
// the extension must match exactly, so "game.SGF" is passed over.
Collection load_folder(const std::string& name, const fs::path& folder) {
  Collection collection{name, {}, 0};
  if (!fs::exists(folder)) return collection;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().extension() != ".sgf") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    add_text(collection,
             std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  return collection;
}

// An archive that is missing or cannot be opened gives an empty collection, just as a missing
// folder does; a member that cannot be read is left out without stopping the rest.
Collection load_zip(const std::string& name, const fs::path& archive) {
  Collection collection{name, {}, 0};
  if (!fs::exists(archive)) return collection;
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
  if (zip == nullptr) return collection;
  const zip_int64_t entries = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < entries; ++i) {
    zip_stat_t stat;
    if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat) != 0) continue;
    const std::string member = stat.name;
    // The length test comes first because `size() - 4` would wrap around for a shorter name and
    // make substr throw.
    if (member.size() < 4 || member.substr(member.size() - 4) != ".sgf") continue;
    zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
    if (file == nullptr) continue;
    std::string text(static_cast<std::size_t>(stat.size), '\0');
    const zip_int64_t read = zip_fread(file, text.data(), stat.size);
    zip_fclose(file);
    // A failed read returns -1 and a short one fewer bytes than announced; either way the text is
    // dropped, so no half-filled buffer is counted.
    if (read == static_cast<zip_int64_t>(stat.size)) add_text(collection, std::move(text));
  }
  zip_close(zip);
  return collection;
}

// 2000 games of 250 random moves in the shape of a server export.
Collection generate() {
  Collection collection{"generated", {}, 0};
  // The fixed seed repeats the same games on each run, which keeps results comparable.
  std::mt19937 random(1);
  std::uniform_int_distribution<int> letter(0, 18);
  for (int game = 0; game < 2000; ++game) {
    std::string text = "(;GM[1]FF[4]SZ[19]PB[Black]PW[White]BR[9d]WR[9d]KM[6.5]RE[B+R]\n";
    for (int move = 0; move < 250; ++move) {
      text += move % 2 == 0 ? ";B[" : ";W[";
      text += static_cast<char>('a' + letter(random));
      text += static_cast<char>('a' + letter(random));
      text += ']';
    }
    text += ")\n";
    add_text(collection, std::move(text));
  }
  return collection;
}

// One iteration parses the entire collection, so both rates multiply the iteration count by the
// collection's totals. Only a pointer is passed, and the collection must outlive the run.
void parse_collection(benchmark::State& state, const Collection* collection) {
  const vemu::SGFParser parser;
  for (auto _ : state) {
    for (const std::string& text : collection->texts) {
      vemu::SGFSummary summary = parser.parse(text);
      benchmark::DoNotOptimize(summary);
    }
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(collection->bytes));
  state.counters["games/s"] = benchmark::Counter(
      iterations * static_cast<double>(collection->texts.size()), benchmark::Counter::kIsRate);
}

// A move already decoded to 1-based coordinates and a stone, so that the timed loop does no text
// work.
struct ReplayMove {
  int x;
  int y;
  vemu::Stone stone;
};

// Parses and decodes all games before the loop; only clearing the board and placing stones is
// timed.
void replay_main_lines(benchmark::State& state, const Collection* collection) {
  std::vector<std::vector<ReplayMove>> games;
  std::size_t moves = 0;
  const vemu::SGFParser parser;
  for (const std::string& text : collection->texts) {
    std::vector<ReplayMove> game;
    for (const vemu::SGFMove& move : parser.parse(text).moves) {
      // Passes put no stone on the board: they are written as an empty value or, in the older
      // 19x19 form, as "tt".
      if (move.point.size() != 2 || move.point == "tt") continue;
      // Letters count from 'a' as 1, so "pd" becomes x = 16, y = 4. Any colour other than "B" is
      // replayed as White.
      game.push_back({move.point[0] - 'a' + 1, move.point[1] - 'a' + 1,
                      move.color == "B" ? vemu::Stone::black() : vemu::Stone::white()});
    }
    // Counted before the move on the next line empties `game`.
    moves += game.size();
    games.push_back(std::move(game));
  }
  vemu::GoBoard board(19, 19);
  for (auto _ : state) {
    for (const std::vector<ReplayMove>& game : games) {
      // One board serves all games, so the stones of the previous game have to go first.
      board.clear_board();
      for (const ReplayMove& move : game) {
        // The result is not checked: moves/s counts each call, whatever the board answered.
        benchmark::DoNotOptimize(board.set_stone(move.x, move.y, move.stone));
      }
    }
  }
  state.counters["moves/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(moves),
                         benchmark::Counter::kIsRate);
}

}  // namespace

// Written out instead of using BENCHMARK_MAIN because the benchmarks' names and number depend on
// which collections were found at run time.
int main(int argc, char** argv) {
  const fs::path data = VEMU_SHARED_DATA_DIR;
  // The registered benchmarks keep pointers to these elements, so adding and erasing must be
  // finished before the registration loop; a later push_back could move the elements and leave the
  // pointers dangling.
  static std::vector<Collection> collections;
  collections.push_back(load_folder("cwi", data / "cwi-brouwer"));
  collections.push_back(load_zip("tygem", data / "tygem-100k" / "tygem100k.zip"));
  std::erase_if(collections, [](const Collection& c) { return c.texts.empty(); });
  // The generated games stand in only when neither real collection gave a text; with one of them
  // present, that one is measured alone.
  if (collections.empty()) collections.push_back(generate());

  for (const Collection& collection : collections) {
    std::cerr << collection.name << ": " << collection.texts.size() << " games, "
              << collection.bytes / 1e6 << " MB\n";
    benchmark::RegisterBenchmark(("parse/" + collection.name).c_str(), parse_collection,
                                 &collection)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("replay/" + collection.name).c_str(), replay_main_lines,
                                 &collection)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

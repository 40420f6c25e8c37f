// joseki-mine: a joseki tree of the corner sequences of game collections.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "command.h"
#include "core/joseki/joseki_miner.h"
#include "progress_bar.h"
#include "storage/joseki/game_text_source.h"

namespace {

using Json = nlohmann::ordered_json;

// Reads game texts from the given sources, has worker threads collect corner sequences from them,
// and writes the resulting move tree as one SGF file with a JSON report on standard output. The
// command definer binds the options to one shared argument object, and the run reads it after the
// parse. The tree, the counts and the source's error list are taken after mining has ended,
// because they describe the whole input.
struct MineArguments {
  std::vector<std::filesystem::path> sources;
  std::filesystem::path out;
  vemu::JosekiMinerOptions options;
};

int joseki_mine(const MineArguments& arguments) {
  const auto start = std::chrono::steady_clock::now();
  vemu::GameTextSource source(arguments.sources);
  vemu::JosekiMiner miner(arguments.options);
  vemu::cli::ProgressBar bar(::isatty(STDOUT_FILENO) == 1);
  bar.start("games");
  const std::int64_t total = source.total();
  // Game texts are pulled one at a time through the first callback. hardware_concurrency() may
  // return 0 when the number of cores is unknown, so the maximum keeps at least one worker.
  miner.mine([&source](std::string& text) { return source.next(text); },
             static_cast<int>(std::max(1u, std::thread::hardware_concurrency())),
             [&bar, total](std::int64_t records) { bar.update(records, total); });
  bar.finish();

  const vemu::MinedMove root = miner.build_tree();
  const vemu::JosekiMinerStats stats = miner.stats();
  // Nothing could be read: a failure, and an existing output file is left as it was.
  const bool failed = stats.games_read == 0 && !source.errors().empty();
  if (!failed) {
    const std::string comment = "Corner sequences of " + std::to_string(stats.games_used) +
                                " games; moves played in at least " +
                                std::to_string(arguments.options.min_games) + " games, at most " +
                                std::to_string(arguments.options.max_moves) + " moves in a corner";
    // Binary mode keeps the SGF bytes free of newline translation.
    std::ofstream out(arguments.out, std::ios::binary | std::ios::trunc);
    out << vemu::JosekiMiner::write_sgf(root, comment);
    // Closing here flushes the last buffered bytes, so a full disk shows in the stream state
    // tested next. Left to the destructor, that error would go unnoticed. A failed open is caught
    // by the same test, since the stream stays in its failed state.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + arguments.out.string());
  }

  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  Json errors = Json::array();
  for (const auto& [name, message] : source.errors()) {
    errors.push_back(Json::array({name, message}));
  }
  // A failed run still prints its counts and errors, but with "out" null, as no file was written.
  const Json report{{"out", failed ? Json(nullptr) : Json(arguments.out.string())},
                    {"games_read", stats.games_read},
                    {"games_used", stats.games_used},
                    {"other_size", stats.other_size},
                    {"with_setup", stats.with_setup},
                    {"without_moves", stats.without_moves},
                    {"duplicates", stats.duplicates},
                    {"corner_sequences", stats.sequences},
                    {"moves", vemu::JosekiMiner::count_moves(root)},
                    {"first_moves", root.children.size()},
                    {"errors", errors},
                    {"seconds", seconds.count()}};
  // File names need not be valid UTF-8. The replace handler substitutes bad bytes, where the
  // default handler would throw.
  std::cout << report.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
  return failed ? 1 : 0;
}

vemu::cli::Runner define_joseki_mine(CLI::App& command) {
  // The parse fills these fields after this function has returned, so the options and the runner
  // need an object that outlives it. The runner's copy of the pointer keeps it alive.
  auto arguments = std::make_shared<MineArguments>();
  command
      .add_option("SOURCE", arguments->sources,
                  "SGF files, folders, ZIP archives and games databases to read")
      ->required();
  command.add_option("--out", arguments->out, "The joseki SGF file to write")
      ->required()
      ->type_name("FILE.sgf");
  command
      .add_option("--min-games", arguments->options.min_games,
                  "Keep a move only when at least this many games played it")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  command
      .add_option("--max-moves", arguments->options.max_moves,
                  "Follow at most this many moves in a corner")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  command.footer(
      "Prints what was read and kept as JSON.\n\nExample:\n"
      "  vemu joseki-mine ~/.vemu/games.db pro-games.zip --out mined.sgf --min-games 5");
  return [arguments] { return joseki_mine(*arguments); };
}

}  // namespace

VEMU_REGISTER_COMMAND("joseki-mine",
                      "Mine the corner sequences of game collections into a joseki SGF file",
                      define_joseki_mine);

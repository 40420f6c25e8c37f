// joseki-mine: a joseki tree of the corner sequences of game collections.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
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

constexpr const char* kUsage =
    "joseki-mine SOURCE... --out FILE.sgf [--min-games N] [--max-moves M]  (SOURCE: SGF file, "
    "folder, ZIP or games database)";

struct MineArguments {
  std::vector<std::filesystem::path> sources;
  std::filesystem::path out;
  vemu::JosekiMinerOptions options;
};

int positive_count(const std::string& option, const std::string& text) {
  std::size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || value < 1) {
    throw std::invalid_argument(option + " must be a whole number >= 1, not '" + text + "'");
  }
  return value;
}

// The command line of joseki-mine; throws std::invalid_argument with the reason when it is not
// usable.
MineArguments parse_arguments(const std::vector<std::string>& args) {
  MineArguments parsed;
  bool has_out = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--out" || arg == "--min-games" || arg == "--max-moves") {
      if (i + 1 == args.size()) throw std::invalid_argument("option " + arg + " needs a value");
      const std::string& value = args[++i];
      if (arg == "--out") {
        parsed.out = value;
        has_out = true;
      } else if (arg == "--min-games") {
        parsed.options.min_games = positive_count(arg, value);
      } else {
        parsed.options.max_moves = positive_count(arg, value);
      }
    } else if (arg.size() > 1 && arg.front() == '-') {
      throw std::invalid_argument("unknown option " + arg);
    } else {
      parsed.sources.emplace_back(arg);
    }
  }
  if (parsed.sources.empty()) throw std::invalid_argument("no SOURCE given");
  if (!has_out) throw std::invalid_argument("--out FILE.sgf is required");
  return parsed;
}

int joseki_mine(const std::vector<std::string>& args) {
  MineArguments arguments;
  try {
    arguments = parse_arguments(args);
  } catch (const std::invalid_argument& e) {
    std::cerr << "vemu joseki-mine: " << e.what() << "\nusage: vemu " << kUsage << "\n";
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  vemu::GameTextSource source(arguments.sources);
  vemu::JosekiMiner miner(arguments.options);
  vemu::cli::ProgressBar bar(::isatty(STDOUT_FILENO) == 1);
  bar.start("games");
  const std::int64_t total = source.total();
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
    std::ofstream out(arguments.out, std::ios::binary | std::ios::trunc);
    out << vemu::JosekiMiner::write_sgf(root, comment);
    out.close();
    if (!out) throw std::runtime_error("cannot write " + arguments.out.string());
  }

  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  Json errors = Json::array();
  for (const auto& [name, message] : source.errors()) {
    errors.push_back(Json::array({name, message}));
  }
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
  std::cout << report.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
  return failed ? 1 : 0;
}

}  // namespace

VEMU_REGISTER_COMMAND("joseki-mine", kUsage, joseki_mine);

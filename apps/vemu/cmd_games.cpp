// Subcommands of the game collection: import, games, export and main-line.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "command.h"
#include "core/util/paths.h"
#include "core/util/text.h"
#include "storage/games/games_database.h"

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

void print_json(const Json& json) {
  std::cout << json.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
}

Json to_json(const vemu::Value& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
  if (const auto* d = std::get_if<double>(&value)) return *d;
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  return nullptr;
}

// The per-user collection file, used when no --db is given.
fs::path default_collection() { return vemu::paths::data_dir() / "games.db"; }

// Removes "--name VALUE" from `args` and gives VALUE; absent when the option is not there.
std::optional<std::string> take_option(std::vector<std::string>& args, const std::string& name) {
  const auto found = std::find(args.begin(), args.end(), name);
  if (found == args.end()) return std::nullopt;
  if (std::next(found) == args.end()) {
    throw std::invalid_argument("option " + name + " needs a value");
  }
  std::string value = *std::next(found);
  args.erase(found, std::next(found, 2));
  return value;
}

bool take_flag(std::vector<std::string>& args, const std::string& name) {
  const auto found = std::find(args.begin(), args.end(), name);
  if (found == args.end()) return false;
  args.erase(found);
  return true;
}

int parse_count(const std::string& text, const std::string& what) {
  std::size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || text.empty() || value < 0) {
    throw std::invalid_argument(what + " must be a whole number >= 0, not '" + text + "'");
  }
  return value;
}

// An existing collection file; the listing and export commands never create one.
fs::path existing_database(const std::optional<std::string>& option) {
  const fs::path path = option ? fs::path(*option) : default_collection();
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    throw std::runtime_error("no games database at '" + path.string() + "'");
  }
  return path;
}

bool has_sgf_extension(const fs::path& path) {
  return vemu::to_lower_ascii(path.extension().string()) == ".sgf";
}

bool is_zip(const fs::path& path) {
  return vemu::to_lower_ascii(path.extension().string()) == ".zip";
}

// Draws "[####....] n/total  rate games/s  ETA s  name" on one terminal line, at most ten times
// a second; only used when standard output is a terminal.
class ProgressBar {
 public:
  explicit ProgressBar(bool enabled) : enabled_(enabled) {}

  void start(const std::string& label) {
    label_ = label;
    started_ = Clock::now();
    last_draw_ = {};
  }

  void update(int number, int total) {
    if (!enabled_) return;
    const auto now = Clock::now();
    if (number != total && now - last_draw_ < std::chrono::milliseconds(100)) return;
    last_draw_ = now;
    const double elapsed = std::chrono::duration<double>(now - started_).count();
    const double rate = elapsed > 0 ? number / elapsed : 0.0;
    const double eta = rate > 0 ? (total - number) / rate : 0.0;
    constexpr int kWidth = 30;
    const int filled =
        total > 0 ? static_cast<int>(static_cast<double>(number) / total * kWidth) : kWidth;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(kWidth, '.');
    std::fprintf(stdout, "\r\033[K[%s] %d/%d  %.0f games/s  ETA %.0fs  %s", bar.c_str(), number,
                 total, rate, eta, label_.c_str());
    std::fflush(stdout);
  }

  void finish() {
    if (!enabled_) return;
    std::fprintf(stdout, "\r\033[K");
    std::fflush(stdout);
  }

 private:
  using Clock = std::chrono::steady_clock;
  bool enabled_;
  std::string label_;
  Clock::time_point started_;
  Clock::time_point last_draw_;
};

void add_into(vemu::ZipImportReport& total, const vemu::ZipImportReport& part) {
  total.total += part.total;
  total.imported += part.imported;
  total.duplicates += part.duplicates;
  total.errors.insert(total.errors.end(), part.errors.begin(), part.errors.end());
}

int run_import(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  const auto db_option = take_option(args, "--db");
  if (args.empty()) {
    std::cerr << "usage: vemu import [--db PATH] FILE|FOLDER|ZIP...\n";
    return 2;
  }
  const fs::path db_path = db_option ? fs::path(*db_option) : default_collection();
  vemu::GamesDatabase db(db_path);

  vemu::ZipImportReport report;
  std::vector<fs::path> files;
  std::vector<fs::path> archives;
  for (const auto& arg : args) {
    const fs::path path(arg);
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
      std::vector<fs::path> found;
      for (const auto& entry : fs::directory_iterator(path, ec)) {
        std::error_code type_ec;
        if (entry.is_regular_file(type_ec) && has_sgf_extension(entry.path())) {
          found.push_back(entry.path());
        }
      }
      if (ec) {
        report.errors.emplace_back(arg, "Cannot read folder: " + ec.message());
      }
      std::sort(found.begin(), found.end());
      files.insert(files.end(), found.begin(), found.end());
    } else if (fs::is_regular_file(path, ec) && is_zip(path)) {
      archives.push_back(path);
    } else if (fs::is_regular_file(path, ec)) {
      files.push_back(path);
    } else {
      report.errors.emplace_back(arg, "No such file or folder");
    }
  }

  ProgressBar bar(::isatty(STDOUT_FILENO) == 1);
  const auto on_progress = [&bar](int number, int total, const std::string&) {
    bar.update(number, total);
  };
  if (!files.empty()) {
    bar.start("files");
    add_into(report, db.import_sgf_files(files, on_progress));
    bar.finish();
  }
  for (const auto& archive : archives) {
    bar.start(archive.filename().string());
    add_into(report, db.import_zip_file(archive, on_progress));
    bar.finish();
  }

  Json errors = Json::array();
  for (const auto& [name, message] : report.errors) {
    errors.push_back(Json::array({name, message}));
  }
  print_json(Json{{"total", report.total},
                  {"imported", report.imported},
                  {"duplicates", report.duplicates},
                  {"errors", errors}});
  return report.errors.empty() ? 0 : 1;
}

int run_games(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  const auto db_option = take_option(args, "--db");
  vemu::GameSearch search;
  search.any_player = take_option(args, "--player");
  search.black_player = take_option(args, "--black");
  search.white_player = take_option(args, "--white");
  search.event = take_option(args, "--event");
  search.date_from = take_option(args, "--from");
  search.date_to = take_option(args, "--to");
  search.result = take_option(args, "--result");
  if (const auto sort = take_option(args, "--sort")) search.sort_by = *sort;
  if (const auto order = take_option(args, "--order")) search.sort_order = *order;
  if (const auto limit = take_option(args, "--limit"))
    search.limit = parse_count(*limit, "--limit");
  if (const auto offset = take_option(args, "--offset")) {
    search.offset = parse_count(*offset, "--offset");
  }
  const bool with_sgf = take_flag(args, "--sgf");
  if (!args.empty()) {
    std::cerr << "vemu games: unexpected argument '" << args.front() << "'\n";
    return 2;
  }
  vemu::GamesDatabase db(existing_database(db_option));
  Json rows = Json::array();
  for (const auto& row : db.search_games(search)) {
    Json object = Json::object();
    for (const auto& [column, value] : row) {
      if (column == "SGF" && !with_sgf) continue;
      object[column] = to_json(value);
    }
    rows.push_back(std::move(object));
  }
  print_json(rows);
  return 0;
}

int run_export(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  const auto db_option = take_option(args, "--db");
  if (!db_option || args.size() != 2) {
    std::cerr << "usage: vemu export --db PATH ID OUT\n";
    return 2;
  }
  std::int64_t id = 0;
  try {
    std::size_t used = 0;
    id = std::stoll(args[0], &used);
    if (used != args[0].size()) throw std::invalid_argument("trailing text");
  } catch (const std::exception&) {
    std::cerr << "vemu export: ID must be a number, not '" << args[0] << "'\n";
    return 2;
  }
  vemu::GamesDatabase db(existing_database(db_option));
  if (!db.export_sgf_file(id, args[1])) {
    std::cerr << "vemu export: no game with ID " << id << "\n";
    return 1;
  }
  print_json(Json{{"game_id", id}, {"output", args[1]}});
  return 0;
}

int run_main_line(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::cerr << "usage: vemu main-line FILE\n";
    return 2;
  }
  const std::string sgf = vemu::cli::read_file(args[0]);
  const std::string line = vemu::GamesDatabase::extract_main_line(sgf);
  print_json(Json{{"Game_Record", line},
                  {"Hash", vemu::GamesDatabase::generate_move_hash(line)},
                  {"Num_plays", vemu::GamesDatabase::count_moves_in_main_line(line)}});
  return 0;
}

}  // namespace

VEMU_REGISTER_COMMAND("import",
                      "import [--db PATH] FILE|FOLDER|ZIP...   (default database ~/.vemu/games.db)",
                      run_import);
VEMU_REGISTER_COMMAND("games",
                      "games [--db PATH] [--player X] [--black X] [--white X] [--event X] "
                      "[--from DATE] [--to DATE] [--result R] [--sort COL] [--order ASC|DESC] "
                      "[--limit N] [--offset N] [--sgf]",
                      run_games);
VEMU_REGISTER_COMMAND("export", "export --db PATH ID OUT", run_export);
VEMU_REGISTER_COMMAND("main-line", "main-line FILE", run_main_line);

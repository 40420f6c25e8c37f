// Subcommands of the game collection: import, games, export and main-line.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "command.h"
#include "progress_bar.h"
#include "core/util/paths.h"
#include "core/util/text.h"
#include "storage/games/classic_games.h"
#include "storage/games/games_database.h"

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

void print_json(const Json& json) {
  // With the replace handler, bytes that are not valid UTF-8 are printed as the replacement
  // character; the default handler would throw and lose the whole output.
  std::cout << json.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
}

Json to_json(const vemu::Value& value) {
  // Tries the integer, real and text alternatives in turn; a value holding none of them, such as
  // an empty column, is printed as null.
  if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
  if (const auto* d = std::get_if<double>(&value)) return *d;
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  return nullptr;
}

// The per-user collection file, used when no --db is given.
fs::path default_collection() { return vemu::paths::data_dir() / "games.db"; }

// The value of an option when it was given on the command line.
std::optional<std::string> given(const CLI::Option* option, const std::string& value) {
  // Tests whether the option was present, not whether its text is empty, so an option given with
  // empty text still counts as a filter.
  return option->count() > 0 ? std::optional<std::string>(value) : std::nullopt;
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

bool is_zip(const fs::path& path) {
  // Judges by the last extension alone, without opening the file: "Games.ZIP" counts as an
  // archive, "games.zip.bak" does not.
  return vemu::to_lower_ascii(path.extension().string()) == ".zip";
}

// Adds the counts and appends the errors, so the order in which parts are added is the order in
// which their errors are printed.
void add_into(vemu::ZipImportReport& total, const vemu::ZipImportReport& part) {
  total.total += part.total;
  total.imported += part.imported;
  total.duplicates += part.duplicates;
  total.converted += part.converted;
  total.errors.insert(total.errors.end(), part.errors.begin(), part.errors.end());
}

struct ImportOptions {
  std::string db;
  std::vector<std::string> paths;
  bool no_recurse = false;
  bool convert_charsets = false;
  bool classics = false;
};

// Works in two stages: the arguments are first sorted into loose files and archives, then both
// lists are imported and their results summed into one report. A bad argument becomes an error
// entry and does not stop the others.
int run_import(const ImportOptions& options) {
  // The parser cannot demand PATH, since --classics may stand alone, so the empty case is caught
  // here and returns 2, like a usage error.
  if (options.paths.empty() && !options.classics) {
    std::cerr << "vemu import: give at least one PATH, or --classics\n"
              << "Run 'vemu import --help' for more information.\n";
    return 2;
  }
  // The bundled archive is checked before the collection is opened, so a broken installation
  // says so plainly and creates no collection.
  std::optional<vemu::ClassicGames> classics;
  if (options.classics) {
    classics = vemu::ClassicGames::inspect();
    // An unusable bundled archive ends the run only when nothing else was asked for; with paths
    // present it becomes an error entry further down. Both places read problem, which therefore
    // has to be set whenever available() is false.
    if (!classics->available() && options.paths.empty()) {
      throw std::runtime_error(*classics->problem);
    }
  }
  const fs::path db_path = options.db.empty() ? default_collection() : fs::path(options.db);
  vemu::GamesDatabase db(db_path);
  // Tested before any folder is searched, so a collection that cannot be changed ends the run
  // before that work begins.
  if (db.is_read_only()) {
    throw std::runtime_error("the games database '" + db_path.string() +
                             "' is read-only: nothing was imported");
  }
  // Has to come before the import calls below, which run on this same object.
  db.set_convert_charsets(options.convert_charsets);

  vemu::ZipImportReport report;
  std::vector<fs::path> files;
  std::vector<fs::path> archives;
  if (classics && classics->available()) {
    archives.push_back(classics->archive);
  } else if (classics) {
    report.errors.emplace_back("--classics", *classics->problem);
  }
  for (const auto& arg : options.paths) {
    const fs::path path(arg);
    std::error_code ec;
    // The order of the tests matters: folders first, then regular files named .zip, then other
    // regular files. A file named directly is taken whatever its extension, so "game.txt" goes to
    // the SGF import, while a folder contributes just what find_sgf_files returns.
    if (fs::is_directory(path, ec)) {
      const std::vector<fs::path> found =
          vemu::GamesDatabase::find_sgf_files(path, !options.no_recurse, ec);
      if (ec) {
        report.errors.emplace_back(arg, "Cannot read folder: " + ec.message());
      } else if (found.empty()) {
        report.errors.emplace_back(arg, options.no_recurse ? "No SGF files in this folder"
                                                           : "No SGF files in this folder or "
                                                             "its subfolders");
      }
      // Runs after an error as well, so files found before a folder search failed are still
      // imported.
      files.insert(files.end(), found.begin(), found.end());
    } else if (fs::is_regular_file(path, ec) && is_zip(path)) {
      archives.push_back(path);
    } else if (fs::is_regular_file(path, ec)) {
      files.push_back(path);
    } else {
      report.errors.emplace_back(arg, "No such file or folder");
    }
  }

  // isatty gives 1 only for a terminal, so a run whose output is piped or redirected passes false
  // here; the JSON report goes to that same stream.
  vemu::cli::ProgressBar bar(::isatty(STDOUT_FILENO) == 1);
  // Holds the bar by reference, so one callback serves the loose files and the archives in turn;
  // start() is called before each import and finish() after it.
  const auto on_progress = [&bar](int number, int total, const std::string&) {
    bar.update(number, total);
  };
  if (!files.empty()) {
    bar.start("files");
    // Loose files from all the arguments go through a single call and share one bar, whereas each
    // archive below gets its own call and a bar labelled with its file name.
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
    // An entry is a two-element array, for example ["missing.sgf", "No such file or folder"].
    errors.push_back(Json::array({name, message}));
  }
  Json out{{"total", report.total},
           {"imported", report.imported},
           {"duplicates", report.duplicates}};
  // ordered_json prints keys in the order they were added, so adding "converted" at this point
  // puts it between "duplicates" and "errors". It appears only when conversion was requested.
  if (options.convert_charsets) out["converted"] = report.converted;
  out["errors"] = errors;
  print_json(out);
  // A single error is enough for status 1, even if other games were imported in the same run.
  return report.errors.empty() ? 0 : 1;
}

vemu::cli::Runner define_import(CLI::App& command) {
  // The parser writes into this object through references after this function has returned. The
  // returned runner shares ownership, which keeps the object alive until the command runs; a plain
  // local would be gone by then.
  auto options = std::make_shared<ImportOptions>();
  command.add_option("--db", options->db, "The collection file (default ~/.vemu/games.db)")
      ->type_name("PATH");
  command.add_flag("--no-recurse", options->no_recurse,
                   "Take only the .sgf files of each folder itself, not of its subfolders");
  command.add_flag("--convert-charsets", options->convert_charsets,
                   "Convert records that declare another charset (CA[GB2312], CA[Shift_JIS], "
                   "CA[ISO-8859-1], ...) to UTF-8 instead of refusing them");
  command.add_flag("--classics", options->classics,
                   "Also import the classic professional games bundled with the program "
                   "(the collection the games window offers on its first start)");
  command.add_option("PATH", options->paths,
                     "SGF files, folders (searched with their subfolders for .sgf files in any "
                     "letter case) and ZIP archives; optional with --classics");
  command.footer(
      "Prints {\"total\", \"imported\", \"duplicates\", \"errors\"} as JSON; the exit status is 1\n"
      "when anything failed, a folder without SGF files included. Importing again adds only the\n"
      "games the collection does not hold yet.\n\nExample:\n"
      "  vemu import --db games.db ~/go/pro-games collection.zip\n"
      "  vemu import --classics");
  return [options] { return run_import(*options); };
}

// The outer with_sgf is the one bound to --sgf; run_games copies it over the field of the same
// name inside search.
struct GamesOptions {
  std::string db;
  vemu::GameSearch search;
  bool with_sgf = false;
};

int run_games(const GamesOptions& options) {
  vemu::GamesDatabase db(
      existing_database(options.db.empty() ? std::nullopt : std::optional(options.db)));
  Json rows = Json::array();
  // A copy, because the options are const here and with_sgf still has to be set.
  vemu::GameSearch search = options.search;
  // The texts are read only when they are printed.
  search.with_sgf = options.with_sgf;
  for (const auto& row : db.search_games(search)) {
    Json object = Json::object();
    // Keys follow the order in which the row yields its columns, since Json is an ordered type.
    for (const auto& [column, value] : row) object[column] = to_json(value);
    rows.push_back(std::move(object));
  }
  print_json(rows);
  return 0;
}

vemu::cli::Runner define_games(CLI::App& command) {
  auto options = std::make_shared<GamesOptions>();
  // Texts of the filters; copied into the search once the line is parsed.
  auto texts = std::make_shared<std::array<std::string, 7>>();
  // Slot i here and slot i of texts belong to the same filter, and the runner below reads them by
  // the same numbers. A new filter needs a larger size in both arrays and a matching line in the
  // runner. The pointers refer to options owned by the command, so it must outlive the runner.
  std::array<CLI::Option*, 7> filters{};
  command.add_option("--db", options->db, "The collection file (default ~/.vemu/games.db)")
      ->type_name("PATH");
  filters[0] = command.add_option("--player", (*texts)[0], "Black or White contains this text")
                   ->type_name("TEXT");
  filters[1] =
      command.add_option("--black", (*texts)[1], "Black contains this text")->type_name("TEXT");
  filters[2] =
      command.add_option("--white", (*texts)[2], "White contains this text")->type_name("TEXT");
  filters[3] =
      command.add_option("--event", (*texts)[3], "Event contains this text")->type_name("TEXT");
  filters[4] = command.add_option("--from", (*texts)[4], "Game date on or after this date")
                   ->type_name("DATE");
  filters[5] = command.add_option("--to", (*texts)[5], "Game date on or before this date")
                   ->type_name("DATE");
  filters[6] =
      command.add_option("--result", (*texts)[6], "Result equals this text")->type_name("TEXT");
  // Column names must be typed exactly as listed, whereas --order also accepts lower case such as
  // "asc".
  command.add_option("--sort", options->search.sort_by, "Column to sort by")
      ->capture_default_str()
      ->check(CLI::IsMember({"Date_Added", "Game_Date", "Black_Player", "White_Player", "Event",
                             "Result", "Game_ID"}));
  command.add_option("--order", options->search.sort_order, "Sort direction")
      ->capture_default_str()
      ->check(CLI::IsMember({"ASC", "DESC"}, CLI::ignore_case));
  command.add_option("--limit", options->search.limit, "At most this many games")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  command.add_option("--offset", options->search.offset, "Skip this many games first")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  command.add_flag("--sgf", options->with_sgf, "Include each game's SGF text");
  command.footer(
      "Prints the matching games as a JSON array of objects, one key per column.\n\nExample:\n"
      "  vemu games --player Lee --from 2000-01-01 --sort Game_Date --order ASC --limit 20");
  // The texts are copied when the runner is called, not while the options are being declared,
  // because they are still empty until the line has been parsed. Filters that were not given
  // become nullopt.
  return [options, texts, filters] {
    vemu::GameSearch& search = options->search;
    search.any_player = given(filters[0], (*texts)[0]);
    search.black_player = given(filters[1], (*texts)[1]);
    search.white_player = given(filters[2], (*texts)[2]);
    search.event = given(filters[3], (*texts)[3]);
    search.date_from = given(filters[4], (*texts)[4]);
    search.date_to = given(filters[5], (*texts)[5]);
    search.result = given(filters[6], (*texts)[6]);
    return run_games(*options);
  };
}

struct ExportOptions {
  std::string db;
  std::int64_t id = 0;
  std::string out;
};

int run_export(const ExportOptions& options) {
  // The string converts to an optional that holds a value, so the default collection is never
  // chosen here; this agrees with --db being required.
  vemu::GamesDatabase db(existing_database(options.db));
  // A false result is taken to mean that the ID is unknown, and nothing is printed as JSON in that
  // case.
  if (!db.export_sgf_file(options.id, options.out)) {
    std::cerr << "vemu export: no game with ID " << options.id << "\n";
    return 1;
  }
  print_json(Json{{"game_id", options.id}, {"output", options.out}});
  return 0;
}

vemu::cli::Runner define_export(CLI::App& command) {
  auto options = std::make_shared<ExportOptions>();
  command.add_option("--db", options->db, "The collection file")->type_name("PATH")->required();
  command.add_option("ID", options->id, "The Game_ID of the game")->required();
  command.add_option("OUT", options->out, "The SGF file to write (replaced)")->required();
  command.footer("Example:\n  vemu export --db ~/.vemu/games.db 42 game-42.sgf");
  return [options] { return run_export(*options); };
}

int run_main_line(const std::string& file) {
  const std::string sgf = vemu::cli::read_file(file);
  // The digest and the move count below are computed from this extracted line, not from the full
  // text, so the three printed values describe the same moves.
  const std::string line = vemu::GamesDatabase::extract_main_line(sgf);
  print_json(Json{{"Game_Record", line},
                  {"Hash", vemu::GamesDatabase::generate_move_hash(line)},
                  {"Num_plays", vemu::GamesDatabase::count_moves_in_main_line(line)}});
  return 0;
}

vemu::cli::Runner define_main_line(CLI::App& command) {
  // Shared with the runner for the same reason as the option structures above: the parser fills
  // the string after this function has returned.
  auto file = std::make_shared<std::string>();
  command.add_option("FILE", *file, "The SGF file to read")->required();
  command.footer("Example:\n  vemu main-line game.sgf");
  return [file] { return run_main_line(*file); };
}

}  // namespace

VEMU_REGISTER_COMMAND("import", "Add SGF files, folders and ZIP archives to a game collection",
                      define_import);
VEMU_REGISTER_COMMAND("games", "List the games of a collection that match the filters",
                      define_games);
VEMU_REGISTER_COMMAND("export", "Write one stored game to an SGF file", define_export);
VEMU_REGISTER_COMMAND("main-line",
                      "Print a record's main line, its duplicate digest and its move count",
                      define_main_line);

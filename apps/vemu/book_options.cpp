/*
 * Declares the options of the book command, rewrites them as arguments for a second process, and
 * loads and checks the game record they name. Parsing fills a BookCommandOptions; the final
 * callback then rejects bad combinations and puts format and paper into one spelling, which the
 * later steps compare and hand on. After that, check_book_command fetches the text through
 * load_book_record, plans the book as a trial and examines the output folder. A non-empty db is
 * what selects the collection over the SGF file throughout.
 */
#include "book_options.h"

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "core/sgf/sgf_file.h"
#include "storage/games/games_database.h"

namespace vemu::cli {

namespace fs = std::filesystem;

std::vector<std::string> BookCommandOptions::arguments() const {
  std::vector<std::string> args;
  if (from_database()) {
    args = {"--db", db, "--game", std::to_string(game)};
  } else {
    args = {sgf};
  }
  // Values left at their defaults are written out too, so the receiving program does not depend on
  // its own defaults. For game.sgf printed to game.pdf the list is game.sgf --out game.pdf
  // --format pdf --moves-per-diagram 50 --diagrams-per-page 1 --paper A4.
  for (const std::string& arg :
       {std::string("--out"), out, std::string("--format"), format,
        std::string("--moves-per-diagram"), std::to_string(moves_per_diagram),
        std::string("--diagrams-per-page"), std::to_string(diagrams_per_page),
        std::string("--paper"), paper}) {
    args.push_back(arg);
  }
  if (no_variations) args.emplace_back("--no-variations");
  return args;
}

BookContentOptions BookCommandOptions::content() const {
  // The flag is stored as a negative and inverted here: without --no-variations the second value
  // is true.
  return {moves_per_diagram, !no_variations};
}

BookLayoutOptions BookCommandOptions::layout() const {
  return {book_paper(paper), diagrams_per_page};
}

void add_book_options(CLI::App& command, BookCommandOptions& options) {
  // Not marked required, because --db with --game can replace it; the final callback insists on
  // one of the two.
  command.add_option("SGF", options.sgf, "The SGF record to print (or --db with --game)");
  CLI::Option* db =
      command.add_option("--db", options.db, "A games collection to take the game from")
          ->type_name("PATH");
  // needs(db) rejects --game without --db; the opposite case, --db without --game, is left to the
  // final callback.
  command.add_option("--game", options.game, "The Game_ID of the game in --db")
      ->type_name("ID")
      ->check(CLI::Range(std::int64_t{1}, INT64_MAX))
      ->needs(db);
  command.add_option("--out", options.out, "The file to write")->type_name("FILE")->required();
  command.add_option("--format", options.format, "pdf: one document; svg: one file per page")
      ->check(CLI::IsMember({"pdf", "svg"}, CLI::ignore_case))
      ->capture_default_str();
  command
      .add_option("--moves-per-diagram", options.moves_per_diagram,
                  "Moves of the main line in each diagram")
      ->check(CLI::Range(1, 1000))
      ->type_name("N")
      ->capture_default_str();
  command
      .add_option("--diagrams-per-page", options.diagrams_per_page,
                  "1 (text under the diagram), 2 (text beside it) or 4 (a 2 x 2 grid)")
      ->check(CLI::IsMember({1, 2, 4}))
      ->type_name("1|2|4")
      ->capture_default_str();
  command.add_option("--paper", options.paper, "A4 or Letter")
      ->check(CLI::IsMember({"A4", "Letter"}, CLI::ignore_case))
      ->capture_default_str();
  command.add_flag("--no-variations", options.no_variations,
                   "Leave out the side lines (by default every side line with a comment gets a "
                   "diagram of its own after the diagram it branches from)");
  // Both captures are references, so the options and the command must still exist when the line is
  // parsed.
  command.final_callback([&options, &command] {
    const bool has_game = command.count("--game") > 0;
    if (options.from_database() && !options.sgf.empty()) {
      throw CLI::ValidationError("give either an SGF file or --db with --game, not both");
    }
    if (!options.from_database() && options.sgf.empty()) {
      throw CLI::ValidationError("give an SGF file, or --db PATH with --game ID");
    }
    if (options.from_database() && !has_game) {
      throw CLI::ValidationError("--db needs --game ID");
    }
    // The check on --format accepts any letter case without rewriting the text, so "SVG" is
    // lowered here; the writer is later chosen by an exact comparison with "svg".
    for (char& c : options.format)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    options.paper = book_paper(options.paper).name;
  });
  command.footer(
      "Prints the title block, then the main line as numbered diagrams with their footnotes "
      "(\"25 at 19\" for a move on a used point) and comments, and the commented side lines as "
      "smaller diagrams. Prints what was written as JSON.\n\nExamples:\n"
      "  vemu book game.sgf --out game.pdf --moves-per-diagram 100 --diagrams-per-page 2\n"
      "  vemu book --db ~/.vemu/games.db --game 42 --out game.pdf --paper Letter");
}

std::string load_book_record(const BookCommandOptions& options) {
  if (!options.from_database()) return read_sgf_file(options.sgf);
  std::error_code ec;
  // With the error code, a failed lookup gives false instead of throwing, so a missing file, a
  // folder and an unreachable path share one message.
  if (!fs::is_regular_file(options.db, ec)) {
    throw std::runtime_error("no games database at '" + options.db + "'");
  }
  GamesDatabase db{fs::path(options.db)};
  const std::optional<Row> row = db.get_game(options.game);
  if (!row) {
    throw std::runtime_error("no game with ID " + std::to_string(options.game) + " in '" +
                             options.db + "'");
  }
  std::optional<std::string> sgf = row->get_text("SGF");
  if (!sgf) throw std::runtime_error("game " + std::to_string(options.game) + " has no record");
  return std::move(*sgf);
}

std::string check_book_command(const BookCommandOptions& options) {
  std::string record = load_book_record(options);
  try {
    // The plan itself is discarded; the call is made for the exception it raises on a record that
    // cannot be printed, which is reworded to name the game or file.
    plan_book_content(record, options.content());
  } catch (const std::invalid_argument& e) {
    throw std::runtime_error(std::string("cannot print ") +
                             (options.from_database() ? "game " + std::to_string(options.game)
                                                      : "'" + options.sgf + "'") +
                             ": " + e.what());
  }
  const fs::path out(options.out);
  std::error_code ec;
  if (fs::is_directory(out, ec)) {
    throw std::runtime_error("cannot write '" + options.out + "': it is a folder");
  }
  // A bare name such as "game.pdf" has an empty parent path, which is not a directory, so the
  // current folder stands in for it.
  const fs::path folder = out.parent_path().empty() ? fs::path(".") : out.parent_path();
  if (!fs::is_directory(folder, ec)) {
    throw std::runtime_error("cannot write '" + options.out + "': no folder '" + folder.string() +
                             "'");
  }
  // Creating a file in a folder takes both write and search permission on it, hence the two bits.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    throw std::runtime_error("cannot write '" + options.out + "': the folder '" + folder.string() +
                             "' is not writable");
  }
  return record;
}

}  // namespace vemu::cli

// The search subcommand: whole-board position and pattern search over a game collection.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "command.h"
#include "core/search/game_moves.h"
#include "core/search/pattern.h"
#include "core/search/position_key.h"
#include "core/util/paths.h"
#include "progress_bar.h"
#include "storage/games/games_database.h"
#include "storage/search/position_index.h"

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;
namespace search = vemu::search;

// Turns one query, given as a move list, a position in a record or a pattern file, into a board or
// a pattern, and prints the matching games and continuations as JSON. The query is built and
// checked first, and a bad one ends the run with its own exit status before the database is
// touched. After that the position index is brought up to date, and the search runs on it. The
// helpers report bad input by throwing QueryError, which run_search turns into a message and a
// status.
constexpr int kDataError = 1;
constexpr int kUsageError = 2;

// Whether an option was given is decided by its parse count in define_search, not by these values.
// The -1 in `at` is therefore just a filler until --at is parsed.
struct CliOptions {
  std::string db;
  std::string moves;
  std::string sgf;
  int at = -1;
  std::string pattern;
  bool swap_colours = false;
  std::size_t limit = 0;
};

// A query that cannot be run; `status` is the exit status.
struct QueryError : std::runtime_error {
  // The message goes to the runtime_error base, so what() gives the text to print while `status`
  // travels beside it.
  QueryError(int status_in, const std::string& message)
      : std::runtime_error(message), status(status_in) {}
  int status;
};

// "pd dp pp": SGF points played alternately from Black; "tt" or "-" is a pass.
search::PositionBoard board_from_moves(const std::string& text) {
  search::PositionBoard board;
  std::istringstream in(text);
  int number = 0;
  for (std::string point; in >> point;) {
    // The colour comes from the count before the increment and the error message uses the count
    // after it. In "pd dp pp" the third point has number 2, so it is Black's, and an error there
    // names move 3.
    const char color = number % 2 == 0 ? 'B' : 'W';
    ++number;
    // SGF writes a pass as an empty point, so "-" is mapped to that. A pass still advances the
    // count: in "pd - dp" both stones are Black's.
    const auto move = search::parse_sgf_point(point == "-" ? "" : point, color);
    if (!move) {
      throw QueryError(kUsageError, "--moves: move " + std::to_string(number) + " \"" + point +
                                        "\" is not a point of the 19x19 board (write SGF points "
                                        "such as \"pd\", \"tt\" or \"-\" for a pass)");
    }
    board.play(*move);
  }
  return board;
}

// The position after `at` moves of the record's main line (setup stones included).
search::PositionBoard board_from_sgf(const std::string& file, int at) {
  std::string text;
  try {
    text = vemu::cli::read_file(file);
  } catch (const std::exception& e) {
    // A file that cannot be read becomes a QueryError, so run_search reports it as a data error
    // with the reader's own text.
    throw QueryError(kDataError, e.what());
  }
  const vemu::Row metadata = vemu::GamesDatabase::extract_sgf_metadata(text);
  // A record that states no board size is taken as 19x19.
  const int size = static_cast<int>(metadata.int_or("Board_Size", 19));
  const auto packed = search::pack_game(text, vemu::GamesDatabase::extract_main_line(text), size);
  if (!packed) {
    throw QueryError(kDataError, "'" + file + "' is not a 19x19 game whose moves can be read");
  }
  search::PositionBoard board;
  int played = 0;
  std::size_t i = 0;
  // Setup stones come first in the packed game. They are placed rather than played, so they do not
  // count towards `at`, and the loop leaves `i` on the first real move.
  for (; i < packed->size() && search::is_setup((*packed)[i]); ++i) {
    const auto move = search::unpack_move((*packed)[i]);
    if (!move.is_pass()) {
      // The point index is x times the board size plus y: on 19 lines, x 3 and y 15 give 3 * 19 +
      // 15 = 72.
      board.place(move.x * search::kBoardSize + move.y, move.color == 'B'
                                                            ? search::PositionBoard::kBlack
                                                            : search::PositionBoard::kWhite);
    }
  }
  const std::size_t moves = packed->size() - i;
  // `at` may equal the number of moves, which means the final position: with 10 moves, 10 is
  // accepted and 11 refused. The replay loop below relies on this check to stay inside the packed
  // game. A negative value would become huge in the cast and be refused too.
  if (static_cast<std::size_t>(at) > moves) {
    throw QueryError(kDataError, "--at " + std::to_string(at) + " is past the end of '" + file +
                                     "', whose main line has " + std::to_string(moves) + " moves");
  }
  // Setup stones do not tell whose turn it is, so the colour of the first real move decides. In a
  // handicap game that White opens, --at 0 thus gives a position with White to move. With no moves
  // at all the board keeps its initial side to move.
  if (i < packed->size()) {
    board.set_to_move(search::unpack_move((*packed)[i]).color == 'W'
                          ? search::PositionBoard::kWhite
                          : search::PositionBoard::kBlack);
  }
  // `i` carries on from the first real move, so --at 0 leaves the setup position alone.
  for (; played < at; ++played, ++i) board.play(search::unpack_move((*packed)[i]));
  return board;
}

search::Pattern pattern_from_file(const std::string& file) {
  try {
    return search::parse_pattern(vemu::cli::read_file(file));
  } catch (const search::PatternError& e) {
    // A malformed pattern is reported with its file name added. This handler has to stand before
    // the general one, which passes the message on as it is.
    throw QueryError(kDataError, "pattern file '" + file + "': " + e.what());
  } catch (const std::exception& e) {
    throw QueryError(kDataError, e.what());
  }
}

Json point_or_null(const std::optional<search::SearchMove>& move) {
  // Null means that no next move is known, which differs from the empty string that stands for a
  // pass.
  if (!move) return nullptr;
  return search::to_sgf_point(*move);
}

Json to_json(const search::SearchResult& result) {
  Json hits = Json::array();
  for (const search::SearchHit& hit : result.hits) {
    hits.push_back(Json{{"game_id", hit.game_id},
                        {"move_number", hit.move_number},
                        {"next_move", point_or_null(hit.next_move)}});
  }
  Json continuations = Json::array();
  for (const search::Continuation& c : result.continuations) {
    // The letter is wrapped in a string because the JSON library would write a bare char as a
    // number.
    continuations.push_back(Json{{"letter", std::string(1, c.letter)},
                                 {"move", search::to_sgf_point(c.move)},
                                 {"count", c.count},
                                 {"black_wins", c.black_wins},
                                 {"white_wins", c.white_wins}});
  }
  return Json{{"games", result.games}, {"hits", hits}, {"continuations", continuations}};
}

int run_search(const CliOptions& options, bool has_moves, bool has_sgf, bool has_at,
               bool has_pattern) {
  // Everything about the query is checked before the collection is opened.
  std::optional<search::PositionBoard> board;
  std::optional<search::Pattern> pattern;
  try {
    // Counting the kinds rejects both an empty query and a mixed one. It also guarantees that
    // exactly one of `board` and `pattern` is set when the search starts.
    const int kinds = (has_moves ? 1 : 0) + (has_sgf ? 1 : 0) + (has_pattern ? 1 : 0);
    if (kinds != 1) {
      throw QueryError(kUsageError, "give exactly one of --moves, --sgf FILE --at N, --pattern");
    }
    // This catches --sgf without --at, and also --at combined with --moves or --pattern. --at on
    // its own has already failed the count above.
    if (has_sgf != has_at) throw QueryError(kUsageError, "--sgf and --at go together");
    if (has_moves) board = board_from_moves(options.moves);
    if (has_sgf) board = board_from_sgf(options.sgf, options.at);
    if (has_pattern) pattern = pattern_from_file(options.pattern);
  } catch (const QueryError& e) {
    std::cerr << "vemu search: " << e.what() << "\n";
    // The pointer to the help text follows usage errors only, since a bad file is not cured by
    // other options.
    if (e.status == kUsageError) std::cerr << "Run 'vemu search --help' for more information.\n";
    return e.status;
  }
  const fs::path db_path =
      options.db.empty() ? vemu::paths::data_dir() / "games.db" : fs::path(options.db);
  std::error_code ec;
  // The error_code overload returns false instead of throwing, so a missing file, a folder and an
  // unreachable path all give the same message. This exception is raised outside the try block
  // above and leaves the function for the caller to handle.
  if (!fs::is_regular_file(db_path, ec)) {
    throw std::runtime_error("no games database at '" + db_path.string() + "'");
  }
  search::PositionIndex index(db_path);
  vemu::cli::ProgressBar bar(::isatty(STDOUT_FILENO) == 1);
  bar.start("indexing positions");
  // The index has to be built before either search below. The bar takes signed 64-bit counts,
  // hence the casts.
  index.ensure_built(
      [&bar](std::size_t done, std::size_t total) {
        bar.update(static_cast<std::int64_t>(done), static_cast<std::int64_t>(total));
      },
      nullptr);
  bar.finish();
  const search::SearchOptions search_options{options.swap_colours, options.limit};
  // Dereferencing `pattern` is valid when `board` is empty, because the count of kinds let exactly
  // one through.
  const search::SearchResult result = board ? index.search_board(*board, search_options)
                                            : index.search_pattern(*pattern, search_options);
  std::cout << to_json(result).dump(2) << "\n";
  return 0;
}

vemu::cli::Runner define_search(CLI::App& command) {
  // The options write into this object during the parse, after this function has returned, so it
  // is shared with the runner.
  auto options = std::make_shared<CliOptions>();
  command.add_option("--db", options->db, "The collection file (default ~/.vemu/games.db)")
      ->type_name("PATH");
  CLI::Option* moves =
      command
          .add_option("--moves", options->moves,
                      "Whole-board search: the moves from the empty board as SGF points, "
                      "Black first, alternating (\"tt\" or \"-\" for a pass)")
          ->type_name("\"PT PT ...\"");
  CLI::Option* sgf =
      command.add_option("--sgf", options->sgf, "Whole-board search: the position of this record")
          ->type_name("FILE");
  CLI::Option* at =
      command.add_option("--at", options->at, "With --sgf: after this many moves of its main line")
          ->type_name("N")
          ->check(CLI::NonNegativeNumber);
  CLI::Option* pattern =
      command
          .add_option("--pattern", options->pattern,
                      "Pattern search: a text grid of X (black), O (white), . (empty) and ? "
                      "(any), with an \"at PT\" line placing its top-left point and an optional "
                      "\"anywhere\" line")
          ->type_name("FILE");
  command.add_flag("--swap-colours", options->swap_colours,
                   "Also find the position with the colours swapped (the other side to move)");
  command.add_option("--limit", options->limit, "List at most this many hits (0: all)")
      ->capture_default_str();
  command.footer(
      "Finds the games of the collection that reach a position within their first 80 moves\n"
      "(under the eight symmetries of the board), or in which a pattern appears at any move.\n"
      "The first search of a collection indexes its games (a progress bar on a terminal).\n"
      "Prints {\"games\", \"hits\": [{\"game_id\", \"move_number\", \"next_move\"}],\n"
      "\"continuations\": [{\"letter\", \"move\", \"count\", \"black_wins\", \"white_wins\"}]}, "
      "every\n"
      "point an SGF point in the query's orientation (\"\" for a pass). A malformed query exits\n"
      "with status 2 (the command line) or 1 (the files) before the collection is opened.\n\n"
      "Examples:\n"
      "  vemu search --db games.db --moves \"pd dp pp dd\" --limit 10\n"
      "  vemu search --db games.db --sgf game.sgf --at 30 --swap-colours\n"
      "  vemu search --db games.db --pattern corner.txt   # corner.txt:  at oa\n"
      "                                                    #   ? ? . . .\n"
      "                                                    #   ? ? . X .\n"
      "                                                    #   ? ? . . .");
  // The option pointers belong to `command`, so the runner must be called while that object
  // exists. Their counts mean something only after the parse, which is why they are read inside
  // the lambda.
  return [options, moves, sgf, at, pattern] {
    return run_search(*options, moves->count() > 0, sgf->count() > 0, at->count() > 0,
                      pattern->count() > 0);
  };
}

}  // namespace

VEMU_REGISTER_COMMAND("search", "Find the games that reach a position or hold a pattern",
                      define_search);

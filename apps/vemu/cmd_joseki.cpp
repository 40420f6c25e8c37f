// Subcommands of the joseki area: joseki-hash and joseki-import.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "command.h"
#include "core/joseki/zobrist_hasher.h"
#include "storage/joseki/joseki_importer.h"
#include "storage/joseki/vemu_joseki_tree.h"

namespace {

using Json = nlohmann::ordered_json;

// The 1-based point of an SGF point argument; "tt" and "-" are tenuki (0, 0).
std::pair<int, int> point_argument(const std::string& text) {
  // Must precede the range check, which would refuse both forms: 't' lies beyond 's', and "-" has
  // just one character.
  if (text == "tt" || text == "-") return {0, 0};
  if (text.size() != 2 || text[0] < 'a' || text[0] > 's' || text[1] < 'a' || text[1] > 's') {
    throw std::invalid_argument("not a point of the 19x19 board: '" + text + "'");
  }
  // Counts from 'a' as 1, so "pd" gives (16, 4) and "ss" gives (19, 19); 0 stays free for tenuki.
  return {text[0] - 'a' + 1, text[1] - 'a' + 1};
}

int joseki_hash(const std::vector<std::string>& points) {
  std::vector<vemu::ZobristHasher::Move> moves;
  for (const std::string& point : points) {
    const auto [x, y] = point_argument(point);
    // The colour follows from how many moves are already stored. A tenuki is stored too and so
    // uses up a turn: in "pd tt nc" Black plays pd, White passes and Black plays nc.
    const int color =
        moves.size() % 2 == 0 ? vemu::ZobristHasher::BLACK : vemu::ZobristHasher::WHITE;
    moves.push_back({x, y, color});
  }
  std::cout << vemu::compute_position_hash(moves) << "\n";
  return 0;
}

int joseki_import(const std::string& sgf_path, const std::string& db_option) {
  const std::optional<std::filesystem::path> db_path =
      db_option.empty() ? std::nullopt : std::optional<std::filesystem::path>(db_option);
  // The measured time covers reading the file, opening the tree and importing; a steady clock is
  // unaffected by changes to the system time.
  const auto start = std::chrono::steady_clock::now();
  // Read before the tree is opened, so if reading throws, no tree file has been touched.
  const std::string text = vemu::cli::read_file(sgf_path);
  // A new tree file is written in one transaction: a rollback journal does that with the fewest
  // writes (the file takes the write-ahead log when it is next opened).
  vemu::VemuJosekiTree tree(db_path, vemu::default_clock(),
                            vemu::VemuJosekiTree::NewFileJournal::Rollback);
  // Imported as it is read: no tree of the pattern is built.
  const vemu::JosekiImportResult result = vemu::JosekiImporter(tree).import_text(text);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  // Setup nodes are reported by count and path but do not affect the status, which is 0 whenever
  // the import returns.
  const Json report{{"moves_added", result.moves_added},
                    {"transpositions", result.transpositions},
                    {"setup_nodes_left_out", result.setup_nodes},
                    {"setup_node_paths", result.setup_paths},
                    {"seconds", seconds.count()}};
  std::cout << report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  return 0;
}

}  // namespace

VEMU_REGISTER_COMMAND(
    "joseki-hash", "Print the canonical position hash of a sequence of moves",
    [](CLI::App& command) -> vemu::cli::Runner {
      // Owned jointly with the runner, because parsing fills it after this lambda has returned.
      // POINT is not marked required, so a call without points hashes an empty sequence.
      auto points = std::make_shared<std::vector<std::string>>();
      command.add_option("POINT", *points,
                         "SGF points of the moves, Black first and alternating; tt or - is a "
                         "tenuki");
      command.footer("Example:\n  vemu joseki-hash pd qf nc");
      return [points] { return joseki_hash(*points); };
    });
VEMU_REGISTER_COMMAND(
    "joseki-import", "Add the variations of a joseki SGF file to a joseki tree",
    [](CLI::App& command) -> vemu::cli::Runner {
      auto sgf = std::make_shared<std::string>();
      auto db = std::make_shared<std::string>();
      command.add_option("SGF", *sgf, "The joseki SGF file")->required();
      // Left out, the text stays empty and joseki_import passes nullopt, leaving the choice of
      // file to the tree class.
      command.add_option("--db", *db, "The joseki tree file (default ~/.vemu/vemu_joseki_v2.db)")
          ->type_name("PATH");
      command.footer("Example:\n  vemu joseki-import joseki_44.sgf --db joseki.db");
      return [sgf, db] { return joseki_import(*sgf, *db); };
    });

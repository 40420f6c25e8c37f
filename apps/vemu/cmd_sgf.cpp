// Subcommands of the game-record area: sgf-summary, replay and dgr2sgf.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "command.h"
#include "core/board/go_board.h"
#include "core/dgr/dgr_converter.h"
#include "core/sgf/sgf_parser.h"

namespace {

using Json = nlohmann::ordered_json;

void print_json(const Json& json) {
  std::cout << json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

Json moves_json(const std::vector<vemu::SGFMove>& moves) {
  Json out = Json::array();
  for (const vemu::SGFMove& move : moves) {
    out.push_back({{"color", move.color}, {"point", move.point}, {"number", move.number}});
  }
  return out;
}

int sgf_summary(const std::string& file) {
  const vemu::SGFSummary summary = vemu::SGFParser().parse(vemu::cli::read_file(file));
  Json marks = Json::array();
  for (const vemu::SGFMark& mark : summary.marks) {
    Json entry = {{"type", mark.type}, {"points", mark.points}};
    if (mark.label) entry["label"] = *mark.label;
    marks.push_back(std::move(entry));
  }
  Json variations = Json::array();
  for (const vemu::SGFVariation& variation : summary.variations) {
    variations.push_back({{"number", variation.number},
                          {"start_move", variation.start_move},
                          {"moves", moves_json(variation.moves)}});
  }
  Json comments = Json::array();
  for (const vemu::SGFComment& comment : summary.comments) {
    comments.push_back({{"move_number", comment.move_number}, {"text", comment.text}});
  }
  print_json({{"size", summary.size},
              {"stones", {{"B", summary.stones.black}, {"W", summary.stones.white}}},
              {"marks", std::move(marks)},
              {"moves", moves_json(summary.moves)},
              {"variations", std::move(variations)},
              {"comments", std::move(comments)}});
  return 0;
}

int replay(const std::string& file) {
  const vemu::SGFSummary summary = vemu::SGFParser().parse(vemu::cli::read_file(file));
  vemu::GoBoard board(19, 19);
  for (const vemu::SGFMove& move : summary.moves) {
    if (move.point.size() != 2 || move.point == "tt") continue;  // passes and unreadable points
    const int x = move.point[0] - 'a' + 1;
    const int y = move.point[1] - 'a' + 1;
    board.set_stone(x, y, move.color == "B" ? vemu::Stone::black() : vemu::Stone::white());
  }
  Json grid = Json::array();
  for (int y = 1; y <= 19; ++y) {
    std::string row;
    for (int x = 1; x <= 19; ++x) {
      const vemu::Stone stone = board.get_stone(x, y);
      row += stone.is_black() ? 'X' : stone.is_white() ? 'O' : '.';
    }
    grid.push_back(row);
  }
  const auto [black, white] = board.get_captures();
  print_json({{"grid", std::move(grid)}, {"captured_black", black}, {"captured_white", white}});
  return 0;
}

// Converts one DGR file, or every DGR file of a folder, to SGF beside it. The converter prints
// what it writes and each failure; the exit status is 1 when any file failed.
int dgr2sgf(const std::string& path) {
  if (std::filesystem::is_directory(path)) {
    const vemu::DgrBatchResult result = vemu::batch_convert_dgr(
        path, [](const std::string&, const std::string& text) { std::cout << text << "\n"; });
    return result.failures.empty() ? 0 : 1;
  }
  vemu::dgr_to_sgf(path);
  return 0;
}

// Declares the single FILE argument of a reading subcommand and runs `run` on it.
vemu::cli::Definer one_file(std::string what, std::string example, int (*run)(const std::string&)) {
  return [what = std::move(what), example = std::move(example), run](CLI::App& command) {
    auto file = std::make_shared<std::string>();
    command.add_option("FILE", *file, what)->required();
    command.footer("Example:\n  " + example);
    return [file, run] { return run(*file); };
  };
}

}  // namespace

VEMU_REGISTER_COMMAND(
    "dgr2sgf", "Convert a DGR diagram file, or every DGR file of a folder, to SGF beside it",
    [](CLI::App& command) -> vemu::cli::Runner {
      auto path = std::make_shared<std::string>();
      command.add_option("PATH", *path, "A .dgr file or a folder of them")->required();
      command.footer("Example:\n  vemu dgr2sgf ~/diagrams");
      return [path] { return dgr2sgf(*path); };
    });
VEMU_REGISTER_COMMAND("sgf-summary",
                      "Print what the SGF reader finds in a record: size, setup stones, marks, "
                      "main line, side lines, comments",
                      one_file("The SGF file to read", "vemu sgf-summary game.sgf", sgf_summary));
VEMU_REGISTER_COMMAND("replay",
                      "Play the main line on a 19x19 board and print the final position and "
                      "captures",
                      one_file("The SGF file to replay", "vemu replay game.sgf", replay));

// Subcommands of the game-record area: sgf-summary, replay and dgr2sgf.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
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

int sgf_summary(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::cerr << "usage: vemu sgf-summary FILE\n";
    return 2;
  }
  const vemu::SGFSummary summary = vemu::SGFParser().parse(vemu::cli::read_file(args[0]));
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

int replay(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::cerr << "usage: vemu replay FILE\n";
    return 2;
  }
  const vemu::SGFSummary summary = vemu::SGFParser().parse(vemu::cli::read_file(args[0]));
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
int dgr2sgf(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::cerr << "usage: vemu dgr2sgf FILE|FOLDER\n";
    return 2;
  }
  if (std::filesystem::is_directory(args[0])) {
    const vemu::DgrBatchResult result = vemu::batch_convert_dgr(
        args[0], [](const std::string&, const std::string& text) { std::cout << text << "\n"; });
    return result.failures.empty() ? 0 : 1;
  }
  vemu::dgr_to_sgf(args[0]);
  return 0;
}

}  // namespace

VEMU_REGISTER_COMMAND("dgr2sgf", "dgr2sgf FILE|FOLDER", dgr2sgf);
VEMU_REGISTER_COMMAND("sgf-summary", "sgf-summary FILE", sgf_summary);
VEMU_REGISTER_COMMAND("replay", "replay FILE", replay);

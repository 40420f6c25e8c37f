// vemu-export-board: the drawing helper behind "vemu export-board", a board position as a PDF or
// SVG picture. It is a program of its own so that vemu starts without the interface toolkit.
#include <QGuiApplication>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "board_export_options.h"
#include "core/board/appearance_settings.h"
#include "core/board/go_board.h"
#include "core/sgf/sgf_file.h"
#include "core/sgf/sgf_parser.h"
#include "gui/board/vector_export.h"
#include "gui/toolkit/application.h"

namespace {

using Json = nlohmann::ordered_json;

// Draws the position of an SGF record as a PDF or SVG file and prints a JSON account of what was
// drawn. The command line is parsed first; then the setup stones are placed, and the moves are
// either played by the rules or written on the board as numbers. The finished board goes to the
// exporter that the output extension selects. Bad options end with status 2, and errors while
// reading or drawing with status 1.
constexpr int kCellSize = 30;
constexpr int kMargin = 40;
// The largest board SGF can describe with letter coordinates.
constexpr int kMaxBoardSize = 52;

std::string lower_extension(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  // A dot followed by a slash belongs to a folder name: "a.b/board" has no extension, while
  // "Board.PDF" gives "pdf".
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return "";
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

// The 1-based board point of an SGF point on a board of `size`, or absent for a pass ("" or "tt"
// on boards up to 19) and for anything that is not a point of the board.
std::optional<vemu::BoardPoint> board_point(const std::string& point, int size) {
  // On boards above 19 lines "tt" is a real point, column 20 and row 20, so it is a pass only up
  // to that size.
  if (point.size() != 2 || (point == "tt" && size <= 19)) return std::nullopt;
  const auto [row, col] = vemu::GoBoard::from_sgf_coord(point);
  if (!row || !col || *col < 0 || *row < 0 || *col >= size || *row >= size) return std::nullopt;
  if (!std::islower(static_cast<unsigned char>(point[0])) ||
      !std::islower(static_cast<unsigned char>(point[1]))) {
    return std::nullopt;
  }
  // The conversion yields zero-based row and column, while BoardPoint takes x first and counts
  // from 1: "pd" is column 15, row 3, and becomes {16, 4}.
  return vemu::BoardPoint{*col + 1, *row + 1};
}

int export_board(const vemu::cli::BoardExportOptions& options) {
  const std::string format = lower_extension(options.out);
  const vemu::SGFSummary summary = vemu::SGFParser().parse(vemu::read_sgf_file(options.sgf));
  const int size = summary.size;
  if (size < 1 || size > kMaxBoardSize) {
    throw std::invalid_argument("board size " + std::to_string(size) + " is out of range");
  }
  vemu::GoBoard board(size, size);
  for (const std::string& point : summary.stones.black) {
    if (const auto p = board_point(point, size)) board.place_initial_stone(p->x, p->y, "B");
  }
  for (const std::string& point : summary.stones.white) {
    if (const auto p = board_point(point, size)) board.place_initial_stone(p->x, p->y, "W");
  }

  const std::size_t count =
      options.move_limit() ? std::min(summary.moves.size(), static_cast<std::size_t>(options.move))
                           : summary.moves.size();
  Json rejected = Json::array();
  Json overlaps = Json::array();
  for (std::size_t i = 0; i < count; ++i) {
    const vemu::SGFMove& move = summary.moves[i];
    const auto p = board_point(move.point, size);
    if (!p) continue;
    if (options.numbered) {
      // The book form: a point keeps its first number; later moves there become footnotes.
      const vemu::Stone there = board.get_stone(p->x, p->y);
      if (there.is_none()) {
        // The stone is written straight into the grid instead of through set_stone, so nothing is
        // captured and earlier numbers stay visible.
        board.board.stone(p->x, p->y) = vemu::Stone::numbered(move.number);
      } else {
        // Move 57 on the stone numbered 12 is noted as "57 at 12". A setup stone has no number, so
        // the SGF point is used, as in "57 at pd".
        const std::string at = there.is_numbered() ? std::to_string(there.number()) : move.point;
        overlaps.push_back(std::to_string(move.number) + " at " + at);
      }
      continue;
    }
    const vemu::Stone stone = move.color == "B" ? vemu::Stone::black() : vemu::Stone::white();
    // A refused move is listed by number and the drawing goes on without it.
    if (!board.set_stone(p->x, p->y, stone)) rejected.push_back(move.number);
  }

  std::unique_ptr<QGuiApplication> app;
  int argc = 1;
  char name[] = "vemu";
  char* argv[] = {name, nullptr};
  // Qt allows one application object per process, so an existing one is reused. The platform
  // preference must be set before construction, because the constructor loads the platform plugin.
  if (QCoreApplication::instance() == nullptr) {
    vemu::prefer_offscreen_platform();
    app = std::make_unique<QGuiApplication>(argc, argv);
  }
  const vemu::AppearanceSettings appearance;
  const bool written =
      format == "pdf" ? vemu::export_eps(board, appearance, kCellSize, kMargin, true, options.out)
                      : vemu::export_svg(board, appearance, kCellSize, kMargin, true, options.out);
  if (!written) throw std::runtime_error("the " + format + " drawing facility is not available");

  const Json result = {{"output", options.out},
                       {"format", format},
                       {"size", size},
                       {"moves", count},
                       {"numbered", options.numbered},
                       {"rejected_moves", rejected},
                       {"overlaps", overlaps}};
  std::cout << result.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Draws a board position of an SGF record as a PDF or SVG picture."};
  app.name("vemu export-board");
  vemu::cli::BoardExportOptions options;
  vemu::cli::add_board_export_options(app, options);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "vemu export-board: " << e.what() << "\n";
    return 2;
  }
  try {
    return export_board(options);
  } catch (const std::exception& e) {
    std::cerr << "vemu export-board: " << e.what() << "\n";
    return 1;
  }
}

#pragma once

#include <CLI/CLI.hpp>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace vemu::cli {

// The command line of export-board, shared by vemu (which checks it without loading the
// interface toolkit) and the drawing helper program that does the work.
struct BoardExportOptions {
  std::string sgf;
  std::string out;
  long long move = -1;  // -1: every move
  bool numbered = false;

  std::optional<long long> move_limit() const {
    return move < 0 ? std::nullopt : std::optional<long long>(move);
  }

  // The arguments that give these options again, for handing them to the helper program.
  std::vector<std::string> arguments() const {
    std::vector<std::string> args{sgf, out};
    if (move >= 0) {
      args.emplace_back("--move");
      args.push_back(std::to_string(move));
    }
    if (numbered) args.emplace_back("--numbered");
    return args;
  }
};

inline void add_board_export_options(CLI::App& command, BoardExportOptions& options) {
  command.add_option("SGF", options.sgf, "The SGF record to draw")->required();
  command
      .add_option("OUT", options.out, "The picture to write; its extension chooses PDF or SVG")
      ->required()
      ->check(
          [](const std::string& path) -> std::string {
            const std::size_t dot = path.find_last_of('.');
            std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
            for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return ext == "pdf" || ext == "svg" ? "" : "the output file must end in .pdf or .svg";
          },
          "OUT.pdf|OUT.svg");
  command
      .add_option("--move", options.move,
                  "Draw the position after this many moves (default: after the last move)")
      ->check(CLI::Range(0LL, 999999999LL))
      ->default_str("")
      ->type_name("N");
  command.add_flag("--numbered", options.numbered,
                   "Draw every move as a numbered stone where it was first played, without "
                   "captures, and list later moves on used points as overlaps");
  command.footer("Prints what was drawn as JSON.\n\nExample:\n  vemu export-board game.sgf "
                 "--move 50 --numbered board.svg");
}

}  // namespace vemu::cli

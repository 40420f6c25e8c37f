// Subcommand of the board-drawing area: export-board. Drawing needs the interface toolkit, which
// vemu itself never loads (so that every other command starts at once): the checked command line
// is handed to the helper program vemu-export-board, which replaces this process.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "board_export_options.h"
#include "command.h"
#include "helper_program.h"

namespace {

constexpr const char* kHelperName = "vemu-export-board";

int run_export_board(const vemu::cli::BoardExportOptions& options) {
  vemu::cli::exec_helper(kHelperName, options.arguments());
}

}  // namespace

VEMU_REGISTER_COMMAND("export-board", "Draw a board position of an SGF record as PDF or SVG",
                      [](CLI::App& command) -> vemu::cli::Runner {
                        auto options = std::make_shared<vemu::cli::BoardExportOptions>();
                        vemu::cli::add_board_export_options(command, *options);
                        return [options] { return run_export_board(*options); };
                      });

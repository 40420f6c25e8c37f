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

namespace {

namespace fs = std::filesystem;

constexpr const char* kHelperName = "vemu-export-board";

// The helper beside this program (build tree), or in the private program folder of an
// installation (<prefix>/bin/vemu and <prefix>/libexec/vemu-study/vemu-export-board).
fs::path find_helper() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) throw std::runtime_error("cannot find the program's own folder: " + ec.message());
  const fs::path folder = self.parent_path();
  for (const fs::path& candidate :
       {folder / kHelperName, folder.parent_path() / VEMU_LIBEXEC_DIR / "vemu-study" / kHelperName}) {
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  throw std::runtime_error(std::string("the drawing helper ") + kHelperName +
                           " is not installed beside " + self.string());
}

int run_export_board(const vemu::cli::BoardExportOptions& options) {
  const fs::path helper = find_helper();
  std::vector<std::string> args = options.arguments();
  args.insert(args.begin(), helper.string());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  ::execv(helper.c_str(), argv.data());
  throw std::runtime_error("cannot run " + helper.string() + ": " +
                           std::error_code(errno, std::generic_category()).message());
}

}  // namespace

VEMU_REGISTER_COMMAND("export-board", "Draw a board position of an SGF record as PDF or SVG",
                      [](CLI::App& command) -> vemu::cli::Runner {
                        auto options = std::make_shared<vemu::cli::BoardExportOptions>();
                        vemu::cli::add_board_export_options(command, *options);
                        return [options] { return run_export_board(*options); };
                      });

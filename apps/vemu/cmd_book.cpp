// Subcommand "book": a game printed as a book of numbered diagrams. vemu checks the command line,
// reads the record and plans the book (so usage errors exit with 2 and unreadable records, missing
// games and unwritable folders with 1, before anything starts), then hands the checked command
// line to the drawing helper vemu-book, which replaces this process.
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "book_options.h"
#include "command.h"
#include "helper_program.h"

namespace {

int run_book(const vemu::cli::BookCommandOptions& options) {
  vemu::cli::check_book_command(options);
  const std::filesystem::path helper = vemu::cli::find_helper("vemu-book");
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

VEMU_REGISTER_COMMAND("book", "Print a game as a book of numbered diagrams (PDF or SVG)",
                      [](CLI::App& command) -> vemu::cli::Runner {
                        auto options = std::make_shared<vemu::cli::BookCommandOptions>();
                        vemu::cli::add_book_options(command, *options);
                        return [options] { return run_book(*options); };
                      });

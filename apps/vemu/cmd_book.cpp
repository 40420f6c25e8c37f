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
  vemu::cli::exec_helper("vemu-book", options.arguments());
}

}  // namespace

VEMU_REGISTER_COMMAND("book", "Print a game as a book of numbered diagrams (PDF or SVG)",
                      [](CLI::App& command) -> vemu::cli::Runner {
                        auto options = std::make_shared<vemu::cli::BookCommandOptions>();
                        vemu::cli::add_book_options(command, *options);
                        return [options] { return run_book(*options); };
                      });

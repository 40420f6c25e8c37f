#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "core/book/book_content.h"
#include "core/book/book_layout.h"

namespace vemu::cli {

// The command line of "vemu book", shared by vemu (which checks it and the record without
// loading the interface toolkit) and the helper program vemu-book that paints the pages.
struct BookCommandOptions {
  std::string sgf;
  std::string db;
  std::int64_t game = 0;
  std::string out;
  std::string format = "pdf";
  int moves_per_diagram = 50;
  int diagrams_per_page = 1;
  std::string paper = "A4";
  bool no_variations = false;

  bool from_database() const { return !db.empty(); }

  // The arguments that give these options again, for handing them to the helper program.
  std::vector<std::string> arguments() const;
  // The content and layout choices.
  BookContentOptions content() const;
  BookLayoutOptions layout() const;
};

// Declares the options on `command`; the cross-checks (an SGF file or --db with --game, not
// both) run as the parse's final callback, so a bad combination is a usage error.
void add_book_options(CLI::App& command, BookCommandOptions& options);

// The game record the options name: the SGF file, or the stored record of game --game in the
// collection --db. Throws std::runtime_error with a message for the user when the file cannot be
// read, the collection does not exist or holds no such game.
std::string load_book_record(const BookCommandOptions& options);

// Checks what can be checked before anything is written: the record can be printed (it is read
// and planned) and the output folder exists and can be written. Returns the record's text.
// Throws std::runtime_error (or std::invalid_argument) with the message for the user.
std::string check_book_command(const BookCommandOptions& options);

}  // namespace vemu::cli

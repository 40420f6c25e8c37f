#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <map>
#include <string>

namespace vemu::cli {

// The whole content of the SGF file at `path`, byte for byte; files larger than
// kMaxSgfFileBytes are refused before reading (std::length_error), files that cannot be read
// give std::runtime_error ("Cannot read file 'PATH'").
std::string read_file(const std::string& path);

// Runs a parsed subcommand and returns the process exit status.
using Runner = std::function<int()>;
// Declares the options and arguments of a subcommand on `command` (its description, footer with
// one example, ...) and returns the runner, which reads the values the parse filled in. Nothing
// may touch a file before the runner is called: a command line that does not parse leaves
// everything as it was.
using Definer = std::function<Runner(CLI::App& command)>;

struct Command {
  std::string description;  // one line shown by "vemu --help"
  Definer define;
};

// The registry of subcommands, keyed and listed by name.
std::map<std::string, Command>& commands();

// Registers a subcommand at static-initialisation time; used through VEMU_REGISTER_COMMAND.
struct Registrar {
  Registrar(const std::string& name, std::string description, Definer define);
};

}  // namespace vemu::cli

#define VEMU_CLI_CONCAT_INNER(a, b) a##b
#define VEMU_CLI_CONCAT(a, b) VEMU_CLI_CONCAT_INNER(a, b)
// VEMU_REGISTER_COMMAND("name", "description", definer) adds a subcommand from any file linked
// into vemu. The definer may be a lambda with several captures.
#define VEMU_REGISTER_COMMAND(name, description, ...)                                 \
  static const ::vemu::cli::Registrar VEMU_CLI_CONCAT(vemu_cli_registrar_, __LINE__)( \
      name, description, __VA_ARGS__)

#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vemu::cli {

// The whole content of the file at `path`, byte for byte; throws std::runtime_error
// ("cannot open PATH") when it cannot be opened.
std::string read_file(const std::string& path);

// A subcommand receives the arguments after its own name and returns the process exit status.
using CommandFn = std::function<int(const std::vector<std::string>& args)>;

struct Command {
  std::string usage;  // one line shown by "vemu help", e.g. "sgf-summary FILE"
  CommandFn run;
};

// The registry of subcommands, keyed and listed by name.
std::map<std::string, Command>& commands();

// Registers a subcommand at static-initialisation time; used through VEMU_REGISTER_COMMAND.
struct Registrar {
  Registrar(const std::string& name, std::string usage, CommandFn run);
};

}  // namespace vemu::cli

#define VEMU_CLI_CONCAT_INNER(a, b) a##b
#define VEMU_CLI_CONCAT(a, b) VEMU_CLI_CONCAT_INNER(a, b)
// VEMU_REGISTER_COMMAND("name", "usage", fn) adds a subcommand from any file linked into vemu.
#define VEMU_REGISTER_COMMAND(name, usage, fn)                                                    \
  static const ::vemu::cli::Registrar VEMU_CLI_CONCAT(vemu_cli_registrar_, __LINE__)(name, usage, \
                                                                                     fn)

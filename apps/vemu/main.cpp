// vemu: command-line access to the core and storage layers, one subcommand per task, printing
// JSON where it prints data. The program itself never loads the interface toolkit; drawing
// commands run a separate helper program.
#include <cctype>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "command.h"
#include "core/sgf/sgf_file.h"
#include "storage/games/zip_archive.h"
#include "storage/sqlite_setup.h"

namespace vemu::cli {

std::string read_file(const std::string& path) { return read_sgf_file(path); }

std::map<std::string, Command>& commands() {
  static std::map<std::string, Command> registry;
  return registry;
}

Registrar::Registrar(const std::string& name, std::string description, Definer define) {
  commands()[name] = Command{std::move(description), std::move(define)};
}

}  // namespace vemu::cli

namespace {

constexpr int kUsageError = 2;

// The subcommand the parse had reached, or the program itself.
const CLI::App* failing_command(const CLI::App& app) {
  const auto selected = app.get_subcommands();
  return selected.empty() ? &app : selected.front();
}

std::string usage_line(const CLI::App& app, const CLI::App& command) {
  const std::string name =
      &command == &app ? app.get_name() : app.get_name() + " " + command.get_name();
  const CLI::Formatter formatter;
  std::string usage = formatter.make_usage(&command, name);
  while (!usage.empty() && usage.back() == '\n') usage.pop_back();
  while (!usage.empty() && usage.front() == '\n') usage.erase(usage.begin());
  return usage;
}

}  // namespace

int main(int argc, char** argv) {
  // Output goes through the C++ streams only (the logs through their own stderr sink): long JSON
  // reports are written much faster without keeping in step with C stdio.
  std::ios::sync_with_stdio(false);
  vemu::prepare_sqlite();
  vemu::ZipArchive::read_time_zone_once();
  CLI::App app{
      "Command-line tools of Vemu Study. Each subcommand prints JSON where it prints data;\n"
      "\"vemu COMMAND --help\" describes one subcommand."};
  app.name("vemu");
  app.set_version_flag("--version", std::string("vemu ") + VEMU_VERSION);
  app.require_subcommand(1);
  app.footer("Example:\n  vemu import --db games.db ~/go/collection");

  std::map<const CLI::App*, vemu::cli::Runner> runners;
  for (const auto& [name, command] : vemu::cli::commands()) {
    CLI::App* sub = app.add_subcommand(name, command.description);
    runners[sub] = command.define(*sub);
  }

  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "help") args[0] = "--help";
  if (args.empty()) {
    std::cerr << usage_line(app, app) << "\n\nRun 'vemu --help' for the subcommands.\n";
    return kUsageError;
  }
  if (!args[0].starts_with("-") && vemu::cli::commands().count(args[0]) == 0) {
    std::cerr << "vemu: unknown command '" << args[0] << "'\n"
              << usage_line(app, app) << "\nRun 'vemu --help' for the subcommands.\n";
    return kUsageError;
  }
  // An option the subcommand does not know is named before any other complaint (the parser
  // would report a missing argument first, which hides the mistake).
  if (!args[0].starts_with("-")) {
    const CLI::App* command = app.get_subcommand(args[0]);
    for (std::size_t i = 1; i < args.size() && args[i] != "--"; ++i) {
      const std::string& arg = args[i];
      const bool looks_like_option =
          arg.size() >= 2 && arg[0] == '-' &&
          (arg[1] == '-' || std::isalpha(static_cast<unsigned char>(arg[1])) != 0);
      if (!looks_like_option) continue;
      const std::string name = arg.substr(0, arg.find('='));
      if (name == "-h" || name == "--help" || command->get_option_no_throw(name) != nullptr) {
        continue;
      }
      std::cerr << "vemu: unknown option '" << name << "' of vemu " << args[0] << "\n"
                << usage_line(app, *command) << "\n"
                << "Run 'vemu " << args[0] << " --help' for more information.\n";
      return kUsageError;
    }
  }
  try {
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    const CLI::App& command = *failing_command(app);
    std::cerr << "vemu: " << e.what() << "\n"
              << usage_line(app, command) << "\n"
              << "Run '" << (&command == &app ? "vemu" : "vemu " + command.get_name())
              << " --help' for more information.\n";
    return kUsageError;
  }
  const CLI::App* selected = failing_command(app);
  try {
    return runners.at(selected)();
  } catch (const std::exception& e) {
    std::cerr << "vemu " << selected->get_name() << ": " << e.what() << "\n";
    return 1;
  }
}

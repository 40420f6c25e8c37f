// vemu: command-line access to the core and storage layers, one subcommand per task, printing
// JSON where it prints data.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>

#include "command.h"

namespace vemu::cli {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::map<std::string, Command>& commands() {
  static std::map<std::string, Command> registry;
  return registry;
}

Registrar::Registrar(const std::string& name, std::string usage, CommandFn run) {
  commands()[name] = Command{std::move(usage), std::move(run)};
}

}  // namespace vemu::cli

namespace {

void print_usage(std::ostream& out) {
  out << "usage: vemu <command> [arguments]\n\ncommands:\n";
  for (const auto& [name, command] : vemu::cli::commands()) {
    out << "  " << command.usage << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::string(argv[1]) == "help" || std::string(argv[1]) == "--help") {
    print_usage(argc < 2 ? std::cerr : std::cout);
    return argc < 2 ? 2 : 0;
  }
  const auto& registry = vemu::cli::commands();
  const auto found = registry.find(argv[1]);
  if (found == registry.end()) {
    std::cerr << "vemu: unknown command '" << argv[1] << "'\n";
    print_usage(std::cerr);
    return 2;
  }
  try {
    return found->second.run(std::vector<std::string>(argv + 2, argv + argc));
  } catch (const std::exception& e) {
    std::cerr << "vemu " << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
}

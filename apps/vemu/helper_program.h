#pragma once

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace vemu::cli {

// The drawing helper `name` beside this program (build tree), or in the private program folder
// of an installation (<prefix>/bin/vemu and <prefix>/libexec/vemu-study/NAME). Throws
// std::runtime_error when it is in neither place.
inline std::filesystem::path find_helper(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) throw std::runtime_error("cannot find the program's own folder: " + ec.message());
  const fs::path folder = self.parent_path();
  for (const fs::path& candidate :
       {folder / name, folder.parent_path() / VEMU_LIBEXEC_DIR / "vemu-study" / name}) {
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  throw std::runtime_error("the drawing helper " + name + " is not installed beside " +
                           self.string());
}

// Replaces this process with the helper `name` run with `arguments` (its checked command line).
// Returns only by throwing std::runtime_error, when the helper is missing or cannot be run.
[[noreturn]] inline void exec_helper(const std::string& name, std::vector<std::string> arguments) {
  const std::filesystem::path helper = find_helper(name);
  arguments.insert(arguments.begin(), helper.string());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ::execv(helper.c_str(), argv.data());
  throw std::runtime_error("cannot run " + helper.string() + ": " +
                           std::error_code(errno, std::generic_category()).message());
}

}  // namespace vemu::cli

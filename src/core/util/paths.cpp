#include "core/util/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "core/util/logging.h"

namespace vemu::paths {
namespace {

std::optional<std::filesystem::path>& install_override() {
  static std::optional<std::filesystem::path> dir;
  return dir;
}

std::filesystem::path executable_dir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    return std::filesystem::current_path();
  }
  return exe.parent_path();
}

// True when a file can be created in `dir` (creating the folder itself when missing).
bool writable_folder(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return !ec && ::access(dir.c_str(), W_OK) == 0;
}

}  // namespace

std::filesystem::path home_dir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return home;
  }
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  return std::filesystem::current_path();
}

std::filesystem::path data_dir() { return home_dir() / ".vemu"; }

std::filesystem::path install_dir() {
  if (install_override()) {
    return *install_override();
  }
  const auto exe_dir = executable_dir();
  const auto installed = exe_dir.parent_path() / "share" / "vemu-study";
  std::error_code ec;
  if (std::filesystem::is_directory(installed, ec)) {
    return installed;
  }
  return exe_dir;
}

void set_install_dir(std::optional<std::filesystem::path> dir) {
  install_override() = std::move(dir);
}

std::filesystem::path resources_dir() { return install_dir(); }

std::filesystem::path default_games_db_path() {
  const std::filesystem::path relative = std::filesystem::path("vemu_games_db") / "data";
  const auto beside_program = install_dir() / relative;
  if (writable_folder(beside_program)) {
    return beside_program / "go_games.db";
  }
  const auto fallback = data_dir() / relative;
  log("paths").info("Installation folder {} is not writable; using {}", beside_program.string(),
                    fallback.string());
  std::error_code ec;
  std::filesystem::create_directories(fallback, ec);
  return fallback / "go_games.db";
}

}  // namespace vemu::paths

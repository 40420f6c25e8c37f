/*
 * Works out where the program reads its resources and keeps its data. Per-user paths start from
 * home_dir, shipped ones from install_dir, where an override comes before detection.
 * default_games_db_path joins the two sides: it lets adopt_file_beside_program bring a database
 * over from the installation folder, then returns the per-user path.
 */
#include "core/util/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/util/logging.h"

namespace vemu::paths {
namespace {

std::optional<std::filesystem::path>& install_override() {
  // Created on first use and returned by reference, so set_install_dir and install_dir work on the
  // same value.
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

}  // namespace

std::filesystem::path home_dir() {
  // An empty HOME counts as unset; otherwise the data folder would become a relative path.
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
  // A program in /usr/bin looks for /usr/share/vemu-study.
  const auto installed = exe_dir.parent_path() / "share" / "vemu-study";
  std::error_code ec;
  // With an error code a missing or unreadable folder yields false instead of an exception, and
  // the executable's folder is used.
  if (std::filesystem::is_directory(installed, ec)) {
    return installed;
  }
  return exe_dir;
}

void set_install_dir(std::optional<std::filesystem::path> dir) {
  install_override() = std::move(dir);
}

std::filesystem::path resources_dir() { return install_dir(); }

std::filesystem::path shipped_data_dir() { return resources_dir() / "data"; }

std::filesystem::path classic_games_archive() {
  return shipped_data_dir() / "games" / "classic_games.zip";
}

std::filesystem::path default_games_db_path() {
  const std::filesystem::path relative =
      std::filesystem::path("vemu_games_db") / "data" / "go_games.db";
  const auto path = adopt_file_beside_program(install_dir() / relative, data_dir() / relative);
  std::error_code ec;
  // Adopting returns early without creating folders when there is nothing to copy, so the parent
  // is made here. A failure is ignored and the path still returned.
  std::filesystem::create_directories(path.parent_path(), ec);
  return path;
}

std::filesystem::path adopt_file_beside_program(const std::filesystem::path& beside_program,
                                                const std::filesystem::path& per_user) {
  std::error_code ec;
  // An existing per-user file is never replaced, which also makes the copy happen once.
  if (std::filesystem::exists(per_user, ec) ||
      !std::filesystem::is_regular_file(beside_program, ec)) {
    return per_user;
  }
  // Copy under temporary names first, so that an interrupted copy never leaves a file the next
  // start would take for the user's own.
  const std::vector<std::string> suffixes = {"", "-wal"};
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> copied;
  bool ok = true;
  // A failure here is not tested, because copy_file then fails and reports it.
  std::filesystem::create_directories(per_user.parent_path(), ec);
  for (const std::string& suffix : suffixes) {
    std::filesystem::path from = beside_program;
    from += suffix;
    // A database without a "-wal" file is normal, but the database itself must copy.
    if (!suffix.empty() && !std::filesystem::is_regular_file(from, ec)) continue;
    std::filesystem::path to = per_user;
    to += suffix + ".copying";
    // Overwriting replaces a ".copying" file left by an interrupted run.
    if (!std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing,
                                    ec)) {
      log("paths").error("Could not copy {} to {}: {}", from.string(), to.string(), ec.message());
      ok = false;
      break;
    }
    std::filesystem::path final_name = per_user;
    final_name += suffix;
    copied.emplace_back(to, final_name);
  }
  // The "-wal" file goes into place before the database, so the database never appears without
  // the changes it still holds in its log.
  for (auto it = copied.rbegin(); ok && it != copied.rend(); ++it) {
    // Both names are in the same folder, so the rename puts the complete file in place in one
    // step.
    std::filesystem::rename(it->first, it->second, ec);
    if (ec) {
      log("paths").error("Could not copy {} to {}: {}", beside_program.string(), per_user.string(),
                         ec.message());
      ok = false;
    }
  }
  if (!ok) {
    for (const auto& [temporary, final_name] : copied) {
      std::filesystem::remove(temporary, ec);
      // A "-wal" file already renamed must go, as its database did not follow. per_user is spared:
      // it is renamed last, so a failed run has not put it there.
      if (final_name != per_user) std::filesystem::remove(final_name, ec);
    }
    return per_user;
  }
  log("paths").info(
      "Copied {} from beside the program to {}; the program keeps its data in the "
      "home folder now",
      beside_program.string(), per_user.string());
  return per_user;
}

}  // namespace vemu::paths

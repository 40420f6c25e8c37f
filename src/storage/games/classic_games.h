#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vemu {

// The bundled collection of classic professional games (paths::classic_games_archive()), as a
// first start finds it: how many games it offers, or why it cannot be imported.
struct ClassicGames {
  std::filesystem::path archive;
  // The members whose names end in ".sgf" (any letter case): the games an import reads.
  int game_count = 0;
  // Absent when the archive can be imported; otherwise a sentence for the user saying that the
  // archive is missing or damaged and where it was looked for.
  std::optional<std::string> problem;

  bool available() const { return !problem; }

  // Opens the archive at `archive` (by default the bundled one) and counts its games. Never
  // throws: a missing file, a file that is not a readable ZIP archive and an archive without
  // games are reported in `problem`.
  static ClassicGames inspect(const std::filesystem::path& archive);
  static ClassicGames inspect();
};

}  // namespace vemu

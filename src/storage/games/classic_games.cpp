/*
 * Checks that an archive of classic games exists, opens as a ZIP and holds at least one .sgf
 * member. The first check to fail puts a sentence in `problem`, which is also logged as a warning.
 */
#include "storage/games/classic_games.h"

#include <fmt/format.h>

#include <exception>
#include <system_error>

#include "core/util/logging.h"
#include "core/util/paths.h"
#include "core/util/text.h"
#include "storage/games/zip_archive.h"

namespace vemu {

ClassicGames ClassicGames::inspect() { return inspect(paths::classic_games_archive()); }

ClassicGames ClassicGames::inspect(const std::filesystem::path& archive) {
  ClassicGames games;
  games.archive = archive;
  std::error_code ec;
  // With the error_code overload a failed file query does not throw; it yields false, so the
  // archive is reported as not found.
  if (!std::filesystem::is_regular_file(archive, ec)) {
    games.problem = fmt::format(
        "The classic games are missing: {} was not found. Reinstalling Vemu Study brings them "
        "back.",
        archive.string());
  } else {
    try {
      const ZipArchive zip(archive);
      for (std::uint64_t i = 0; i < zip.size(); ++i) {
        if (to_lower_ascii(zip.name(i)).ends_with(".sgf")) ++games.game_count;
      }
      if (games.game_count == 0) {
        games.problem = fmt::format(
            "The classic games are damaged: {} holds no games. Reinstalling Vemu Study repairs "
            "them.",
            archive.string());
      }
    } catch (const std::exception& e) {
      // An exception partway through the loop leaves game_count at the members counted so far, so
      // check `problem` before using the count.
      games.problem = fmt::format(
          "The classic games are damaged: {} cannot be read ({}). Reinstalling Vemu Study "
          "repairs them.",
          archive.string(), e.what());
    }
  }
  if (games.problem) log("games_db").warn("{}", *games.problem);
  return games;
}

}  // namespace vemu

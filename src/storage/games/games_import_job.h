#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "storage/games/games_database.h"

namespace vemu {

// The outcome of a GamesImportJob: the counts and per-item errors, and whether the job stopped
// early because it was asked to.
struct GamesImportResult {
  ZipImportReport report;
  bool cancelled = false;
};

// A long import that can stop between games: it stores the SGF members of a ZIP archive, or a
// list of SGF files, one game at a time on its own connection to the collection file, and commits
// in groups, so that stopping keeps every game stored before the stop. It is meant to run on a
// worker thread while the interface keeps its own connection; one job runs on one thread.
//
// Per-item failures (unreadable, not UTF-8, too large, refused by the games store) are listed in
// the report as (item name, error text) and the job goes on; a duplicate only counts. Source is
// set as GamesDatabase's own imports set it.
class GamesImportJob {
 public:
  // `number` counts the items from 1; it is reported before the item is stored.
  using Progress = GamesDatabase::ProgressCallback;
  // Polled before each item; true stops the job there.
  using CancelCheck = std::function<bool()>;

  // Games stored between two commits.
  static constexpr int kCommitEvery = 500;

  // Opens its own connection on `collection` (the file must be a games database or new).
  explicit GamesImportJob(std::filesystem::path collection);

  // Imports the archive's members whose names end in ".sgf" (any letter case). The archive is
  // checked as a whole first: a file that is not a ZIP archive, or a ".sgf" member whose declared
  // size is above GamesDatabase::kMaxZipMemberBytes, throws std::runtime_error with a message
  // naming the cause, before anything is stored.
  GamesImportResult import_zip(const std::filesystem::path& zip_path, const Progress& progress,
                               const CancelCheck& cancelled);

  // Imports the files in the given order; the item name in errors is the file's path. A file
  // larger than kMaxSgfFileBytes is refused before it is read, as GamesDatabase refuses it.
  GamesImportResult import_files(const std::vector<std::filesystem::path>& files,
                                 const Progress& progress, const CancelCheck& cancelled);

  // The files directly inside `folder` (not in its subfolders) whose names end in ".sgf" in any
  // letter case, sorted by name. Throws std::filesystem::filesystem_error when the folder cannot
  // be listed.
  static std::vector<std::filesystem::path> sgf_files_in(const std::filesystem::path& folder);

 private:
  using Loader = std::function<std::string(std::size_t index, std::string& source)>;
  GamesImportResult run(const std::vector<std::string>& names, const Loader& load,
                        const Progress& progress, const CancelCheck& cancelled);

  std::filesystem::path collection_;
};

}  // namespace vemu

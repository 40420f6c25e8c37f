/*
 * Feeds SGF texts from a ZIP archive or a list of files into a games collection, one item at a
 * time. Both entry points reduce their input to a list of item names and a loader, and hand these
 * to one shared loop. The loop loads an item, checks its encoding and stores it; a duplicate is
 * counted, and another failure becomes an entry of the report. Games are written in groups of one
 * transaction each, and the open group is also committed when the job is cancelled. For an
 * archive, the declared sizes are checked before the collection is opened.
 */
#include "storage/games/games_import_job.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <zip.h>

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/util/text.h"
#include "storage/games/zip_archive.h"

namespace vemu {
namespace {

// The length test keeps size() - 4 from wrapping below zero. "Game.SGF" gives ".sgf" after
// lowering and passes, and so does a name that is just ".sgf".
bool has_sgf_extension(const std::string& name) {
  return name.size() >= 4 && to_lower_ascii(std::string_view(name).substr(name.size() - 4)) == ".sgf";
}

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    throw std::runtime_error(fmt::format("Cannot read file '{}'", file.string()));
  }
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The iterators stop in the same way at the end and at a read error, so bad() is what tells a
  // whole text from a cut one.
  if (in.bad()) {
    throw std::runtime_error(fmt::format("Cannot read file '{}'", file.string()));
  }
  return data;
}

// Refuses an archive with a ".sgf" member declared larger than the member limit, before anything
// is stored; a member whose data turns out larger than declared is refused again while reading.
void check_declared_sizes(const std::filesystem::path& zip_path) {
  int error_code = 0;
  std::unique_ptr<zip_t, decltype(&zip_discard)> archive(
      zip_open(zip_path.c_str(), ZIP_RDONLY, &error_code), &zip_discard);
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, error_code);
    // The text belongs to the error object, so it is copied before zip_error_fini releases it.
    std::string message = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw std::runtime_error(
        fmt::format("'{}' is not a readable ZIP archive: {}", zip_path.filename().string(), message));
  }
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    // libzip sets a bit in `valid` for each field it filled in. Without the name and size bits
    // there is nothing to compare, so the member is passed over here.
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
        (stat.valid & ZIP_STAT_NAME) == 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
      continue;
    }
    if (has_sgf_extension(stat.name) && stat.size > GamesDatabase::kMaxZipMemberBytes) {
      throw std::runtime_error(fmt::format(
          "The archive member '{}' holds {} bytes, more than the limit of {} MiB; nothing was "
          "imported",
          stat.name, stat.size, GamesDatabase::kMaxZipMemberBytes / (1024 * 1024)));
    }
  }
}

}  // namespace

GamesImportJob::GamesImportJob(std::filesystem::path collection)
    : collection_(std::move(collection)) {}

std::vector<std::filesystem::path> GamesImportJob::sgf_files_in(
    const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::error_code ec;
    // With the error_code form, an entry whose type cannot be read counts as not regular and is
    // skipped instead of ending the listing.
    if (entry.is_regular_file(ec) && has_sgf_extension(entry.path().filename().string())) {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

GamesImportResult GamesImportJob::import_zip(const std::filesystem::path& zip_path,
                                             const Progress& progress,
                                             const CancelCheck& cancelled) {
  check_declared_sizes(zip_path);
  ZipArchive archive(zip_path);
  // The two lists run in parallel: members a.txt, b.sgf and c.SGF give indexes 1, 2 and names
  // b.sgf, c.SGF, so item 0 of the run is member 1.
  std::vector<std::uint64_t> indexes;
  std::vector<std::string> names;
  for (std::uint64_t i = 0; i < archive.size(); ++i) {
    std::string name = archive.name(i);
    if (has_sgf_extension(name)) {
      indexes.push_back(i);
      names.push_back(std::move(name));
    }
  }
  const std::string prefix = "ZIP: " + zip_path.filename().string() + " / ";
  return run(
      names,
      [&](std::size_t i, std::string& source) {
        source = prefix + names[i];
        return archive.read(indexes[i], GamesDatabase::kMaxZipMemberBytes);
      },
      progress, cancelled);
}

GamesImportResult GamesImportJob::import_files(const std::vector<std::filesystem::path>& files,
                                               const Progress& progress,
                                               const CancelCheck& cancelled) {
  std::vector<std::string> names;
  names.reserve(files.size());
  for (const auto& file : files) {
    names.push_back(file.string());
  }
  return run(
      names,
      [&files](std::size_t i, std::string& source) {
        source = files[i].filename().string();
        return read_file(files[i]);
      },
      progress, cancelled);
}

GamesImportResult GamesImportJob::run(const std::vector<std::string>& names, const Loader& load,
                                      const Progress& progress, const CancelCheck& cancelled) {
  GamesImportResult result;
  result.report.total = static_cast<int>(names.size());
  GamesDatabase db(collection_);
  // Declared after db so that it is destroyed first: an exception that leaves the loop rolls back
  // the open group while the connection still exists. Groups already committed stay.
  std::optional<SQLite::Transaction> group;
  int in_group = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (cancelled && cancelled()) {
      result.cancelled = true;
      break;
    }
    if (progress) {
      progress(static_cast<int>(i + 1), result.report.total, names[i]);
    }
    if (!group) {
      group.emplace(db.connection());
    }
    try {
      std::string source;
      const std::string sgf = load(i, source);
      if (!is_valid_utf8(sgf)) {
        throw std::invalid_argument("The file is not valid UTF-8 text");
      }
      Row extra;
      extra.set("Source", std::move(source));
      // One INSERT is atomic, so a failing game leaves nothing behind in the open group.
      db.add_game(sgf, false, extra);
      ++result.report.imported;
    } catch (const DuplicateGameError&) {
      ++result.report.duplicates;
    } catch (const std::exception& e) {
      result.report.errors.emplace_back(names[i], e.what());
    }
    // Duplicates and failures count too. With 1,200 items the commits come after 500 and 1,000,
    // and the last 200 are committed below the loop. The position index is flushed first so that
    // what it writes joins the same group.
    if (++in_group >= kCommitEvery) {
      db.flush_position_index();
      group->commit();
      group.reset();
      in_group = 0;
    }
  }
  if (group) {
    db.flush_position_index();
    group->commit();
  }
  return result;
}

}  // namespace vemu

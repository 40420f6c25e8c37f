// Import and export of SGF files and ZIP archives.

#include <SQLiteCpp/SQLiteCpp.h>

#include <fmt/format.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "core/util/text.h"
#include "storage/games/games_database.h"
#include "storage/games/games_statement_cache.h"
#include "storage/games/zip_archive.h"

namespace vemu {
namespace {

std::string read_whole_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    throw std::runtime_error(fmt::format("Cannot read file '{}'", file.string()));
  }
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    throw std::runtime_error(fmt::format("Cannot read file '{}'", file.string()));
  }
  return data;
}

void require_utf8(const std::string& text) {
  if (!is_valid_utf8(text)) {
    throw std::invalid_argument("The file is not valid UTF-8 text");
  }
}

bool has_sgf_extension(const std::string& name) {
  if (name.size() < 4) return false;
  return to_lower_ascii(std::string_view(name).substr(name.size() - 4)) == ".sgf";
}

void run(SQLite::Statement& statement) {
  statement.tryReset();
  statement.exec();
  statement.tryReset();
}

}  // namespace

std::int64_t GamesDatabase::import_sgf_file(const std::filesystem::path& file) {
  const std::string sgf = read_whole_file(file);
  require_utf8(sgf);
  Row extra;
  extra.set("Source", file.filename().string());
  return add_game(sgf, false, extra);
}

void GamesDatabase::import_batch(const std::vector<std::string>& names, const ItemLoader& load,
                                 const ProgressCallback& progress, ZipImportReport& report) {
  auto& db = connection();
  SQLite::Transaction transaction(db);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (progress) {
      progress(static_cast<int>(i + 1), report.total, names[i]);
    }
    std::string source;
    std::string sgf;
    try {
      sgf = load(i, source);
      require_utf8(sgf);
    } catch (const std::exception& e) {
      report.errors.emplace_back(names[i], e.what());
      continue;
    }
    Row extra;
    extra.set("Source", std::move(source));
    run(cache_->savepoint);
    try {
      add_game(sgf, false, extra);
      run(cache_->release);
      ++report.imported;
    } catch (const DuplicateGameError&) {
      run(cache_->rollback_to);
      run(cache_->release);
      ++report.duplicates;
    } catch (const std::exception& e) {
      run(cache_->rollback_to);
      run(cache_->release);
      report.errors.emplace_back(names[i], e.what());
    }
  }
  transaction.commit();
}

ZipImportReport GamesDatabase::import_zip_file(const std::filesystem::path& zip_path,
                                               const ProgressCallback& progress) {
  ZipImportReport report;
  std::unique_ptr<ZipArchive> archive;
  std::vector<std::uint64_t> indexes;
  std::vector<std::string> names;
  try {
    archive = std::make_unique<ZipArchive>(zip_path);
    const std::uint64_t count = archive->size();
    for (std::uint64_t i = 0; i < count; ++i) {
      std::string name = archive->name(i);
      if (has_sgf_extension(name)) {
        indexes.push_back(i);
        names.push_back(std::move(name));
      }
    }
  } catch (const std::exception& e) {
    report.errors.emplace_back("ZIP file", e.what());
    return report;
  }
  report.total = static_cast<int>(names.size());
  const std::string prefix = "ZIP: " + zip_path.filename().string() + " / ";
  import_batch(
      names,
      [&](std::size_t i, std::string& source) {
        source = prefix + names[i];
        return archive->read(indexes[i], kMaxZipMemberBytes);
      },
      progress, report);
  return report;
}

ZipImportReport GamesDatabase::import_sgf_files(const std::vector<std::filesystem::path>& files,
                                                const ProgressCallback& progress) {
  ZipImportReport report;
  report.total = static_cast<int>(files.size());
  std::vector<std::string> names;
  names.reserve(files.size());
  for (const auto& file : files) {
    names.push_back(file.string());
  }
  import_batch(
      names,
      [&files](std::size_t i, std::string& source) {
        source = files[i].filename().string();
        return read_whole_file(files[i]);
      },
      progress, report);
  return report;
}

bool GamesDatabase::export_sgf_file(std::int64_t game_id, const std::filesystem::path& output) {
  const auto game = get_game(game_id);
  if (!game) {
    return false;
  }
  const std::string sgf = game->text_or("SGF", "");
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out.write(sgf.data(), static_cast<std::streamsize>(sgf.size()));
  out.close();
  if (!out) {
    throw std::runtime_error(fmt::format("Cannot write file '{}'", output.string()));
  }
  return true;
}

}  // namespace vemu

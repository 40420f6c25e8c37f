/*
 * Flattens a mixed list of sources into one queue of items and then hands out their texts one by
 * one. The constructor sorts out what each source is, opens archives and databases and counts the
 * records; next() reads the texts and walks the queue with current_. A file or archive member is
 * one item and one record, while a database is a single item that yields many. Failures in both
 * phases go to errors_ and the work carries on.
 */
#include "storage/joseki/game_text_source.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <system_error>

#include "core/sgf/sgf_file.h"
#include "core/util/text.h"
#include "storage/games/games_database.h"
#include "storage/games/zip_archive.h"

namespace vemu {

namespace fs = std::filesystem;

namespace {

bool has_extension(const fs::path& path, const std::string& extension) {
  return to_lower_ascii(path.extension().string()) == extension;
}

// Reads the 16-byte signature, closing NUL included. A file shorter than that fails the read and
// counts as not SQLite.
bool is_sqlite_file(const fs::path& path) {
  static constexpr std::array<char, 16> kHeader{'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                                'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
  std::ifstream in(path, std::ios::binary);
  std::array<char, 16> header{};
  return in.read(header.data(), header.size()) && header == kHeader;
}

}  // namespace

// The games of one games database, read row by row. A text larger than the size limit of an SGF
// file is not handed over: SQLite measures it in place and next() refuses it.
class GameTextSource::Database {
 public:
  // The cast to BLOB makes length() count bytes instead of characters. The limit is bound once and
  // holds for the whole run. Preparing the statement fails when there is no Games table with these
  // columns, so the constructor of GameTextSource lists such a file as an error.
  explicit Database(const fs::path& path)
      : db_(path.string(), SQLite::OPEN_READONLY),
        rows_(db_,
              "SELECT Game_ID, bytes, CASE WHEN bytes <= ? THEN SGF END FROM "
              "(SELECT Game_ID, SGF, length(CAST(SGF AS BLOB)) AS bytes FROM Games) "
              "ORDER BY Game_ID") {
    rows_.bind(1, static_cast<std::int64_t>(kMaxSgfFileBytes));
  }

  std::int64_t count() { return db_.execAndGet("SELECT COUNT(*) FROM Games").getInt64(); }

  // False at the end; throws std::length_error for a text over the limit (the next call goes on
  // with the following row).
  bool next(std::string& text) {
    if (!rows_.executeStep()) return false;
    // The statement already stands on this row, so after the throw the next executeStep() moves
    // past it.
    if (rows_.getColumn(1).getInt64() > static_cast<std::int64_t>(kMaxSgfFileBytes)) {
      throw std::length_error(fmt::format("Game {} is larger than {} MiB and was not read",
                                          rows_.getColumn(0).getInt64(),
                                          kMaxSgfFileBytes / (1024 * 1024)));
    }
    text = rows_.getColumn(2).getString();
    return true;
  }

 private:
  // Declared before rows_, because the statement is prepared on this connection and must be
  // destroyed before it.
  SQLite::Database db_;
  SQLite::Statement rows_;
};

struct GameTextSource::Item {
  std::string name;
  fs::path file;                        // a single SGF file
  std::shared_ptr<ZipArchive> archive;  // with member
  std::uint64_t member = 0;
  std::shared_ptr<Database> database;  // all its rows
};

GameTextSource::GameTextSource(const std::vector<fs::path>& sources) {
  for (const fs::path& source : sources) {
    std::error_code ec;
    if (fs::is_directory(source, ec)) {
      std::vector<fs::path> files;
      // An error ends the walk, but the files found up to then are still sorted and queued.
      for (auto it = fs::recursive_directory_iterator(source, ec);
           !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code type_ec;
        if (it->is_regular_file(type_ec) && has_extension(it->path(), ".sgf")) {
          files.push_back(it->path());
        }
      }
      if (ec) errors_.emplace_back(source.string(), "Cannot read folder: " + ec.message());
      std::sort(files.begin(), files.end());
      for (fs::path& file : files) items_.push_back({file.string(), std::move(file), {}, 0, {}});
    } else if (!fs::is_regular_file(source, ec)) {
      errors_.emplace_back(source.string(), "No such file or folder");
    } else if (has_extension(source, ".zip")) {
      try {
        auto archive = std::make_shared<ZipArchive>(source);
        for (std::uint64_t i = 0; i < archive->size(); ++i) {
          const std::string name = archive->name(i);
          // The member keeps its index in the archive, not its rank among the SGF members, since
          // read() needs the former. All items of one archive share the open ZipArchive.
          if (has_extension(fs::path(name), ".sgf")) items_.push_back({name, {}, archive, i, {}});
        }
      } catch (const std::exception& e) {
        errors_.emplace_back(source.string(), e.what());
      }
    } else if (is_sqlite_file(source)) {
      try {
        auto database = std::make_shared<Database>(source);
        total_ += database->count();
        items_.push_back({source.string(), {}, {}, 0, std::move(database)});
        continue;
      } catch (const std::exception& e) {
        errors_.emplace_back(source.string(), e.what());
      }
    } else {
      items_.push_back({source.string(), source, {}, 0, {}});
    }
  }
  for (const Item& item : items_) {
    // Databases added their row counts above. One with 100 games beside 3 SGF files gives a total
    // of 103 from 4 items.
    if (!item.database) ++total_;
  }
}

GameTextSource::~GameTextSource() = default;

bool GameTextSource::next(std::string& text) {
  while (current_ < items_.size()) {
    Item& item = items_[current_];
    try {
      if (item.database) {
        if (item.database->next(text)) return true;
        item.database.reset();
        ++current_;
        continue;
      }
      // Advances before reading, so a file or member that throws is not tried again.
      ++current_;
      if (item.archive) {
        text = item.archive->read(item.member, GamesDatabase::kMaxZipMemberBytes);
      } else {
        text = read_sgf_file(item.file);
      }
      return true;
    } catch (const std::length_error& e) {
      // One record too large: the source goes on with the next one.
      errors_.emplace_back(item.name, e.what());
    } catch (const std::exception& e) {
      errors_.emplace_back(item.name, e.what());
      // Any database error other than an oversized text gives up the remaining rows; without this
      // step the loop would return to the same failing item.
      if (item.database) {
        item.database.reset();
        ++current_;
      }
    }
  }
  return false;
}

}  // namespace vemu

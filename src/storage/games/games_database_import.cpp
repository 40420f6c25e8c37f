// Import and export of SGF files and ZIP archives.

#include <SQLiteCpp/SQLiteCpp.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <thread>
#include <vector>

#include "core/sgf/sgf_charset.h"
#include "core/sgf/sgf_file.h"
#include "core/util/logging.h"
#include "core/util/text.h"
#include "storage/games/games_database.h"
#include "storage/games/games_statement_cache.h"
#include "storage/games/zip_archive.h"
#include "storage/search/position_index_writer.h"

namespace vemu {
namespace {

// The message for a text that is not valid UTF-8: when the record declares another charset, it
// names it and the way to convert it.
std::string not_utf8_message(const std::string& text) {
  const std::optional<std::string> declared = declared_charset(text);
  if (declared && convertible_charset(*declared)) {
    return fmt::format(
        "The file is not valid UTF-8 text (the record declares {}; use vemu import "
        "--convert-charsets)",
        *declared);
  }
  if (declared && !declared->empty()) {
    return fmt::format("The file is not valid UTF-8 text (the record declares {})", *declared);
  }
  return "The file is not valid UTF-8 text";
}

// Database failures that no other member could escape either: the import stops at once instead
// of failing every remaining member the same way.
bool stops_the_import(const SQLite::Exception& e) {
  switch (e.getErrorCode() & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
      return true;
    default:
      return false;
  }
}

bool has_sgf_extension(const std::string& name) {
  if (name.size() < 4) return false;
  return to_lower_ascii(std::string_view(name).substr(name.size() - 4)) == ".sgf";
}

// Items handed from the reading thread to the database thread at once: one lock and one wake-up
// per group instead of per game. A group also closes once its texts reach kGroupBytes, so large
// records travel on their own.
constexpr std::size_t kGroupSize = 32;
constexpr std::size_t kGroupBytes = 4 * 1024 * 1024;
// What the reading thread may hold ready ahead of the database thread: at most kQueueCapacity
// groups, and at most kReadAheadBytes of their texts (a single group larger than that still
// passes when the queue is empty). The count lets the reading thread go on while the database
// thread writes out the position index (a tenth of a second every 10,000 games, in which the
// reading thread prepares about 3,000); the bytes keep an archive of large records from filling
// the memory.
constexpr std::size_t kQueueCapacity = 128;
constexpr std::size_t kReadAheadBytes = 64 * 1024 * 1024;
// Replaying a game for the position index is the largest piece of the reading thread's work.
// While the database thread has fewer than this many groups waiting, it is about to run out of
// work: the reading thread then leaves the replay of the next group to it, so that neither
// thread waits for the other.
constexpr std::size_t kShortOfWork = 4;

// One archive member or file as the reading thread leaves it: its text, Source, scanned row and
// what the position index keeps of it, or the error that stopped it.
struct PreparedItem {
  std::string sgf;
  std::string source;
  Row row;
  // Absent when the reading thread left it to the database thread (see kShortOfWork).
  std::optional<search::PreparedGame> indexed;
  bool converted = false;
  std::optional<std::string> error;

  // The memory the item holds, roughly: its texts and the row's texts (the main line can be as
  // long as the record).
  std::size_t bytes() const {
    std::size_t total = sizeof(PreparedItem) + sgf.size() + source.size();
    if (indexed) {
      total += indexed->moves.size() + indexed->entries.size() * sizeof(search::IndexEntry);
    }
    for (const auto& [name, value] : row) {
      total += 64 + name.size();
      if (const auto* text = std::get_if<std::string>(&value)) total += text->size();
    }
    return total;
  }
};

struct PreparedGroup {
  std::vector<PreparedItem> items;
  std::size_t bytes = 0;
};

// A bounded first-in first-out hand-over of groups from the reading thread to the database
// thread, bounded by kQueueCapacity groups and kReadAheadBytes.
class PreparedQueue {
 public:
  // Waits while the queue is full; false (group dropped) once `stop` is requested.
  bool push(PreparedGroup group, const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    const std::size_t bytes = group.bytes;
    if (!not_full_.wait(lock, stop, [this, bytes] {
          return groups_.empty() ||
                 (groups_.size() < kQueueCapacity && queued_bytes_ + bytes <= kReadAheadBytes);
        })) {
      return false;
    }
    queued_bytes_ += bytes;
    groups_.push_back(std::move(group));
    not_empty_.notify_one();
    return true;
  }

  // Takes back a group the database thread is done with, so that its memory is freed (or
  // reused) by the reading thread that took it: frees from the other thread contend for the
  // allocator's locks. A new group when there is none.
  PreparedGroup take_back() {
    std::lock_guard lock(mutex_);
    if (returned_.empty()) return PreparedGroup();
    PreparedGroup group = std::move(returned_.back());
    returned_.pop_back();
    return group;
  }

  // Hands a group that has been stored back to the reading thread (see take_back); past
  // kQueueCapacity waiting groups it is freed here.
  void give_back(PreparedGroup group) {
    std::lock_guard lock(mutex_);
    if (returned_.size() < kQueueCapacity) returned_.push_back(std::move(group));
  }

  // Whether fewer than kShortOfWork groups are waiting.
  bool short_of_work() {
    std::lock_guard lock(mutex_);
    return groups_.size() < kShortOfWork;
  }

  // Waits for the next group.
  PreparedGroup pop() {
    std::unique_lock lock(mutex_);
    not_empty_.wait(lock, [this] { return !groups_.empty(); });
    PreparedGroup group = std::move(groups_.front());
    groups_.pop_front();
    queued_bytes_ -= group.bytes;
    not_full_.notify_one();
    return group;
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any not_full_;
  std::condition_variable not_empty_;
  std::deque<PreparedGroup> groups_;
  std::size_t queued_bytes_ = 0;
  std::vector<PreparedGroup> returned_;
};

// The page cache of a connection during a bulk import, in KiB. An import inserts into the table
// and five indexes; a cache that holds the index pages keeps them from being written out again
// and again. Every page of the cache is fresh memory, first written at a page fault, and faults
// are slow on virtual machines: on the 100,000-game archive 16 MiB imported 5-10 % faster than
// 64 MiB (19,000 page faults instead of 32,000), while 4 and 8 MiB wrote more and gained
// nothing. Memory is taken only as pages are used, and given back when the import ends.
constexpr int kBulkCacheKiB = 16 * 1024;

// Connection settings for the length of one bulk import, put back by the destructor (outside
// any transaction).
//
// When no other connection has the collection open, the import runs with a rollback journal
// instead of the write-ahead log: the new pages are then written once, straight into the file,
// where the log would hold every page and copy it into the file a second time at the next
// checkpoint. Pages that existed before the import are still journaled first, and the journal is
// synced before the file is written (synchronous=FULL), so a process killed at any point leaves
// a hot journal from which the next opening restores the collection as it was. With other
// connections open the log stays.
class BulkLoad {
 public:
  BulkLoad(SQLite::Database& db, int busy_timeout_ms) : db_(db) {
    previous_cache_ = db_.execAndGet("PRAGMA cache_size").getInt();
    db_.exec(fmt::format("PRAGMA cache_size=-{}", kBulkCacheKiB));
    try {
      in_wal_ = db_.execAndGet("PRAGMA journal_mode").getString() == "wal";
      if (in_wal_) {
        // Leaving the log needs the only connection; another one would keep the file open for
        // long, so there is no point in waiting for it.
        db_.setBusyTimeout(0);
        left_wal_ = db_.execAndGet("PRAGMA journal_mode=DELETE").getString() == "delete";
      }
    } catch (const SQLite::Exception&) {
      left_wal_ = false;
    }
    db_.setBusyTimeout(busy_timeout_ms);
    if (left_wal_) db_.exec("PRAGMA synchronous=FULL");
  }

  // True when the import writes into the file itself, behind a rollback journal.
  bool writes_the_file() const { return left_wal_ || !in_wal_; }

  ~BulkLoad() {
    try {
      if (left_wal_) {
        db_.exec("PRAGMA journal_mode=WAL");
        db_.exec("PRAGMA synchronous=NORMAL");
      }
      db_.exec(fmt::format("PRAGMA cache_size={}", previous_cache_));
    } catch (const std::exception& e) {
      // The collection is sound either way; a connection left in rollback mode is only slower.
      log("games_db").warn("Cannot restore the settings after an import: {}", e.what());
    }
  }

  BulkLoad(const BulkLoad&) = delete;
  BulkLoad& operator=(const BulkLoad&) = delete;

 private:
  SQLite::Database& db_;
  int previous_cache_ = -2000;
  bool in_wal_ = true;
  bool left_wal_ = false;
};

// Hands what an import has written so far to the disk, every quarter of a second, while the
// import goes on. Left to the kernel, the new pages of a large import would all be written in
// the final sync of the commit, with both cores idle (a third of a second for the
// 100,000-game archive); written along the way, that sync finds little left to do. The file
// system is synced through the collection's folder: a descriptor of the database file itself
// would, when closed, drop every lock this process holds on the file, SQLite's included (POSIX
// locks belong to the process and the file). Durability and crash safety are unchanged: only
// pages SQLite has already written, after syncing its journal, reach the disk earlier, and the
// commit syncs as before.
class EarlyWriteback {
 public:
  explicit EarlyWriteback(const std::filesystem::path& folder)
      : folder_(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (folder_ < 0) return;
    thread_ = std::jthread([this](const std::stop_token& stop) {
      std::unique_lock lock(mutex_);
      while (!wake_.wait_for(lock, stop, kInterval, [&stop] { return stop.stop_requested(); })) {
        lock.unlock();
        ::syncfs(folder_);
        lock.lock();
      }
    });
  }

  ~EarlyWriteback() {
    if (thread_.joinable()) {
      thread_.request_stop();
      thread_.join();
    }
    if (folder_ >= 0) ::close(folder_);
  }

  EarlyWriteback(const EarlyWriteback&) = delete;
  EarlyWriteback& operator=(const EarlyWriteback&) = delete;

 private:
  static constexpr std::chrono::milliseconds kInterval{250};

  int folder_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::jthread thread_;
};

}  // namespace

std::string GamesDatabase::checked_text(std::string sgf, bool& converted) const {
  converted = false;
  if (is_valid_utf8(sgf)) return sgf;
  const std::optional<std::string> declared = declared_charset(sgf);
  if (convert_charsets_ && declared && convertible_charset(*declared)) {
    std::string utf8 = convert_record_to_utf8(sgf);
    converted = true;
    return utf8;
  }
  throw std::invalid_argument(not_utf8_message(sgf));
}

std::int64_t GamesDatabase::import_sgf_file(const std::filesystem::path& file) {
  connect();
  require_writable();
  bool converted = false;
  const std::string sgf = checked_text(read_sgf_file(file), converted);
  Row extra;
  extra.set("Source", file.filename().string());
  return add_game(sgf, false, extra);
}

std::vector<std::filesystem::path> GamesDatabase::find_sgf_files(
    const std::filesystem::path& folder, bool recursive, std::error_code& error) {
  namespace fs = std::filesystem;
  std::vector<fs::path> found;
  const auto consider = [&found](const fs::directory_entry& entry) {
    std::error_code type_error;
    if (entry.is_regular_file(type_error) && has_sgf_extension(entry.path().filename().string())) {
      found.push_back(entry.path());
    }
  };
  error.clear();
  if (recursive) {
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                        error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      consider(*it);
    }
  } else {
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
      consider(*it);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

void GamesDatabase::import_batch(const std::vector<std::string>& names, const ItemLoader& load,
                                 const ProgressCallback& progress, ZipImportReport& report) {
  auto& db = connection();
  require_writable();
  // Before the transaction: the journal mode cannot change inside one.
  const BulkLoad bulk_load(db, busy_timeout_ms_);
  // The write lock is taken at the start, waiting up to the busy timeout for another writer. A
  // transaction that has read first cannot wait for it later: SQLite refuses the upgrade at once,
  // since the other writer's commit would leave the read behind.
  std::optional<SQLite::Transaction> transaction;
  try {
    transaction.emplace(db, SQLite::TransactionBehavior::IMMEDIATE);
  } catch (const SQLite::Exception& e) {
    throw std::runtime_error(
        fmt::format("Cannot import into games database '{}': {}", path_.string(), e.getErrorStr()));
  }
  std::optional<EarlyWriteback> writeback;
  if (bulk_load.writes_the_file()) writeback.emplace(path_.parent_path());
  // Reading, decompressing, checking and scanning run on a worker thread while this thread
  // writes, so an import uses both cores. Items arrive in order, in groups.
  PreparedQueue queue;
  std::jthread reader([&](const std::stop_token& stop) {
    const auto next_group = [&queue] {
      PreparedGroup group = queue.take_back();
      group.items.clear();
      group.bytes = 0;
      group.items.reserve(kGroupSize);
      return group;
    };
    PreparedGroup group = next_group();
    bool index_here = !queue.short_of_work();
    for (std::size_t i = 0; i < names.size(); ++i) {
      PreparedItem& item = group.items.emplace_back();
      try {
        item.sgf = checked_text(load(i, item.source), item.converted);
        item.row = scan_game(item.sgf);
        if (index_here) {
          item.indexed = search::PositionIndexWriter::prepare(
              item.sgf, item.row.text_view("Game_Record"),
              static_cast<int>(item.row.int_or("Board_Size", 19)), item.row.text_view("Result"));
        }
      } catch (const std::exception& e) {
        item.error = e.what();
      }
      group.bytes += item.bytes();
      if (group.items.size() == kGroupSize || group.bytes >= kGroupBytes || i + 1 == names.size()) {
        if (!queue.push(std::move(group), stop)) return;
        group = next_group();
        index_here = !queue.short_of_work();
      }
    }
  });
  PreparedGroup group;
  std::size_t next = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (next == group.items.size()) {
      // The group just stored goes back to the reading thread before the next group comes.
      queue.give_back(std::move(group));
      group = queue.pop();
      next = 0;
    }
    PreparedItem& item = group.items[next++];
    if (progress) {
      progress(static_cast<int>(i + 1), report.total, names[i]);
    }
    if (item.error) {
      report.errors.emplace_back(names[i], std::move(*item.error));
      continue;
    }
    // The Source field and the text go into the item's row, which goes back to the reading
    // thread with its group.
    item.row.set("Source", std::move(item.source));
    // One INSERT stores a game, and a failing INSERT leaves nothing behind, so no savepoint is
    // needed around it; the duplicate check comes before any write.
    try {
      store_scanned_game(item.row, std::move(item.sgf), false, Row(),
                         item.indexed ? &*item.indexed : nullptr);
      ++report.imported;
      if (item.converted) ++report.converted;
    } catch (const DuplicateGameError&) {
      ++report.duplicates;
    } catch (const SQLite::Exception& e) {
      // Some failures roll the whole transaction back; the games after them must not be
      // committed one by one.
      if (stops_the_import(e) || sqlite3_get_autocommit(db.getHandle()) != 0) {
        // Nothing of this import is kept: the transaction rolls back as the error leaves.
        throw std::runtime_error(fmt::format("Cannot import into games database '{}': {}",
                                             path_.string(), e.getErrorStr()));
      }
      report.errors.emplace_back(names[i], e.what());
    } catch (const std::exception& e) {
      report.errors.emplace_back(names[i], e.what());
    }
  }
  flush_position_index();
  writeback.reset();
  transaction->commit();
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
        return read_sgf_file(files[i]);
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

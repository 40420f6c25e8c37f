#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/util/clock.h"
#include "storage/games/duplicate_game_error.h"
#include "storage/sqlite_row.h"

namespace SQLite {
class Database;
}

namespace vemu {

namespace search {
class PositionIndexWriter;
struct PreparedGame;
}

// The outcome of importing a ZIP archive: `total` counts the members whose names end in ".sgf"
// (any letter case); every one of them ends up imported, a duplicate or in `errors` as
// (member name, error text). A failure of the archive as a whole is listed as ("ZIP file", text).
struct ZipImportReport {
  int total = 0;
  int imported = 0;
  int duplicates = 0;
  // Of the imported games, those converted to UTF-8 from the charset they declare (only with
  // set_convert_charsets(true)).
  int converted = 0;
  std::vector<std::pair<std::string, std::string>> errors;
};

// Filters of GamesDatabase::search_games; every filter is optional and the present ones are
// joined by AND. Player and event filters match by containment (a LIKE between two % wildcards,
// ASCII case ignored, % and _ in the text keep their wildcard meaning).
struct GameSearch {
  // Matches Black_Player or White_Player; when set, black_player and white_player are ignored.
  std::optional<std::string> any_player;
  std::optional<std::string> black_player;
  std::optional<std::string> white_player;
  std::optional<std::string> event;
  // Compared with Game_Date as text, inclusive at both ends.
  std::optional<std::string> date_from;
  std::optional<std::string> date_to;
  // Matches Result exactly.
  std::optional<std::string> result;
  // One of Date_Added, Game_Date, Black_Player, White_Player, Event, Result, Game_ID; anything
  // else sorts by Date_Added.
  std::string sort_by = "Date_Added";
  // "ASC" or "DESC" in any letter case; anything else sorts descending.
  std::string sort_order = "DESC";
  int limit = 100;
  int offset = 0;
  // Without it the rows leave out the SGF column, which is by far the largest, and every other
  // column of Games is still there.
  bool with_sgf = true;
};

// The figures of GamesDatabase::get_statistics.
struct GamesStatistics {
  std::int64_t total_games = 0;
  // Board_Size -> number of games.
  std::map<std::int64_t, std::int64_t> by_board_size;
  // Result -> number of games; games without a result are left out.
  std::map<std::string, std::int64_t> by_result;
  // At most 10 rows each of the player column (Black_Player / White_Player) and `count`, by count
  // descending; games without that player are left out.
  std::vector<Row> top_black_players;
  std::vector<Row> top_white_players;
};

// One game as the game list shows it: the list columns of a Games row, without the SGF text.
// A column that is null in the row is absent here; Num_plays is kept as its decimal text.
struct GameListRow {
  std::int64_t game_id = 0;
  std::optional<std::string> black_player;
  std::optional<std::string> white_player;
  std::optional<std::string> result;
  std::optional<std::string> game_date;
  std::optional<std::string> event;
  std::optional<std::string> num_plays;
};

// The collection of game records: one SQLite file holding the table Games. Each row keeps the SGF
// text, metadata copied from its root properties, the main line in compact form
// (";B[pd];W[dd]..."), a 16-hex-digit digest of the first 100 main-line moves used to find
// duplicates, and the move count.
//
// The object keeps one connection from construction until close(); every operation reopens it
// lazily after close(). Every writing operation commits before it returns. Database failures reach
// the caller as SQLite::Exception (a std::runtime_error) carrying the database's message.
// The collection file runs in WAL journal mode with synchronous=NORMAL. A connection waits up to
// kBusyTimeoutMs for another program's write lock, then fails with "database is locked".
// A file the user cannot write is opened read-only: reading works, every write throws
// std::runtime_error saying the file is read-only.
class GamesDatabase {
 public:
  static constexpr const char* kVersion = "1.1.0";
  // Largest archive member that import_zip_file reads; larger members are reported as errors.
  static constexpr std::uint64_t kMaxZipMemberBytes = 16ull * 1024 * 1024;
  // How long a connection waits for a lock held by another connection.
  static constexpr int kBusyTimeoutMs = 5000;

  using ProgressCallback =
      std::function<void(int number, int total, const std::string& member_name)>;

  // Opens `path`, or paths::default_games_db_path() when absent, creating missing parent folders,
  // the table, the migrations and the indexes. Throws std::runtime_error with a clear message when
  // the file cannot be opened or written, or is not a database. `clock` stamps Date_Modified.
  explicit GamesDatabase(std::optional<std::filesystem::path> path = std::nullopt,
                         const Clock& clock = default_clock());
  ~GamesDatabase();
  GamesDatabase(const GamesDatabase&) = delete;
  GamesDatabase& operator=(const GamesDatabase&) = delete;

  // Opens the connection when none is open.
  void connect();
  // Closes and forgets the connection; later operations reopen it.
  void close();
  bool is_connected() const { return db_ != nullptr; }
  // True when the file could only be opened for reading (see the class comment).
  bool is_read_only() const { return read_only_; }
  // Changes how long this connection waits for another connection's lock (default
  // kBusyTimeoutMs); kept across close() and reconnection.
  void set_busy_timeout(int milliseconds);
  // The open connection (opened when needed). Stores built on this file, such as the study
  // database, share it.
  SQLite::Database& connection();
  const std::filesystem::path& path() const { return path_; }

  // The collection file the games window uses: ".vemu/games.db" under `base_dir` when it exists,
  // else "~/.vemu/games.db" when that exists, else a new ".vemu/games.db" under `base_dir` (the
  // folder is created). Each choice is logged.
  static std::filesystem::path choose_collection_path(const std::filesystem::path& base_dir);

  // Board_Size (always) plus one entry per SGF_FIELDS property found: the first "XX[" anywhere in
  // the text up to the next "]", trimmed; Komi as real and Handicap as integer (null when the
  // value does not convert).
  static Row extract_sgf_metadata(std::string_view sgf);
  // The main line: the move nodes of the first game tree up to its first branching or closing
  // parenthesis, as ";B[pd];W[dd]...". Empty when the text holds no "(" followed by optional
  // white space and ";".
  static std::string extract_main_line(std::string_view sgf);
  // First 16 lower-case hex digits of SHA-256 over the first 100 moves of `main_line` joined by
  // ";" without the leading semicolon; empty for an empty main line.
  static std::string generate_move_hash(std::string_view main_line);
  // The number of main-line moves (passes included).
  static int count_moves_in_sgf(std::string_view sgf);
  // The number of moves in an already extracted main line.
  static int count_moves_in_main_line(std::string_view main_line);

  // The first stored game with that digest; absent for an empty digest or no match.
  std::optional<Row> find_duplicate_by_hash(const std::string& digest);

  // Stores a game and returns its Game_ID. `extra` columns (names of Games columns only, else
  // std::invalid_argument) override the extracted ones. Throws DuplicateGameError when a stored
  // game has the same non-empty digest, unless `skip_duplicate_check`.
  std::int64_t add_game(const std::string& sgf, bool skip_duplicate_check = false,
                        const Row& extra = {});

  std::optional<Row> get_game(std::int64_t game_id);
  // Sets the given columns and Date_Modified (local ISO time); true when a row changed. No
  // fields: false, nothing written. Unknown column names throw std::invalid_argument.
  bool update_game(std::int64_t game_id, const Row& fields);
  bool delete_game(std::int64_t game_id);

  // Writes out the position-index rows of the games stored since the last flush (see
  // storage/search/position_index.h). Games stored outside a transaction are flushed at once;
  // a caller that stores games inside its own transaction calls this before committing, or the
  // games are indexed later by the first search.
  void flush_position_index();

  std::vector<Row> search_games(const GameSearch& search = {});
  // search_games without filters; the default shows the 700 most recently added games.
  std::vector<Row> get_all_games(int limit = 700, int offset = 0,
                                 const std::string& sort_by = "Date_Added",
                                 const std::string& sort_order = "DESC");
  std::int64_t get_game_count();
  // The list columns of the most recently added games first (Date_Added, then Game_ID, both
  // descending), at most `limit` of them, or the whole collection when `limit` is absent. The SGF
  // texts are not read, so the whole of a large collection fits in memory; a game's text is read
  // with get_game when it is studied. Implemented in games_database_list.cpp.
  std::vector<GameListRow> get_game_list(std::optional<int> limit = std::nullopt);

  // The ".sgf" files (extension in any letter case) of `folder`, and with `recursive` of all its
  // subfolders, sorted by path. Unreadable subfolders are skipped; a folder that cannot be read
  // at all sets `error`.
  static std::vector<std::filesystem::path> find_sgf_files(const std::filesystem::path& folder,
                                                           bool recursive, std::error_code& error);

  // With `on`, the imports below convert a record that is not valid UTF-8 but declares a
  // charset that convertible_charset() knows to UTF-8 (CA becomes "UTF-8") and count it in the
  // report's `converted`. Off by default: such a record is an error naming its charset.
  void set_convert_charsets(bool on) { convert_charsets_ = on; }

  // Adds one SGF file (valid UTF-8 required, at most kMaxSgfFileBytes, checked before reading)
  // with Source set to its file name. Errors, the duplicate error included, propagate.
  std::int64_t import_sgf_file(const std::filesystem::path& file);
  // Adds every ".sgf" member of the archive inside one transaction; a failing member stores
  // nothing and the others go on. Members are read streaming and refused above
  // kMaxZipMemberBytes. A bad archive or member never throws: failures go into the report.
  // Database failures of the final commit propagate, and so does a failure no member could
  // escape (the file locked by another program past the busy timeout, read-only, full or
  // damaged): the import then stops and keeps none of its games. A process killed meanwhile
  // leaves the collection as it was before the archive.
  ZipImportReport import_zip_file(const std::filesystem::path& zip_path,
                                  const ProgressCallback& progress = nullptr);
  // Adds many SGF files like import_sgf_file, inside one transaction committed once at the end
  // (a killed process leaves the collection as it was before the call). The report lists
  // failures as (file path, error text); a file that cannot be read, is larger than
  // kMaxSgfFileBytes or is not UTF-8 is such a failure. Database failures propagate as for
  // import_zip_file.
  ZipImportReport import_sgf_files(const std::vector<std::filesystem::path>& files,
                                   const ProgressCallback& progress = nullptr);
  // Writes the stored SGF text to `output`, replacing it; false when the game does not exist.
  bool export_sgf_file(std::int64_t game_id, const std::filesystem::path& output);

  GamesStatistics get_statistics();

  // The Games column names in table order.
  static const std::vector<std::string>& column_names();

 private:
  class StatementCache;

  void open_and_migrate();
  // The select list of every Games column but SGF, in table order, for search_games.
  std::string columns_without_sgf();
  std::int64_t insert_row(const Row& row);
  std::optional<std::int64_t> find_duplicate_id(const std::string& digest);
  // The row a game text gives before extra fields: metadata, Game_Record, Hash, Num_plays.
  static Row scan_game(std::string_view sgf);
  // add_game after the scan: duplicate check, extra fields, SGF, insert. The extra fields and
  // the SGF text are set in `row`, which stays the caller's (an import frees it on the thread
  // that made it). `indexed` (may be null) is what the position index keeps of the game,
  // prepared from the same row by the caller (an import prepares it on its reading thread);
  // null computes it here.
  std::int64_t store_scanned_game(Row& row, std::string sgf, bool skip_duplicate_check,
                                  const Row& extra, const search::PreparedGame* indexed = nullptr);
  // Reads item i (throws on failure) and gives its Source text. Called on a worker thread, one
  // item after another in order.
  using ItemLoader = std::function<std::string(std::size_t index, std::string& source)>;
  // Imports `names.size()` items in one transaction, counting them into `report` (whose total
  // the caller has set).
  void import_batch(const std::vector<std::string>& names, const ItemLoader& load,
                    const ProgressCallback& progress, ZipImportReport& report);

  // Hands a stored game to the position index (flushed at once outside a transaction).
  void index_stored_game(std::int64_t game_id, const Row& row, const search::PreparedGame* indexed);

  // Throws the read-only error when the file is open for reading only.
  void require_writable() const;
  // The text of an item to import: checked as UTF-8, or converted (see set_convert_charsets).
  // Sets `converted` when it was converted.
  std::string checked_text(std::string sgf, bool& converted) const;

  std::filesystem::path path_;
  const Clock& clock_;
  std::unique_ptr<SQLite::Database> db_;
  std::unique_ptr<StatementCache> cache_;
  // Created with the first stored game; dropped (with its unflushed games) by close().
  std::unique_ptr<search::PositionIndexWriter> position_writer_;
  bool read_only_ = false;
  bool convert_charsets_ = false;
  int busy_timeout_ms_ = kBusyTimeoutMs;
};

}  // namespace vemu

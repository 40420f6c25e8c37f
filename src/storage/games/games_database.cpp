#include "storage/games/games_database.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <SQLiteCpp/Savepoint.h>
#include <sqlite3.h>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <system_error>
#include <unordered_map>

#include "core/util/iso_time.h"
#include "core/util/logging.h"
#include "core/util/paths.h"
#include "storage/games/games_statement_cache.h"
#include "storage/search/position_index_writer.h"

namespace vemu {
namespace {

spdlog::logger& logger() { return log("games_db"); }

const char* const kCreateTable = R"sql(
CREATE TABLE IF NOT EXISTS Games (
  Game_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  SGF TEXT NOT NULL,
  Game_Record TEXT,
  Hash TEXT,
  Board_Size INTEGER DEFAULT 19,
  Black_Player TEXT,
  Black_Rank TEXT,
  White_Player TEXT,
  White_Rank TEXT,
  Result TEXT,
  Game_Date TEXT,
  Event TEXT,
  Round TEXT,
  Place TEXT,
  Komi REAL,
  Handicap INTEGER,
  Time_Limit TEXT,
  Rules TEXT,
  Annotator TEXT,
  Copyright TEXT,
  Source TEXT,
  User TEXT,
  Game_Name TEXT,
  Game_Comment TEXT,
  Date_Added TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  Date_Modified TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  Num_plays INTEGER,
  Tags TEXT,
  Notes TEXT
))sql";

// Columns added after the first version of the table, in the order they are added.
const char* const kMigratedColumns[][2] = {
    {"Game_Record", "TEXT"}, {"Hash", "TEXT"}, {"Num_plays", "INTEGER"}};

const char* const kCreateIndexes[] = {
    "CREATE INDEX IF NOT EXISTS idx_players ON Games(Black_Player, White_Player)",
    "CREATE INDEX IF NOT EXISTS idx_date ON Games(Game_Date)",
    "CREATE INDEX IF NOT EXISTS idx_event ON Games(Event)",
    "CREATE INDEX IF NOT EXISTS idx_hash ON Games(Hash) WHERE Hash IS NOT NULL",
    // Serves the default listing (newest first) without sorting the whole collection.
    "CREATE INDEX IF NOT EXISTS idx_date_added ON Games(Date_Added)",
};

const std::vector<std::string> kSortColumns = {
    "Date_Added", "Game_Date", "Black_Player", "White_Player", "Event", "Result", "Game_ID"};

std::string checked_sort_column(const std::string& sort_by) {
  return std::find(kSortColumns.begin(), kSortColumns.end(), sort_by) != kSortColumns.end()
             ? sort_by
             : std::string("Date_Added");
}

std::string checked_sort_order(const std::string& sort_order) {
  std::string upper = sort_order;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper == "ASC" ? "ASC" : "DESC";
}

void create_parent_folders(const std::filesystem::path& file) {
  if (file.empty() || file == ":memory:" || !file.has_parent_path()) {
    return;
  }
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    throw std::runtime_error(fmt::format("Cannot create the folder of games database '{}': {}",
                                         file.string(), ec.message()));
  }
}

}  // namespace

GamesDatabase::GamesDatabase(std::optional<std::filesystem::path> path, const Clock& clock)
    : path_(path ? *path : paths::default_games_db_path()), clock_(clock) {
  create_parent_folders(path_);
  connect();
}

GamesDatabase::~GamesDatabase() = default;

const std::vector<std::string>& GamesDatabase::column_names() {
  static const std::vector<std::string> names = {
      "Game_ID",    "SGF",           "Game_Record", "Hash",     "Board_Size", "Black_Player",
      "Black_Rank", "White_Player",  "White_Rank",  "Result",   "Game_Date",  "Event",
      "Round",      "Place",         "Komi",        "Handicap", "Time_Limit", "Rules",
      "Annotator",  "Copyright",     "Source",      "User",     "Game_Name",  "Game_Comment",
      "Date_Added", "Date_Modified", "Num_plays",   "Tags",     "Notes"};
  return names;
}

void GamesDatabase::connect() {
  if (db_) {
    return;
  }
  try {
    db_ = std::make_unique<SQLite::Database>(path_.string(),
                                             SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // SQLite falls back to reading when the file cannot be written. Such a collection is still
    // listed, searched and exported; the schema is then taken as it stands and writes are refused
    // with a plain message (require_writable).
    read_only_ = sqlite3_db_readonly(db_->getHandle(), "main") == 1;
    if (read_only_) {
      db_.reset();
      db_ = std::make_unique<SQLite::Database>(path_.string(), SQLite::OPEN_READONLY);
      logger().info("Games database '{}' is read-only; opened for reading", path_.string());
    }
    db_->setBusyTimeout(busy_timeout_ms_);
    if (read_only_) {
      db_->exec("PRAGMA schema_version");
    } else {
      open_and_migrate();
    }
  } catch (const SQLite::Exception& e) {
    cache_.reset();
    db_.reset();
    throw std::runtime_error(
        fmt::format("Cannot open games database '{}': {}", path_.string(), e.what()));
  }
  cache_ = std::make_unique<StatementCache>(*db_);
}

void GamesDatabase::set_busy_timeout(int milliseconds) {
  busy_timeout_ms_ = milliseconds;
  if (db_) db_->setBusyTimeout(milliseconds);
}

void GamesDatabase::require_writable() const {
  if (read_only_) {
    throw std::runtime_error(fmt::format(
        "The games database '{}' is read-only: nothing can be added or changed", path_.string()));
  }
}

void GamesDatabase::close() {
  position_writer_.reset();
  cache_.reset();
  db_.reset();
}

SQLite::Database& GamesDatabase::connection() {
  connect();
  return *db_;
}

void GamesDatabase::open_and_migrate() {
  // Reading the header first turns a file that is not a database into a clear error before
  // anything is written.
  db_->exec("PRAGMA schema_version");
  // A new file gets 16 KiB pages: a stored game (SGF text plus main line) is typically 3 to 5 KB,
  // which leaves much of a 4 or 8 KiB page unused. On the 100,000-game archive 16 KiB pages made
  // the file 9% smaller than 8 KiB ones and the import 8% faster, while listing, filtering and
  // position searches took the same time. (32 KiB pages gained 3% more, but the position index
  // then grew past 40% of the smaller file.) Existing files keep their page size.
  db_->exec("PRAGMA page_size=16384");
  // The write-ahead log lets the collection be read while another connection writes. A bulk
  // import holds the file with a rollback journal while it runs (see import_batch); the mode
  // cannot change then, and the file is used as it is.
  try {
    db_->exec("PRAGMA journal_mode=WAL");
  } catch (const SQLite::Exception& e) {
    if ((e.getErrorCode() & 0xff) != SQLITE_BUSY) throw;
    logger().info("Games database '{}' is busy with an import; journal mode left as it is",
                  path_.string());
  }
  db_->exec("PRAGMA synchronous=NORMAL");
  // The page cache keeps SQLite's default size (2 MiB). On a collection of 100,000 games a
  // 64 MiB cache made a player search take a third more processor time and a date search a
  // quarter more, since every page read then lands in freshly allocated memory; bulk imports
  // take a large cache for their own length instead.
  // Sorting and statement journals stay in memory instead of temporary files.
  db_->exec("PRAGMA temp_store=MEMORY");
  SQLite::Transaction transaction(*db_);
  db_->exec(kCreateTable);
  std::vector<std::string> present;
  {
    SQLite::Statement info(*db_, "PRAGMA table_info(Games)");
    while (info.executeStep()) {
      present.push_back(info.getColumn("name").getString());
    }
  }
  for (const auto& [name, type] : kMigratedColumns) {
    if (std::find(present.begin(), present.end(), name) == present.end()) {
      db_->exec(fmt::format("ALTER TABLE Games ADD COLUMN {} {}", name, type));
    }
  }
  for (const char* sql : kCreateIndexes) {
    db_->exec(sql);
  }
  transaction.commit();
}

std::filesystem::path GamesDatabase::choose_collection_path(const std::filesystem::path& base_dir) {
  std::error_code ec;
  const auto beside = base_dir / ".vemu" / "games.db";
  std::filesystem::path chosen;
  if (std::filesystem::exists(beside, ec)) {
    chosen = beside;
  } else if (const auto home = paths::data_dir() / "games.db"; std::filesystem::exists(home, ec)) {
    logger().info("Using database from home directory: {}", home.string());
    chosen = home;
  } else {
    logger().info("Database not found, creating directory at: {}", beside.parent_path().string());
    std::filesystem::create_directories(beside.parent_path(), ec);
    chosen = beside;
  }
  logger().info("Using games database at: {}", chosen.string());
  return chosen;
}

std::optional<Row> GamesDatabase::find_duplicate_by_hash(const std::string& digest) {
  if (digest.empty()) {
    return std::nullopt;
  }
  SQLite::Statement query(connection(),
                          "SELECT * FROM Games WHERE Hash = ? ORDER BY Game_ID LIMIT 1");
  query.bind(1, digest);
  if (!query.executeStep()) {
    return std::nullopt;
  }
  return read_row(query);
}

std::optional<std::int64_t> GamesDatabase::find_duplicate_id(const std::string& digest) {
  connect();
  auto& query = cache_->find_hash;
  query.tryReset();  // a failed earlier run must not throw here
  query.bind(1, digest);
  std::optional<std::int64_t> found;
  try {
    if (query.executeStep()) {
      found = query.getColumn(0).getInt64();
    }
  } catch (...) {
    query.tryReset();
    throw;
  }
  query.tryReset();
  return found;
}

Row GamesDatabase::scan_game(std::string_view sgf) {
  Row row = extract_sgf_metadata(sgf);
  std::string main_line = extract_main_line(sgf);
  std::string digest = generate_move_hash(main_line);
  const int moves = count_moves_in_main_line(main_line);
  row.set("Game_Record", std::move(main_line));
  row.set("Hash", std::move(digest));
  row.set("Num_plays", static_cast<std::int64_t>(moves));
  return row;
}

std::int64_t GamesDatabase::add_game(const std::string& sgf, bool skip_duplicate_check,
                                     const Row& extra) {
  Row row = scan_game(sgf);
  return store_scanned_game(row, sgf, skip_duplicate_check, extra);
}

std::int64_t GamesDatabase::store_scanned_game(Row& row, std::string sgf, bool skip_duplicate_check,
                                               const Row& extra,
                                               const search::PreparedGame* indexed) {
  const auto& digest = std::get<std::string>(row.at("Hash"));
  if (!skip_duplicate_check && !digest.empty()) {
    if (const auto existing = find_duplicate_id(digest)) {
      throw DuplicateGameError(*existing);
    }
  }
  for (const auto& [name, value] : extra) {
    row.set(name, value);
  }
  row.set("SGF", std::move(sgf));
  const std::int64_t game_id = insert_row(row);
  index_stored_game(game_id, row, indexed);
  return game_id;
}

void GamesDatabase::index_stored_game(std::int64_t game_id, const Row& row,
                                      const search::PreparedGame* indexed) {
  if (!position_writer_) {
    position_writer_ = std::make_unique<search::PositionIndexWriter>(*db_);
  }
  if (indexed != nullptr) {
    position_writer_->add(game_id, *indexed);
  } else {
    position_writer_->add(game_id, row.text_view("SGF"), row.text_view("Game_Record"),
                          static_cast<int>(row.int_or("Board_Size", 19)), row.text_view("Result"));
  }
  if (sqlite3_get_autocommit(db_->getHandle()) != 0) position_writer_->flush();
}

void GamesDatabase::flush_position_index() {
  if (position_writer_) position_writer_->flush();
}

std::int64_t GamesDatabase::insert_row(const Row& row) {
  connect();
  require_writable();
  SQLite::Statement& insert = cache_->insert_for(row);
  insert.tryReset();  // a failed earlier insert must not throw here
  insert.clearBindings();
  try {
    int index = 1;
    for (const auto& [name, value] : row) {
      // The row outlives the statement's run, so texts are bound without a copy (the length
      // limit is checked by bind_value).
      const auto* text = std::get_if<std::string>(&value);
      if (text != nullptr && text->size() <= static_cast<std::size_t>(INT_MAX)) {
        insert.bindNoCopy(index++, *text);
      } else {
        games_detail::bind_value(insert, index++, value);
      }
    }
    insert.exec();
  } catch (...) {
    // A statement left active (a busy insert is) keeps the enclosing transaction from being
    // committed or rolled back; reset it before the caller goes on.
    insert.tryReset();
    insert.clearBindings();
    throw;
  }
  const std::int64_t id = db_->getLastInsertRowid();
  insert.tryReset();
  insert.clearBindings();  // the bound texts need not outlive this call
  return id;
}

std::optional<Row> GamesDatabase::get_game(std::int64_t game_id) {
  SQLite::Statement query(connection(), "SELECT * FROM Games WHERE Game_ID = ?");
  query.bind(1, game_id);
  if (!query.executeStep()) {
    return std::nullopt;
  }
  return read_row(query);
}

bool GamesDatabase::update_game(std::int64_t game_id, const Row& fields) {
  if (fields.size() == 0) {
    return false;
  }
  std::string assignments;
  for (const auto& [name, value] : fields) {
    games_detail::check_writable_column(name);
    assignments += name + " = ?, ";
  }
  assignments += "Date_Modified = ?";
  connect();
  require_writable();
  SQLite::Statement update(connection(), "UPDATE Games SET " + assignments + " WHERE Game_ID = ?");
  int index = 1;
  for (const auto& [name, value] : fields) {
    games_detail::bind_value(update, index++, value);
  }
  update.bind(index++, iso_local(clock_.now()));
  update.bind(index, game_id);
  return update.exec() > 0;
}

bool GamesDatabase::delete_game(std::int64_t game_id) {
  connect();
  require_writable();
  SQLite::Savepoint savepoint(connection(), "delete_game");
  search::PositionIndexWriter::remove_game(connection(), game_id);
  SQLite::Statement remove(connection(), "DELETE FROM Games WHERE Game_ID = ?");
  remove.bind(1, game_id);
  const bool deleted = remove.exec() > 0;
  savepoint.release();
  return deleted;
}

std::string GamesDatabase::columns_without_sgf() {
  // The table's own columns in their order, so a collection with columns of its own keeps them
  // in the rows just as "g.*" would; the names are quoted as identifiers.
  SQLite::Statement info(connection(), "PRAGMA table_info(Games)");
  std::string columns;
  while (info.executeStep()) {
    const std::string name = info.getColumn(1).getString();
    if (name == "SGF") continue;
    std::string quoted = "\"";
    for (const char c : name) {
      quoted += c;
      if (c == '"') quoted += '"';
    }
    quoted += '"';
    if (!columns.empty()) columns += ", ";
    columns += "g." + quoted + " AS " + quoted;
  }
  return columns.empty() ? std::string("g.*") : columns;
}

std::vector<Row> GamesDatabase::search_games(const GameSearch& search) {
  std::vector<std::string> conditions;
  std::vector<std::string> values;
  const auto contains = [](const std::string& text) { return "%" + text + "%"; };
  if (search.any_player) {
    conditions.emplace_back("(Black_Player LIKE ? OR White_Player LIKE ?)");
    values.push_back(contains(*search.any_player));
    values.push_back(contains(*search.any_player));
  } else {
    if (search.black_player) {
      conditions.emplace_back("Black_Player LIKE ?");
      values.push_back(contains(*search.black_player));
    }
    if (search.white_player) {
      conditions.emplace_back("White_Player LIKE ?");
      values.push_back(contains(*search.white_player));
    }
  }
  if (search.event) {
    conditions.emplace_back("Event LIKE ?");
    values.push_back(contains(*search.event));
  }
  if (search.date_from) {
    conditions.emplace_back("Game_Date >= ?");
    values.push_back(*search.date_from);
  }
  if (search.date_to) {
    conditions.emplace_back("Game_Date <= ?");
    values.push_back(*search.date_to);
  }
  if (search.result) {
    conditions.emplace_back("Result = ?");
    values.push_back(*search.result);
  }
  const std::string column = checked_sort_column(search.sort_by);
  const std::string order = checked_sort_order(search.sort_order);
  // Equal keys fall back to insertion order in the same direction, so "most recently added"
  // stays exact when many games share one Date_Added second.
  std::string order_by = fmt::format(" ORDER BY g.{0} {1}", column, order);
  if (column != "Game_ID") {
    order_by += fmt::format(", g.Game_ID {}", order);
  }
  const std::string columns = search.with_sgf ? std::string("g.*") : columns_without_sgf();
  std::string sql;
  // The Game_IDs of the matching games, as a JSON array the second query reads with json_each.
  std::string matched;
  if (conditions.empty()) {
    sql = "SELECT " + columns + " FROM Games AS g" + order_by + " LIMIT ? OFFSET ?";
  } else {
    std::string where;
    for (const auto& condition : conditions) {
      where += (where.empty() ? " WHERE " : " AND ") + condition;
    }
    // The filter runs first on its own, so a player filter scans the small players index rather
    // than every stored SGF text.
    SQLite::Statement filter(connection(), "SELECT Game_ID FROM Games" + where);
    int index = 1;
    for (const auto& value : values) {
      filter.bind(index++, value);
    }
    std::size_t count = 0;
    matched = "[";
    while (filter.executeStep()) {
      if (count++ > 0) matched += ',';
      matched += std::to_string(filter.getColumn(0).getInt64());
    }
    matched += ']';
    // Sorting the matches reads each one whole (the sort columns lie after the SGF text), which
    // for thousands of matches costs more than walking an index in the sort order and stopping
    // once the page is full; with few matches the walk would cost more. The walk needs an index
    // in the order of the sort: Date_Added, Game_Date and Event have one, Game_ID is the table's.
    constexpr std::size_t kWalkFrom = 1000;
    const bool indexed =
        column == "Date_Added" || column == "Game_Date" || column == "Event" || column == "Game_ID";
    const auto wanted = static_cast<std::size_t>(search.limit) +
                        static_cast<std::size_t>(std::max(search.offset, 0));
    if (indexed && search.limit >= 0 && count >= kWalkFrom && count > 2 * wanted) {
      sql = "SELECT " + columns +
            " FROM Games AS g WHERE +g.Game_ID IN (SELECT value FROM json_each(?))" + order_by +
            " LIMIT ? OFFSET ?";
    } else {
      sql = "SELECT " + columns +
            " FROM json_each(?) AS matched CROSS JOIN Games AS g ON g.Game_ID = matched.value" +
            order_by + " LIMIT ? OFFSET ?";
    }
  }
  SQLite::Statement query(connection(), sql);
  int index = 1;
  if (!conditions.empty()) {
    query.bind(index++, matched);
  }
  query.bind(index++, search.limit);
  query.bind(index, search.offset);
  std::vector<Row> rows;
  while (query.executeStep()) {
    rows.push_back(read_row(query));
  }
  return rows;
}

std::vector<Row> GamesDatabase::get_all_games(int limit, int offset, const std::string& sort_by,
                                              const std::string& sort_order) {
  GameSearch search;
  search.limit = limit;
  search.offset = offset;
  search.sort_by = sort_by;
  search.sort_order = sort_order;
  return search_games(search);
}

std::int64_t GamesDatabase::get_game_count() {
  SQLite::Statement query(connection(), "SELECT COUNT(*) FROM Games");
  query.executeStep();
  return query.getColumn(0).getInt64();
}

GamesStatistics GamesDatabase::get_statistics() {
  auto& db = connection();
  GamesStatistics stats;
  stats.total_games = get_game_count();
  {
    SQLite::Statement query(db, "SELECT Board_Size, COUNT(*) FROM Games GROUP BY Board_Size");
    while (query.executeStep()) {
      stats.by_board_size[query.getColumn(0).getInt64()] = query.getColumn(1).getInt64();
    }
  }
  {
    SQLite::Statement query(
        db, "SELECT Result, COUNT(*) FROM Games WHERE Result IS NOT NULL GROUP BY Result");
    while (query.executeStep()) {
      stats.by_result[query.getColumn(0).getString()] = query.getColumn(1).getInt64();
    }
  }
  const auto top_players = [&db](const char* column) {
    SQLite::Statement query(
        db, fmt::format("SELECT {0}, COUNT(*) AS count FROM Games WHERE {0} IS NOT NULL "
                        "GROUP BY {0} ORDER BY count DESC LIMIT 10",
                        column));
    std::vector<Row> rows;
    while (query.executeStep()) {
      rows.push_back(read_row(query));
    }
    return rows;
  };
  stats.top_black_players = top_players("Black_Player");
  stats.top_white_players = top_players("White_Player");
  return stats;
}

}  // namespace vemu

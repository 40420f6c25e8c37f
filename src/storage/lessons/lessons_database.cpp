/*
 * Stores lessons and their variations in SQLite, turning each variation into SGF text on the way
 * in and parsing that text on the way out. The constructor creates missing tables and then brings
 * older ones up to the current columns, which the other methods rely on. Creating and updating a
 * lesson share insert_variations, so both write variations in the same form, and the filtered list
 * and the search share one query builder. Writes happen in a transaction that is committed as the
 * last database step, so an exception on the way leaves the stored data unchanged.
 */
#include "storage/lessons/lessons_database.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "core/util/iso_time.h"
#include "core/util/logging.h"
#include "core/util/paths.h"

namespace vemu {
namespace {

spdlog::logger& lessons_log() { return log("lessons_db"); }

// These statements run at every opening, and IF NOT EXISTS makes them do nothing when the table or
// index is there. They never alter an existing table, so a column added here also needs a step in
// upgrade() to reach older files.
const char* const kSchema[] = {
    R"sql(CREATE TABLE IF NOT EXISTS lessons (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT NOT NULL,
  description TEXT,
  difficulty TEXT NOT NULL,
  category TEXT NOT NULL,
  creator TEXT NOT NULL,
  created_date TEXT NOT NULL,
  modified_date TEXT,
  tags TEXT,
  notes TEXT,
  is_active INTEGER DEFAULT 1,
  order_index INTEGER DEFAULT 0
))sql",
    R"sql(CREATE TABLE IF NOT EXISTS lesson_variations (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  lesson_id INTEGER NOT NULL,
  variation_sgf TEXT NOT NULL,
  variation_comment TEXT,
  side_flag TEXT DEFAULT 'joseki',
  position_eval TEXT DEFAULT 'even',
  order_index INTEGER DEFAULT 0,
  FOREIGN KEY (lesson_id) REFERENCES lessons(id) ON DELETE CASCADE
))sql",
    R"sql(CREATE TABLE IF NOT EXISTS variation_comments (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  variation_id INTEGER NOT NULL,
  move_number INTEGER NOT NULL,
  language TEXT NOT NULL DEFAULT 'en',
  comment_text TEXT NOT NULL,
  FOREIGN KEY (variation_id) REFERENCES lesson_variations(id) ON DELETE CASCADE
))sql",
    R"sql(CREATE TABLE IF NOT EXISTS lesson_statistics (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  lesson_id INTEGER NOT NULL,
  user_name TEXT NOT NULL,
  date_completed TEXT NOT NULL,
  errors_count INTEGER DEFAULT 0,
  total_repetitions INTEGER DEFAULT 0,
  time_spent_seconds INTEGER DEFAULT 0,
  variations_completed INTEGER DEFAULT 0,
  FOREIGN KEY (lesson_id) REFERENCES lessons(id) ON DELETE CASCADE
))sql",
    "CREATE INDEX IF NOT EXISTS idx_lessons_difficulty ON lessons(difficulty)",
    "CREATE INDEX IF NOT EXISTS idx_lessons_category ON lessons(category)",
    "CREATE INDEX IF NOT EXISTS idx_lessons_creator ON lessons(creator)",
    "CREATE INDEX IF NOT EXISTS idx_stats_lesson_user ON lesson_statistics(lesson_id, user_name)",
};

// The list query: every lesson column and the number of its variations.
constexpr const char* kListSelect =
    "SELECT l.*, (SELECT COUNT(*) FROM lesson_variations v WHERE v.lesson_id = l.id) "
    "AS variation_count FROM lessons l WHERE l.is_active = 1";
// Dates are stored as ISO text. The id settles ties, so lessons with the same order and date still
// come out in a fixed order, the latest id first.
constexpr const char* kListOrder = " ORDER BY l.order_index ASC, l.created_date DESC, l.id DESC";

std::set<std::string> column_names(SQLite::Database& db, const std::string& table) {
  std::set<std::string> names;
  SQLite::Statement query(db, "SELECT name FROM pragma_table_info(?)");
  query.bind(1, table);
  while (query.executeStep()) {
    names.insert(query.getColumn(0).getString());
  }
  return names;
}

// Writes the shape that moves_from_json reads: a single move "B" at 16, 4 becomes [["B",16,4]]. No
// moves give [], not null.
nlohmann::json moves_json(const std::vector<VariationMove>& moves) {
  nlohmann::json list = nlohmann::json::array();
  for (const VariationMove& move : moves) {
    list.push_back(nlohmann::json::array({move.color, move.x, move.y}));
  }
  return list;
}

// The moves of a JSON move list of an older file: [[colour, x, y], ...]. Throws on any other
// shape.
std::vector<VariationMove> moves_from_json(const std::string& text) {
  std::vector<VariationMove> moves;
  // Empty text and a JSON null both mean a variation without moves. The empty text must be caught
  // before parse, which would throw on it.
  if (text.empty()) {
    return moves;
  }
  const nlohmann::json list = nlohmann::json::parse(text);
  if (list.is_null()) {
    return moves;
  }
  if (!list.is_array()) {
    throw std::invalid_argument("moves are not a list");
  }
  for (const nlohmann::json& item : list) {
    // Only the first three elements are read, so a longer entry such as ["B", 4, 4, "x"] is
    // accepted and its rest dropped. An element of the wrong type makes get throw.
    if (!item.is_array() || item.size() < 3) {
      throw std::invalid_argument("a move is not [colour, x, y]");
    }
    moves.push_back({item.at(0).get<std::string>(), item.at(1).get<int>(), item.at(2).get<int>()});
  }
  return moves;
}

// Only an empty text is refused; a single space passes.
void require(const std::string& value, const char* field) {
  if (value.empty()) {
    throw std::invalid_argument(std::string("Missing required lesson field: ") + field);
  }
}

// A LIKE pattern that finds `term` literally anywhere, with "\" as the escape character.
std::string contains_pattern(const std::string& term) {
  // The term "50%" becomes %50\%%: the outer signs match anything, the escaped one matches itself.
  // An empty term becomes %%, which matches every text that is not NULL.
  std::string pattern = "%";
  for (char c : term) {
    if (c == '%' || c == '_' || c == '\\') {
      pattern += '\\';
    }
    pattern += c;
  }
  pattern += '%';
  return pattern;
}

}  // namespace

LessonsDatabase::LessonsDatabase(std::optional<std::filesystem::path> db_path, const Clock& clock)
    : path_(db_path.value_or(default_path())), clock_(clock) {
  if (path_.has_parent_path()) {
    std::filesystem::create_directories(path_.parent_path());
  }
  // This has to be asked before open(), which creates the file when it is missing.
  created_file_ = !std::filesystem::exists(path_);
  SQLite::Database db = open();
  // Schema and upgrade are one transaction: a failure leaves an older file exactly as it was.
  SQLite::Transaction transaction(db);
  // The tables must exist before upgrade() looks at their columns. In a new file they already have
  // all the columns it checks for, so it changes nothing there.
  create_schema(db);
  upgrade(db);
  transaction.commit();
  lessons_log().info("Lessons database initialized: {}", path_.string());
}

std::filesystem::path LessonsDatabase::default_path() {
  return paths::data_dir() / "joseki_lessons.db";
}

SQLite::Database LessonsDatabase::open() const {
  SQLite::Database db(path_.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  db.setBusyTimeout(5000);
  db.exec("PRAGMA foreign_keys = ON");
  return db;
}

std::string LessonsDatabase::now_text() const { return iso_local(clock_.now()); }

void LessonsDatabase::create_schema(SQLite::Database& db) const {
  for (const char* statement : kSchema) {
    db.exec(statement);
  }
}

// Works from the columns that are present, not from a stored version number. Each step runs only
// when its column is missing, so a second opening finds nothing to do. The column set is read
// again after a change so that later checks see it.
void LessonsDatabase::upgrade(SQLite::Database& db) const {
  std::set<std::string> columns = column_names(db, "lesson_variations");
  if (columns.count("variation_moves") && !columns.count("variation_sgf")) {
    lessons_log().info("Migrating lesson_variations table from JSON to SGF format...");
    // SQLite cannot add a NOT NULL column without a default, so here the column allows NULL,
    // unlike in kSchema. Rows hold NULL until the loop below fills them.
    db.exec("ALTER TABLE lesson_variations ADD COLUMN variation_sgf TEXT");
    columns = column_names(db, "lesson_variations");
    if (!columns.count("side_flag")) {
      db.exec("ALTER TABLE lesson_variations ADD COLUMN side_flag TEXT DEFAULT 'joseki'");
    }
    SQLite::Statement rows(db,
                           "SELECT id, variation_moves, variation_comment FROM lesson_variations");
    // Both columns set here must exist when the statement is prepared, hence the ALTER statements
    // above. The update leaves id and the columns read by the open SELECT alone.
    SQLite::Statement store(
        db, "UPDATE lesson_variations SET variation_sgf = ?, side_flag = 'joseki' WHERE id = ?");
    while (rows.executeStep()) {
      const std::int64_t id = rows.getColumn(0).getInt64();
      std::string sgf;
      // Only reading and converting one row is inside the try block. A row with unusable JSON is
      // logged and keeps a NULL variation_sgf, and the other rows still go through; get_lesson
      // later returns it without moves but with the row's comment.
      try {
        const std::string comment = rows.getColumn(2).isNull() ? "" : rows.getColumn(2).getString();
        const std::string json = rows.getColumn(1).isNull() ? "" : rows.getColumn(1).getString();
        sgf = create_variation_sgf(moves_from_json(json), comment);
      } catch (const std::exception& e) {
        lessons_log().warn("Failed to migrate variation {}: {}", id, e.what());
        continue;
      }
      // A failure to write is a failure of the whole upgrade.
      store.bind(1, sgf);
      store.bind(2, id);
      store.exec();
      // SQLite refuses new bindings on a statement that has run and was not reset.
      store.reset();
    }
    lessons_log().info("Migration completed successfully");
    columns = column_names(db, "lesson_variations");
  }
  // Covers tables that already have variation_sgf but lack this column. After the conversion above
  // it is present, so the step is skipped.
  if (!columns.count("side_flag")) {
    db.exec("ALTER TABLE lesson_variations ADD COLUMN side_flag TEXT DEFAULT 'joseki'");
    columns = column_names(db, "lesson_variations");
  }
  // Because the added column has a default, existing rows read as 'even' without an UPDATE.
  if (!columns.count("position_eval")) {
    db.exec("ALTER TABLE lesson_variations ADD COLUMN position_eval TEXT DEFAULT 'even'");
    lessons_log().info("Added position_eval column to lesson_variations table");
  }
}

// Needs an open transaction from the caller and commits nothing, so a lesson and its variations
// are stored together or not at all. It only adds rows; update_lesson removes the old ones first.
void LessonsDatabase::insert_variations(SQLite::Database& db, std::int64_t lesson_id,
                                        const std::vector<LessonVariation>& variations) const {
  // An upgraded older file still requires its JSON column; fill it as well there.
  const bool has_json = column_names(db, "lesson_variations").count("variation_moves") > 0;
  SQLite::Statement insert(
      db, has_json ? "INSERT INTO lesson_variations (lesson_id, variation_sgf, variation_comment, "
                     "side_flag, position_eval, order_index, variation_moves) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?)"
                   : "INSERT INTO lesson_variations (lesson_id, variation_sgf, variation_comment, "
                     "side_flag, position_eval, order_index) VALUES (?, ?, ?, ?, ?, ?)");
  int index = 0;
  for (const LessonVariation& variation : variations) {
    // The defaults in the table apply only when a column is left out of the INSERT. An empty text
    // that is bound would be stored as it is, so it is replaced here.
    const std::string side = variation.side_flag.empty() ? "joseki" : variation.side_flag;
    const std::string eval = variation.position_eval.empty() ? "even" : variation.position_eval;
    insert.bind(1, lesson_id);
    // The side flag goes into the SGF text and into its own column from the same variable, so the
    // two agree. bind copies the text, which matters because this string is a temporary.
    insert.bind(2, create_variation_sgf(variation.moves, variation.comment,
                                        variation.move_comments, side));
    insert.bind(3, variation.comment);
    insert.bind(4, side);
    insert.bind(5, eval);
    // Numbers the variations from 0 in the order of the vector: three of them get 0, 1 and 2.
    // get_lesson sorts by this number.
    insert.bind(6, index++);
    if (has_json) {
      insert.bind(7, moves_json(variation.moves).dump());
    }
    insert.exec();
    insert.reset();
  }
}

std::int64_t LessonsDatabase::create_lesson(const LessonData& data) {
  // The checks come before the file is opened, so incomplete data costs no connection and no lock.
  require(data.title, "title");
  require(data.difficulty, "difficulty");
  require(data.category, "category");
  require(data.creator, "creator");
  const std::string now = now_text();
  SQLite::Database db = open();
  SQLite::Transaction transaction(db);
  // The subquery picks the place at the end of the list: with a largest order_index of 7 the new
  // lesson gets 8, and in an empty table 0 + 1 = 1. Inactive lessons count too. is_active is not
  // named and takes its default of 1.
  SQLite::Statement insert(
      db,
      "INSERT INTO lessons (title, description, difficulty, category, creator, created_date, "
      "modified_date, tags, notes, order_index) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
      "(SELECT COALESCE(MAX(order_index), 0) + 1 FROM lessons))");
  insert.bind(1, data.title);
  insert.bind(2, data.description);
  insert.bind(3, data.difficulty);
  insert.bind(4, data.category);
  insert.bind(5, data.creator);
  insert.bind(6, now);
  insert.bind(7, now);
  insert.bind(8, data.tags);
  insert.bind(9, data.notes);
  insert.exec();
  // This must be read before insert_variations runs, because its inserts on the same connection
  // replace the last row id.
  const std::int64_t id = db.getLastInsertRowid();
  insert_variations(db, id, data.variations);
  transaction.commit();
  lessons_log().info("Created lesson: {} (ID: {})", data.title, id);
  return id;
}

bool LessonsDatabase::update_lesson(std::int64_t lesson_id, const LessonData& data) {
  require(data.title, "title");
  require(data.difficulty, "difficulty");
  require(data.category, "category");
  SQLite::Database db = open();
  SQLite::Transaction transaction(db);
  SQLite::Statement update(db,
                           "UPDATE lessons SET title = ?, description = ?, difficulty = ?, "
                           "category = ?, tags = ?, notes = ?, modified_date = ? WHERE id = ?");
  update.bind(1, data.title);
  update.bind(2, data.description);
  update.bind(3, data.difficulty);
  update.bind(4, data.category);
  update.bind(5, data.tags);
  update.bind(6, data.notes);
  update.bind(7, now_text());
  update.bind(8, lesson_id);
  // No lesson has this id. Returning without a commit lets the transaction roll back in its
  // destructor.
  if (update.exec() == 0) {
    return false;
  }
  // The old variations are replaced as a whole, not compared with the new ones. The delete has to
  // come before the insert, since it removes everything under this lesson id.
  SQLite::Statement remove(db, "DELETE FROM lesson_variations WHERE lesson_id = ?");
  remove.bind(1, lesson_id);
  remove.exec();
  insert_variations(db, lesson_id, data.variations);
  transaction.commit();
  lessons_log().info("Updated lesson: {} (ID: {})", data.title, lesson_id);
  return true;
}

bool LessonsDatabase::delete_lesson(std::int64_t lesson_id) {
  SQLite::Database db = open();
  SQLite::Transaction transaction(db);
  // The cascades do this too; removing the dependent rows here as well keeps files whose older
  // tables were declared without them clean.
  const char* const statements[] = {
      ("DELETE FROM variation_comments WHERE variation_id IN "
       "(SELECT id FROM lesson_variations WHERE lesson_id = ?)"),
      "DELETE FROM lesson_variations WHERE lesson_id = ?",
      "DELETE FROM lesson_statistics WHERE lesson_id = ?",
  };
  // The order matters: the comments are found through lesson_variations, so they must go while
  // those rows still exist. The lesson row goes last because the other tables refer to it.
  for (const char* sql : statements) {
    SQLite::Statement statement(db, sql);
    statement.bind(1, lesson_id);
    statement.exec();
  }
  SQLite::Statement remove(db, "DELETE FROM lessons WHERE id = ?");
  remove.bind(1, lesson_id);
  // Only the lesson row decides the result. Dependent rows left under an id without a lesson are
  // still deleted and committed, although the method then returns false.
  const bool removed = remove.exec() > 0;
  transaction.commit();
  if (removed) {
    lessons_log().info("Deleted lesson {}", lesson_id);
  }
  return removed;
}

// Looks up by id alone, so a lesson with is_active 0 is returned here although the lists leave it
// out.
std::optional<LessonRecord> LessonsDatabase::get_lesson(std::int64_t lesson_id) const {
  SQLite::Database db = open();
  SQLite::Statement lesson(db, "SELECT * FROM lessons WHERE id = ?");
  lesson.bind(1, lesson_id);
  if (!lesson.executeStep()) {
    return std::nullopt;
  }
  LessonRecord record{read_row(lesson), {}};
  SQLite::Statement rows(db,
                         "SELECT * FROM lesson_variations WHERE lesson_id = ? "
                         "ORDER BY order_index ASC, id ASC");
  rows.bind(1, lesson_id);
  while (rows.executeStep()) {
    const Row row = read_row(rows);
    LessonVariation variation;
    const std::string sgf = row.text_or("variation_sgf", "");
    // When there is SGF text, the comment is taken from it and the variation_comment column is not
    // used. The column serves only rows without text.
    if (!sgf.empty()) {
      VariationRecord parsed = parse_variation_sgf(sgf);
      variation.moves = std::move(parsed.moves);
      variation.comment = std::move(parsed.variation_comment);
      variation.move_comments = std::move(parsed.move_comments);
    } else {
      variation.comment = row.text_or("variation_comment", "");
    }
    variation.side_flag = row.text_or("side_flag", "joseki");
    variation.position_eval = row.text_or("position_eval", "");
    // The fallback above is the empty text, so this one test turns both the fallback and a stored
    // empty value into "even".
    if (variation.position_eval.empty()) {
      variation.position_eval = "even";
    }
    record.variations.push_back(std::move(variation));
  }
  return record;
}

// Builds the query for both kinds of list. The text in `where` becomes part of the SQL, so it must
// be fixed text starting with " AND", because kListSelect already ends in a condition. It needs
// one "?" for each entry of `values`, in the same order; anything from the user belongs in
// `values`.
std::vector<Row> LessonsDatabase::list(const std::string& where,
                                       const std::vector<std::string>& values) const {
  SQLite::Database db = open();
  SQLite::Statement query(db, std::string(kListSelect) + where + kListOrder);
  // SQLite numbers its parameters from 1.
  int index = 1;
  for (const std::string& value : values) {
    query.bind(index++, value);
  }
  std::vector<Row> rows;
  while (query.executeStep()) {
    rows.push_back(read_row(query));
  }
  return rows;
}

std::vector<Row> LessonsDatabase::get_all_lessons(
    const std::optional<std::string>& filter_difficulty,
    const std::optional<std::string>& filter_category,
    const std::optional<std::string>& filter_creator) const {
  std::string where;
  std::vector<std::string> values;
  // Column names come only from this fixed list.
  const std::pair<const char*, const std::optional<std::string>*> filters[] = {
      {"difficulty", &filter_difficulty},
      {"category", &filter_category},
      {"creator", &filter_creator}};
  // Each pointer leads to an optional, so *value is the optional and **value its text. Difficulty
  // "easy" with category "corner" gives " AND l.difficulty = ? AND l.category = ?" and the values
  // easy, corner. Text and value are added in the same step, which keeps them in matching order.
  for (const auto& [column, value] : filters) {
    if (*value && !(*value)->empty()) {
      where += std::string(" AND l.") + column + " = ?";
      values.push_back(**value);
    }
  }
  return list(where, values);
}

std::vector<Row> LessonsDatabase::search_lessons(const std::string& search_term) const {
  const std::string pattern = contains_pattern(search_term);
  // The pattern is passed three times, once for each column. The doubled backslash is a single one
  // in the SQL, the same character that contains_pattern puts before special signs. A NULL
  // description does not spoil the test: the OR still holds when the title or the tags match.
  return list(
      " AND (l.title LIKE ? ESCAPE '\\' OR l.description LIKE ? ESCAPE '\\' "
      "OR l.tags LIKE ? ESCAPE '\\')",
      {pattern, pattern, pattern});
}

// Each call adds a row, so earlier runs by the same user are kept. With foreign keys on, the
// reference declared in kSchema makes the insert throw for an unknown lesson, and nothing is
// stored.
void LessonsDatabase::save_lesson_statistics(std::int64_t lesson_id, const std::string& user_name,
                                             int errors_count, int total_repetitions,
                                             int time_spent_seconds, int variations_completed) {
  SQLite::Database db = open();
  SQLite::Transaction transaction(db);
  SQLite::Statement insert(
      db,
      "INSERT INTO lesson_statistics (lesson_id, user_name, date_completed, errors_count, "
      "total_repetitions, time_spent_seconds, variations_completed) VALUES (?, ?, ?, ?, ?, ?, ?)");
  insert.bind(1, lesson_id);
  insert.bind(2, user_name);
  insert.bind(3, now_text());
  insert.bind(4, errors_count);
  insert.bind(5, total_repetitions);
  insert.bind(6, time_spent_seconds);
  insert.bind(7, variations_completed);
  insert.exec();
  transaction.commit();
}

}  // namespace vemu

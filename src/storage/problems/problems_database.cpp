/*
 * Keeps Go problems in an SQLite file and tracks how the user's tries at them went. An import runs
 * from import_path, which lists the files or archive members, to import_text, which parses one set
 * and inserts its problems in a single transaction; ensure_starter_set feeds the shipped set
 * through the same path. Later, record_try reads a row through get, works out the next review
 * state and writes it back, and the due and statistics queries read those columns. All methods
 * share the one connection, and the constructor creates the tables before any of them can prepare
 * a statement.
 */
#include "storage/problems/problems_database.h"

#include <openssl/evp.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

#include "core/problems/problem.h"
#include "core/sgf/sgf_file.h"
#include "core/util/iso_time.h"
#include "core/util/logging.h"
#include "core/util/paths.h"
#include "storage/games/zip_archive.h"

namespace vemu {

namespace {

spdlog::logger& logger() { return log("problems_db"); }

// A ZIP member above this size is refused, like the collection's import does.
constexpr std::uint64_t kMaxMemberBytes = 16ull * 1024 * 1024;

// Returns 64 lowercase hex digits. The result is stored as a problem's identity and as the starter
// set's mark, so a change of format would make everything already stored look new.
std::string sha256_hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // EVP_Digest returns 1 on success and sets `length` to 32 for SHA-256. A failure throws, because
  // a wrong digest would break the duplicate check.
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 digest failed");
  }
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // High four bits first: the byte 0x3f gives '3' and then 'f'.
    out.push_back(hex[digest[i] >> 4]);
    out.push_back(hex[digest[i] & 15]);
  }
  return out;
}

bool has_sgf_suffix(const std::string& name) {
  // The size is unsigned, so for a shorter name size() - 4 would wrap round to a huge offset and
  // substr would throw.
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  // Lower-casing lets "GAME.SGF" pass. The lambda takes unsigned char because std::tolower is
  // undefined for negative values, which bytes of non-ASCII names can have.
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == ".sgf";
}

// Goes by the extension alone and does not look at the content. import_path tests for a folder
// first, so a folder named "x.zip" is still read as a folder.
bool is_zip(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".zip";
}

// Leaves `cancelled` alone; import_path sets that flag itself.
void merge(ProblemImportReport& into, const ProblemImportReport& from) {
  into.added += from.added;
  into.duplicates += from.duplicates;
  into.errors.insert(into.errors.end(), from.errors.begin(), from.errors.end());
}

// Needs a statement that stands on a row and selects all the columns named here. Lookup by name
// makes the column order irrelevant.
ProblemRecord record_of(SQLite::Statement& q) {
  ProblemRecord r;
  r.id = q.getColumn("id").getInt64();
  r.set_name = q.getColumn("set_name").getString();
  r.title = q.getColumn("title").getString();
  r.level = q.getColumn("level").getString();
  r.type = q.getColumn("type").getString();
  r.sgf = q.getColumn("sgf").getString();
  r.unmarked = q.getColumn("unmarked").getInt() != 0;
  r.attempts = q.getColumn("attempts").getInt();
  r.solved = q.getColumn("solved").getInt();
  r.clean_solves = q.getColumn("clean_solves").getInt();
  r.review.repetitions = q.getColumn("review_repetitions").getInt();
  r.review.interval_days = q.getColumn("review_interval").getInt();
  r.review.ease = q.getColumn("review_ease").getDouble();
  // A problem that is not under review has NULL here and an empty string in the record; record_try
  // turns it back into NULL.
  r.review.due = q.getColumn("review_due").isNull() ? "" : q.getColumn("review_due").getString();
  return r;
}

}  // namespace

ProblemsDatabase::ProblemsDatabase(const std::filesystem::path& path) : path_(path) {
  // SQLite creates the file but not its folders. A bare file name has no parent path and needs
  // none.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  db_ = std::make_unique<SQLite::Database>(path.string(),
                                           SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  // Another connection may hold the write lock, for example an import on a worker thread;
  // statements then wait up to five seconds before they fail.
  db_->setBusyTimeout(5000);
  // A try is written at every verdict, on the interface thread: with the write-ahead log and
  // NORMAL synchronisation a commit does not wait for the disk (a power cut may lose the last
  // tries, never the database).
  db_->exec("PRAGMA journal_mode = WAL");
  db_->exec("PRAGMA synchronous = NORMAL");
  create_schema();
}

// Defined here because the header only declares SQLite::Database, and unique_ptr needs the
// complete type to delete it.
ProblemsDatabase::~ProblemsDatabase() = default;

std::filesystem::path ProblemsDatabase::default_path() { return paths::data_dir() / "problems.db"; }

std::filesystem::path ProblemsDatabase::starter_set_path() {
  return paths::shipped_data_dir() / "problems" / "starter.sgf";
}

const std::vector<std::string>& ProblemsDatabase::levels() {
  // These strings are stored in the rows as they stand, and their order is the order of the rows
  // in statistics(). Renaming one would leave stored problems with a value that is no longer
  // listed.
  static const std::vector<std::string> values = {"Beginner", "Elementary", "Intermediate",
                                                  "Advanced", "Dan",        "Expert"};
  return values;
}

const std::vector<std::string>& ProblemsDatabase::types() {
  static const std::vector<std::string> values = {"Life & Death", "Capturing Race", "Tesuji",
                                                  "Ko",           "Endgame",        "Defense",
                                                  "Attack",       "Find the Move"};
  return values;
}

// Runs at every open. IF NOT EXISTS leaves existing tables as they are, so a column added here
// would not reach a file created earlier. The UNIQUE digest is what import_text relies on to skip
// duplicates, and the partial index on review_due covers just the problems under review.
void ProblemsDatabase::create_schema() {
  db_->exec(
      "CREATE TABLE IF NOT EXISTS problems ("
      " id INTEGER PRIMARY KEY AUTOINCREMENT,"
      " set_name TEXT NOT NULL,"
      " title TEXT NOT NULL,"
      " level TEXT NOT NULL,"
      " type TEXT NOT NULL,"
      " sgf TEXT NOT NULL,"
      " unmarked INTEGER NOT NULL DEFAULT 0,"
      " digest TEXT NOT NULL UNIQUE,"
      " added_at TEXT NOT NULL,"
      " attempts INTEGER NOT NULL DEFAULT 0,"
      " solved INTEGER NOT NULL DEFAULT 0,"
      " clean_solves INTEGER NOT NULL DEFAULT 0,"
      " last_try_at TEXT,"
      " review_repetitions INTEGER NOT NULL DEFAULT 0,"
      " review_interval INTEGER NOT NULL DEFAULT 0,"
      " review_ease REAL NOT NULL DEFAULT 2.5,"
      " review_due TEXT);"
      "CREATE INDEX IF NOT EXISTS idx_problems_level_type ON problems(level, type);"
      "CREATE INDEX IF NOT EXISTS idx_problems_due ON problems(review_due)"
      " WHERE review_due IS NOT NULL;"
      "CREATE TABLE IF NOT EXISTS problems_meta (key TEXT PRIMARY KEY, value TEXT);");
}

ProblemImportReport ProblemsDatabase::import_text(const std::string& text,
                                                  const std::string& set_name,
                                                  const std::string& level,
                                                  const std::string& type) {
  const auto& all_levels = levels();
  const auto& all_types = types();
  // The fallback values are checked before anything is parsed or written, so a bad argument leaves
  // the database untouched.
  if (std::find(all_levels.begin(), all_levels.end(), level) == all_levels.end()) {
    throw std::invalid_argument("Unknown problem level: " + level);
  }
  if (std::find(all_types.begin(), all_types.end(), type) == all_types.end()) {
    throw std::invalid_argument("Unknown problem type: " + type);
  }
  ProblemImportReport report;
  const ProblemSetReading reading = ProblemSetReader::read_set(text);
  // A problem that could not be read becomes a message; the readable problems of the same set are
  // still stored.
  for (const auto& error : reading.errors) report.errors.push_back(set_name + ": " + error);
  const std::string now = iso_local(std::chrono::system_clock::now());
  // Rolls back in its destructor unless commit() was reached, so an exception halfway leaves no
  // part of the set behind. It also means one commit per set and not one per problem.
  SQLite::Transaction transaction(*db_);
  SQLite::Statement insert(
      *db_,
      "INSERT OR IGNORE INTO problems (set_name, title, level, type, sgf, unmarked, digest,"
      " added_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  for (const Problem& problem : reading.problems) {
    // Level and type are judged separately: a problem marked "Dan" with an unlisted type keeps
    // "Dan" and takes the caller's type.
    const bool known_level =
        std::find(all_levels.begin(), all_levels.end(), problem.level) != all_levels.end();
    const bool known_type =
        std::find(all_types.begin(), all_types.end(), problem.type) != all_types.end();
    // A statement that has run must be reset before it can take new values.
    insert.reset();
    insert.clearBindings();
    insert.bind(1, set_name);
    insert.bind(2, problem.title);
    insert.bind(3, known_level ? problem.level : level);
    insert.bind(4, known_type ? problem.type : type);
    insert.bind(5, problem.sgf);
    insert.bind(6, reading.unmarked ? 1 : 0);
    // The digest covers the problem's SGF text alone. The same text arriving in another set or
    // with another level is a duplicate, and the row stored first keeps its set, level and
    // figures.
    insert.bind(7, sha256_hex(problem.sgf));
    insert.bind(8, now);
    // exec() returns the number of rows changed: 1 for an insert, 0 when OR IGNORE skipped a
    // digest already present.
    if (insert.exec() == 1) {
      ++report.added;
    } else {
      ++report.duplicates;
    }
  }
  transaction.commit();
  logger().info("Imported problem set '{}': {} added, {} already stored, {} errors", set_name,
                report.added, report.duplicates, report.errors.size());
  return report;
}

// Works in two passes: the sources are listed first, so that progress can give a total, and each
// is read when its turn comes in the loop below.
ProblemImportReport ProblemsDatabase::import_path(const std::filesystem::path& path,
                                                  const std::string& level,
                                                  const std::string& type,
                                                  const ImportProgress& progress,
                                                  const CancelCheck& cancelled) {
  ProblemImportReport report;
  // Each file or member to read: the name shown while it loads, the name it is stored and
  // reported under, and how to read it.
  struct Source {
    std::string shown;
    std::string name;
    std::function<std::string()> read;
  };
  std::vector<Source> sources;
  // Declared outside the branch that fills it, because the read functions of the members refer to
  // it later, in the import loop.
  std::optional<ZipArchive> archive;
  if (std::filesystem::is_directory(path)) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
      if (entry.is_regular_file() && has_sgf_suffix(entry.path().filename().string())) {
        files.push_back(entry.path());
      }
    }
    // The file system gives the files in no fixed order. Sorting makes the ids, and with them the
    // order of list(), repeatable.
    std::sort(files.begin(), files.end());
    if (files.empty()) report.errors.push_back(path.filename().string() + ": no SGF files");
    for (const auto& file : files) {
      // A file "a/b.sgf" under the folder is shown as "a/b.sgf" but stored and reported as
      // "b.sgf". The lambda copies `file`, since `files` is gone by the time it runs.
      sources.push_back({file.lexically_relative(path).string(), file.filename().string(),
                         [file] { return read_sgf_file(file); }});
    }
  } else if (is_zip(path)) {
    archive.emplace(path);
    for (std::uint64_t i = 0; i < archive->size(); ++i) {
      const std::string name = archive->name(i);
      if (!has_sgf_suffix(name)) continue;
      // The index is copied and the archive referenced; a member larger than the limit is not
      // accepted.
      sources.push_back({name, name, [&archive, i] { return archive->read(i, kMaxMemberBytes); }});
    }
  } else {
    const std::string name = path.filename().string();
    sources.push_back({name, name, [&path] { return read_sgf_file(path); }});
  }

  const int total = static_cast<int>(sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    // Asked between files, when no transaction is open. The early return skips the closing
    // progress call.
    if (cancelled && cancelled()) {
      report.cancelled = true;
      return report;
    }
    // The number counts the files already dealt with, so the first call reports 0.
    if (progress) progress(static_cast<int>(i), total, sources[i].shown);
    try {
      // Reading happens inside the try as well, so an unreadable file costs one message and the
      // loop goes on.
      merge(report, import_text(sources[i].read(), sources[i].name, level, type));
    } catch (const std::invalid_argument&) {
      throw;  // a level or type that is not ours stops the whole import
    } catch (const std::exception& e) {
      report.errors.push_back(sources[i].name + ": " + e.what());
    }
  }
  // The closing call has number equal to total and an empty item name.
  if (progress) progress(total, total, {});
  return report;
}

bool ProblemsDatabase::ensure_starter_set() {
  const auto path = starter_set_path();
  std::string text;
  // A starter file that cannot be read is not an error for the caller: it is logged, and the next
  // call tries again.
  try {
    text = read_sgf_file(path);
  } catch (const std::exception& e) {
    logger().warn("Starter problem set not loaded: {}", e.what());
    return false;
  }
  // The digest of the set last loaded: a new version of the program may ship a larger set, whose
  // new problems are added (those already stored keep their figures and review state).
  const std::string digest = sha256_hex(text);
  SQLite::Statement loaded(*db_,
                           "SELECT value FROM problems_meta WHERE key = 'starter_set_digest'");
  // No row means the set was not loaded before; a row with the same digest means there is nothing
  // to do.
  if (loaded.executeStep() && loaded.getColumn(0).getString() == digest) return false;
  const ProblemImportReport report =
      import_text(text, path.filename().string(), "Beginner", "Life & Death");
  for (const auto& error : report.errors) logger().warn("Starter set: {}", error);
  // Written after the import, so if import_text throws, the old digest stays and the next call
  // repeats the work. Problems that merely failed to parse are logged and do not hold the mark
  // back.
  SQLite::Statement mark(*db_,
                         "INSERT OR REPLACE INTO problems_meta (key, value) VALUES"
                         " ('starter_set', ?1), ('starter_set_digest', ?2)");
  mark.bind(1, iso_local(std::chrono::system_clock::now()));
  mark.bind(2, digest);
  mark.exec();
  return true;
}

int ProblemsDatabase::count() const {
  return db_->execAndGet("SELECT COUNT(*) FROM problems").getInt();
}

std::vector<ProblemSummary> ProblemsDatabase::list(const std::optional<std::string>& level,
                                                   const std::optional<std::string>& type) const {
  SQLite::Statement q(*db_,
                      "SELECT id, title, level, type FROM problems"
                      " WHERE (?1 IS NULL OR level = ?1) AND (?2 IS NULL OR type = ?2)"
                      " ORDER BY id");
  // An unbound parameter is NULL in SQLite, which makes its "IS NULL" test true and switches that
  // filter off. Each number appears twice in the query but is bound once.
  if (level) q.bind(1, *level);
  if (type) q.bind(2, *type);
  std::vector<ProblemSummary> out;
  while (q.executeStep()) {
    out.push_back({q.getColumn(0).getInt64(), q.getColumn(1).getString(),
                   q.getColumn(2).getString(), q.getColumn(3).getString()});
  }
  return out;
}

ProblemRecord ProblemsDatabase::get(std::int64_t id) const {
  SQLite::Statement q(*db_, "SELECT * FROM problems WHERE id = ?");
  q.bind(1, id);
  if (!q.executeStep()) throw std::invalid_argument("No problem with id " + std::to_string(id));
  return record_of(q);
}

void ProblemsDatabase::record_try(std::int64_t id, ProblemOutcome outcome,
                                  const std::string& today) {
  // Throws for an unknown id before anything is written, and supplies the review state the next
  // one is computed from.
  const ProblemRecord before = get(id);
  const ReviewState review = ReviewSchedule::after_try(before.review, outcome, today);
  // The counters are raised inside SQL, while the review columns are replaced with the values just
  // computed.
  SQLite::Statement q(*db_,
                      "UPDATE problems SET attempts = attempts + 1, solved = solved + ?,"
                      " clean_solves = clean_solves + ?, last_try_at = ?,"
                      " review_repetitions = ?, review_interval = ?, review_ease = ?,"
                      " review_due = ? WHERE id = ?");
  // Failed raises `attempts` alone, Solved raises all three counters, and any other outcome raises
  // `attempts` and `solved` but not `clean_solves`.
  q.bind(1, outcome == ProblemOutcome::Failed ? 0 : 1);
  q.bind(2, outcome == ProblemOutcome::Solved ? 1 : 0);
  q.bind(3, iso_local(std::chrono::system_clock::now()));
  q.bind(4, review.repetitions);
  q.bind(5, review.interval_days);
  q.bind(6, review.ease);
  // An empty string would pass "IS NOT NULL" and sort before every date, making the problem due
  // for ever; NULL keeps it out of the review queries.
  if (review.due.empty()) {
    q.bind(7);
  } else {
    q.bind(7, review.due);
  }
  q.bind(8, id);
  q.exec();
}

// Dates are compared as text, which matches calendar order as long as both sides are zero-padded
// ISO dates. Equal dates fall back to the id, so the order is stable.
std::vector<std::int64_t> ProblemsDatabase::due_for_review(const std::string& today) const {
  SQLite::Statement q(*db_,
                      "SELECT id FROM problems WHERE review_due IS NOT NULL AND review_due <= ?"
                      " ORDER BY review_due, id");
  q.bind(1, today);
  std::vector<std::int64_t> out;
  while (q.executeStep()) out.push_back(q.getColumn(0).getInt64());
  return out;
}

// Must use the same condition as due_for_review(), or the count and the list would disagree.
int ProblemsDatabase::due_count(const std::string& today) const {
  SQLite::Statement q(*db_,
                      "SELECT COUNT(*) FROM problems WHERE review_due IS NOT NULL AND"
                      " review_due <= ?");
  q.bind(1, today);
  q.executeStep();
  return q.getColumn(0).getInt();
}

// "solved > 0" is 0 or 1 per row, so its sum counts problems, while SUM(solved) counts tries: rows
// with solved 0, 2 and 5 give 2 problems and 7 tries.
std::vector<ProblemStatisticsRow> ProblemsDatabase::statistics() const {
  SQLite::Statement q(*db_,
                      "SELECT level, type, COUNT(*), SUM(solved > 0), SUM(attempts), SUM(solved)"
                      " FROM problems GROUP BY level, type");
  std::map<std::pair<std::size_t, std::size_t>, ProblemStatisticsRow> ordered;
  const auto& all_levels = levels();
  const auto& all_types = types();
  // Gives the position in the list, or the list's size for a value not in it. import_text stores
  // listed values only, so each pair gets a key of its own.
  auto rank = [](const std::vector<std::string>& list, const std::string& value) {
    return static_cast<std::size_t>(std::find(list.begin(), list.end(), value) - list.begin());
  };
  while (q.executeStep()) {
    ProblemStatisticsRow row;
    row.level = q.getColumn(0).getString();
    row.type = q.getColumn(1).getString();
    row.problems = q.getColumn(2).getInt();
    row.solved_problems = q.getColumn(3).getInt();
    row.attempts = q.getColumn(4).getInt();
    row.solved_attempts = q.getColumn(5).getInt();
    ordered[{rank(all_levels, row.level), rank(all_types, row.type)}] = row;
  }
  std::vector<ProblemStatisticsRow> out;
  // The map runs in key order: Beginner with Ko, {0, 3}, comes before Elementary with Life &
  // Death, {1, 0}.
  for (auto& [key, row] : ordered) out.push_back(std::move(row));
  return out;
}

}  // namespace vemu

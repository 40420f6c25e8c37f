/*
 * Stores a tree of joseki moves in a SQLite file and keeps its links, position hashes and
 * transposition rows in step with each other. A row names its parent, and the children of a move
 * form a chain from first_child_id through next_sibling_id; root moves have no chain and are found
 * by their NULL parent. Colour follows from depth, Black at depth 0, so a tenuki takes a row of
 * its own at (0, 0). Writes that touch several rows run in a Savepoint, which leaves the undoing
 * to the Batch while one is open. Once closed, the store throws on further use of the database.
 */
#include "storage/joseki/vemu_joseki_tree.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "core/joseki/zobrist_hasher.h"
#include "core/util/logging.h"
#include "core/util/paths.h"
#include "storage/joseki/default_joseki_tree.h"

namespace vemu {

namespace {

spdlog::logger& logger() { return log("vemu_joseki_tree"); }

std::optional<VemuJosekiTree::MoveId> id_of(const Row& row, std::string_view column) {
  return row.get_int(column);
}

// An absent value is bound as NULL through the one-argument bind, which is how a link column is
// cleared.
void bind_optional(SQLite::Statement& statement, int index,
                   std::optional<VemuJosekiTree::MoveId> value) {
  if (value) {
    statement.bind(index, *value);
  } else {
    statement.bind(index);
  }
}

}  // namespace

// The statements of savepoints and batches are prepared once, like every other statement of the
// store: a bulk import runs thousands of them.
VemuJosekiTree::Savepoint::Savepoint(VemuJosekiTree& tree) : tree_(tree) {
  // Inside a batch no savepoint is opened: commit and destructor then do nothing, and a failed
  // step is undone only when the whole batch rolls back.
  if (tree_.batches_ > 0) {
    done_ = true;
    return;
  }
  tree_.prepared("SAVEPOINT joseki_write")->exec();
}

VemuJosekiTree::Savepoint::~Savepoint() {
  if (done_ || !tree_.is_open()) return;
  try {
    // ROLLBACK TO undoes the changes but leaves the savepoint on SQLite's stack; without the
    // RELEASE after it the transaction would stay open. With nested savepoints of this name, both
    // act on the innermost.
    tree_.prepared("ROLLBACK TO joseki_write")->exec();
    tree_.prepared("RELEASE joseki_write")->exec();
  } catch (const std::exception& e) {
    logger().error("Rollback failed: {}", e.what());
  }
}

void VemuJosekiTree::Savepoint::commit() {
  if (done_) return;
  // Marked done only after the RELEASE has succeeded, so if it throws, the destructor still rolls
  // back.
  tree_.prepared("RELEASE joseki_write")->exec();
  done_ = true;
}

VemuJosekiTree::Batch::Batch(VemuJosekiTree& tree) : tree_(tree) {
  // Counted before its savepoint, which then joins a new file's open transaction (if any).
  ++tree_.batches_;
  try {
    tree_.prepared("SAVEPOINT joseki_batch")->exec();
  } catch (...) {
    // A destructor does not run for an object whose constructor threw, so the count is taken back
    // here. Left too high, it would turn later savepoints into no-ops.
    --tree_.batches_;
    throw;
  }
}

VemuJosekiTree::Batch::~Batch() {
  if (done_) return;
  if (tree_.is_open()) {
    // Still counted while rolling back, so that a new file's open transaction is not committed
    // first.
    try {
      tree_.prepared("ROLLBACK TO joseki_batch")->exec();
      tree_.prepared("RELEASE joseki_batch")->exec();
    } catch (const std::exception& e) {
      logger().error("Rollback failed: {}", e.what());
    }
  }
  --tree_.batches_;
  // Only the outermost batch goes on to close the creation transaction: with two nested batches
  // the inner one brings the count from 2 to 1 and stops here.
  if (tree_.batches_ > 0 || !tree_.is_open()) return;
  // A new file keeps its tables.
  try {
    // The batch's own changes are already rolled back, so what this commits is the schema written
    // when the file was created.
    tree_.finish_creating();
  } catch (const std::exception& e) {
    logger().error("The new tree {} was not written: {}", tree_.db_path_.string(), e.what());
  }
}

// If the RELEASE throws, the count and done_ are unchanged and the destructor rolls back. Once
// done_ is set, an exception from finish_creating leaves the destructor nothing to do, so the
// count is not lowered twice.
void VemuJosekiTree::Batch::commit() {
  tree_.prepared("RELEASE joseki_batch")->exec();
  --tree_.batches_;
  done_ = true;
  if (tree_.batches_ == 0) tree_.finish_creating();
}

VemuJosekiTree::VemuJosekiTree(std::optional<std::filesystem::path> db_path, const Clock& clock,
                               NewFileJournal new_file)
    : db_path_(db_path ? std::move(*db_path) : default_db_path()), clock_(clock) {
  // The default tree starts as the shipped one when it does not exist yet.
  std::error_code missing;
  // db_path still tells whether a path was given: moving the string out of an optional does not
  // empty the optional. Only the default tree is built from the shipped one.
  if (!db_path && !std::filesystem::exists(db_path_, missing)) DefaultJosekiTree::build(db_path_);
  std::error_code unknown;
  // A missing file makes file_size report an error through `unknown`, so both a missing and an
  // empty file count as fresh.
  const bool fresh = std::filesystem::file_size(db_path_, unknown) == 0 || unknown;
  try {
    db_ = std::make_unique<SQLite::Database>(db_path_.string(),
                                             SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db_->setBusyTimeout(5000);
  } catch (const std::exception& e) {
    logger().error("Failed to connect to database: {}", e.what());
    throw;
  }
  // Every move viewed writes its view count. With the write-ahead log and normal syncing such a
  // write costs no disk flush, which keeps a click on the joseki board within one frame; a crash
  // can lose only the last few counts, never damage the file.
  //
  // A new, empty file gets its header, its log and its tables without waiting for the disk: a
  // process killed meanwhile still leaves a journal or log that undoes the unfinished step, and
  // only a power failure in that first moment could leave a damaged file, which held nothing.
  // That spares a bulk import into a new tree most of its disk flushes.
  //
  // A new file asked to start with a rollback journal keeps it, fully synced, until it is next
  // opened.
  const bool log = !fresh || new_file == NewFileJournal::WriteAheadLog;
  try {
    // Syncing goes off before the journal mode changes, because that change already writes to a
    // new file.
    if (fresh) db_->exec("PRAGMA synchronous=OFF");
    if (log) db_->exec("PRAGMA journal_mode=WAL");
    if (!fresh) db_->exec("PRAGMA synchronous=NORMAL");
  } catch (const std::exception& e) {
    logger().warn("Keeping the default journal of {}: {}", db_path_.string(), e.what());
  }
  if (fresh && !log) {
    // SQLite does not change the synchronous setting inside a transaction, so this has to come
    // before BEGIN.
    db_->exec("PRAGMA synchronous=FULL");
    db_->exec("BEGIN");
    // From here the transaction stays open until finish_creating. That runs at the first prepared
    // statement outside a batch, at the end of the outermost batch, or in close().
    creating_ = true;
  }
  ensure_schema();
  if (fresh && log) db_->exec("PRAGMA synchronous=NORMAL");
  logger().info("VemuJoseki Tree initialized: {}", db_path_.string());
}

VemuJosekiTree::~VemuJosekiTree() { close(); }

// The order matters: the creation transaction is committed while the connection exists, then the
// cached statements are finalized, and only then is the connection closed, since SQLite will not
// fully close one that still has statements. A second call finds nothing left to do.
void VemuJosekiTree::close() {
  if (db_ && creating_) {
    try {
      finish_creating();
    } catch (const std::exception& e) {
      logger().error("The new tree {} was not written: {}", db_path_.string(), e.what());
    }
  }
  literal_statements_.clear();
  statements_.clear();
  db_.reset();
}

// SQLite keeps bindings across a reset. Clearing them stops a value from the last use reaching a
// parameter left unbound, and drops pointers bound without a copy whose strings may be gone.
// tryReset returns the error of an earlier failed run where reset would throw it.
VemuJosekiTree::CachedStatement::CachedStatement(SQLite::Statement& statement)
    : statement_(statement) {
  statement_.tryReset();
  statement_.clearBindings();
}

// Ends the run as soon as the handle goes out of scope. A SELECT left halfway would keep its read
// transaction open.
VemuJosekiTree::CachedStatement::~CachedStatement() { statement_.tryReset(); }

// The same SQL text yields the same statement, so two live handles for one text would reset each
// other. A method that keeps a handle during a loop must not call another that prepares the same
// text. Outside a batch, the first call also commits the creation transaction of a new file.
VemuJosekiTree::CachedStatement VemuJosekiTree::prepared(const std::string& sql) {
  if (creating_ && batches_ == 0) finish_creating();
  return CachedStatement(statement_for(sql));
}

void VemuJosekiTree::finish_creating() {
  if (!creating_) return;
  // Cleared before the COMMIT, so a failure is reported once and not tried again by the next
  // statement or by close(). After a failed COMMIT the rollback discards the new tables too.
  creating_ = false;
  try {
    db().exec("COMMIT");
  } catch (...) {
    try {
      db().exec("ROLLBACK");
    } catch (const std::exception& e) {
      logger().error("Rollback failed: {}", e.what());
    }
    throw;
  }
}

SQLite::Statement& VemuJosekiTree::statement_for(const std::string& sql) {
  // If preparing throws, the slot stays null and the next call with this text tries again. The
  // statement is held by pointer, so the returned reference stays valid while the cache grows.
  auto& slot = statements_[sql];
  if (!slot) slot = std::make_unique<SQLite::Statement>(db(), sql);
  return *slot;
}

void VemuJosekiTree::set_busy_timeout(int milliseconds) { db().setBusyTimeout(milliseconds); }

SQLite::Database& VemuJosekiTree::db() {
  if (!db_) throw std::logic_error("The joseki database is closed");
  return *db_;
}

std::filesystem::path VemuJosekiTree::default_db_path() {
  // A tree shipped (or left by an earlier version) beside the resources is copied into the home
  // folder once: each user edits a tree of their own and the installation is never written to.
  const auto folder = paths::data_dir();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return paths::adopt_file_beside_program(paths::resources_dir() / ".vemu" / "vemu_joseki_v2.db",
                                          folder / "vemu_joseki_v2.db");
}

std::filesystem::path VemuJosekiTree::schema_path() {
  return paths::resources_dir() / "vemu_study" / "db" / "vemu_joseki_schema.sql";
}

// Runs at every opening, so the script has to tolerate tables that already exist. A script that
// cannot be read is only a warning: an existing tree stays usable, while a new file is left
// without tables.
void VemuJosekiTree::ensure_schema() {
  const auto script_path = schema_path();
  std::ifstream in(script_path, std::ios::binary);
  if (!in) {
    logger().warn("Schema file not found: {}", script_path.string());
    return;
  }
  std::stringstream script;
  script << in.rdbuf();
  try {
    // A new file's tables go into its open transaction (see NewFileJournal).
    if (creating_) {
      // SQLite does not nest BEGIN, so no Transaction object is used while the creation
      // transaction is open.
      db().exec(script.str());
      return;
    }
    SQLite::Transaction transaction(db());
    db().exec(script.str());
    transaction.commit();
  } catch (const std::exception& e) {
    logger().error("Failed to initialize schema: {}", e.what());
    throw;
  }
}

// --- Reading moves ---

std::optional<Row> VemuJosekiTree::get_move(MoveId move_id) {
  auto query = prepared("SELECT * FROM joseki_moves WHERE move_id = ?");
  query->bind(1, move_id);
  if (!query->executeStep()) return std::nullopt;
  return read_row(*query);
}

// Tells three cases apart: false for a move that does not exist, with key left untouched; true
// with an empty key for a move without a comment; true with the key otherwise.
bool VemuJosekiTree::read_comment_key(MoveId move_id, std::optional<std::string>& key) {
  auto query = prepared("SELECT comment_key FROM joseki_moves WHERE move_id = ?");
  query->bind(1, move_id);
  if (!query->executeStep()) return false;
  key.reset();
  if (!query->getColumn(0).isNull()) key = query->getColumn(0).getString();
  return true;
}

// Without a parent it returns the root moves by id. Below a parent it follows the sibling chain,
// so the order is the one set by add_child and not that of the ids. A link to a missing row ends
// the list, and `seen` stops a chain that loops back on itself.
std::vector<Row> VemuJosekiTree::get_children(std::optional<MoveId> parent_id) {
  std::vector<Row> children;
  if (!parent_id) {
    auto query = prepared("SELECT * FROM joseki_moves WHERE parent_id IS NULL ORDER BY move_id");
    while (query->executeStep()) children.push_back(read_row(*query));
    return children;
  }
  Savepoint read(*this);
  const auto parent = get_move(*parent_id);
  // Leaving here rolls the savepoint back, which loses nothing as only reads were made.
  if (!parent) return children;
  std::set<MoveId> seen;
  std::optional<MoveId> next = id_of(*parent, "first_child_id");
  while (next && seen.insert(*next).second) {
    auto row = get_move(*next);
    if (!row) break;
    next = id_of(*row, "next_sibling_id");
    children.push_back(std::move(*row));
  }
  read.commit();
  return children;
}

// The result includes the move itself. For a root move the parent is absent, so all root moves are
// returned.
std::vector<Row> VemuJosekiTree::get_siblings(MoveId move_id) {
  const auto move = get_move(move_id);
  if (!move) return {};
  return get_children(id_of(*move, "parent_id"));
}

// The path starts at the move and ends at the root, the reverse of path_links.
std::vector<Row> VemuJosekiTree::get_path_to_root(MoveId move_id) {
  std::vector<Row> path;
  std::set<MoveId> seen;
  std::optional<MoveId> current = move_id;
  Savepoint read(*this);
  while (current && seen.insert(*current).second) {
    auto row = get_move(*current);
    if (!row) break;
    current = id_of(*row, "parent_id");
    path.push_back(std::move(*row));
  }
  read.commit();
  return path;
}

// Returns the line root first, the move itself last, so an element's index is its depth: a move at
// depth 2 gives three links. The result is empty when the move does not exist. If an ancestor's
// row is missing, the path starts just below the gap, and depths counted from it shift
// accordingly.
std::vector<VemuJosekiTree::Link> VemuJosekiTree::path_links(MoveId move_id) {
  std::vector<Link> path;
  std::set<MoveId> seen;
  std::optional<MoveId> current = move_id;
  // One read transaction for the whole walk instead of one lock per row.
  Savepoint read(*this);
  auto query = prepared("SELECT x, y, parent_id FROM joseki_moves WHERE move_id = ?");
  while (current && seen.insert(*current).second) {
    query->reset();
    query->bind(1, *current);
    if (!query->executeStep()) break;
    path.push_back({*current, query->getColumn(0).getInt(), query->getColumn(1).getInt()});
    current.reset();
    if (!query->getColumn(2).isNull()) current = query->getColumn(2).getInt64();
  }
  std::reverse(path.begin(), path.end());
  // Reset before the release, because a SELECT still in progress would hold the read transaction
  // open beyond it.
  query->reset();
  read.commit();
  return path;
}

// Lists the children in chain order, reading three columns per row where get_children reads whole
// rows. A missing parent and a parent without children both give an empty list.
std::vector<VemuJosekiTree::Link> VemuJosekiTree::chain_links(MoveId parent_id) {
  std::vector<Link> chain;
  std::optional<MoveId> next;
  {
    auto first = prepared("SELECT first_child_id FROM joseki_moves WHERE move_id = ?");
    first->bind(1, parent_id);
    if (!first->executeStep() || first->getColumn(0).isNull()) return chain;
    // The inner block ends here so that this statement is reset before the walk opens its
    // savepoint.
    next = first->getColumn(0).getInt64();
  }
  std::set<MoveId> seen;
  Savepoint read(*this);
  auto query = prepared("SELECT x, y, next_sibling_id FROM joseki_moves WHERE move_id = ?");
  while (next && seen.insert(*next).second) {
    query->reset();
    query->bind(1, *next);
    if (!query->executeStep()) break;
    chain.push_back({*next, query->getColumn(0).getInt(), query->getColumn(1).getInt()});
    next.reset();
    if (!query->getColumn(2).isNull()) next = query->getColumn(2).getInt64();
  }
  query->reset();
  read.commit();
  return chain;
}

std::vector<std::pair<int, int>> VemuJosekiTree::get_move_sequence(MoveId move_id) {
  std::vector<std::pair<int, int>> sequence;
  for (const Link& link : path_links(move_id)) sequence.emplace_back(link.x, link.y);
  return sequence;
}

// A root move has a path of one link, so depth 0 and "B"; two links give depth 1 and "W". Tenuki
// count as moves and keep the alternation right.
std::string VemuJosekiTree::get_move_color(MoveId move_id) {
  const auto depth = static_cast<long>(path_links(move_id).size()) - 1;
  return depth % 2 == 0 ? "B" : "W";
}

bool VemuJosekiTree::is_tenuki(MoveId move_id) {
  const auto move = get_move(move_id);
  // The default of -1 keeps a row without coordinates from passing as the tenuki at (0, 0).
  return move && move->int_or("x", -1) == 0 && move->int_or("y", -1) == 0;
}

// Compares the exact point and tries no rotated or reflected images. When several children share a
// point, the first in the chain is returned; among root moves it is the one with the lowest id.
std::optional<VemuJosekiTree::MoveId> VemuJosekiTree::find_child_at_position(
    std::optional<MoveId> parent_id, int x, int y) {
  if (!parent_id) {
    auto query = prepared(
        "SELECT move_id FROM joseki_moves WHERE parent_id IS NULL AND x = ? "
        "AND y = ? ORDER BY move_id LIMIT 1");
    query->bind(1, x);
    query->bind(2, y);
    if (!query->executeStep()) return std::nullopt;
    return query->getColumn(0).getInt64();
  }
  for (const Link& child : chain_links(*parent_id)) {
    if (child.x == x && child.y == y) return child.id;
  }
  return std::nullopt;
}

// Starts with no parent, so the first move is looked up among the roots and each later one among
// the children of the move before. Colours in the input are ignored, and transposition rows are
// not followed: a line stored in another move order is not found here.
std::optional<Row> VemuJosekiTree::get_position_by_moves(const std::vector<JosekiMove>& moves) {
  if (moves.empty()) return std::nullopt;
  std::optional<MoveId> current;
  for (const JosekiMove& move : moves) {
    current = find_child_at_position(current, move.x, move.y);
    if (!current) return std::nullopt;
  }
  return get_move(*current);
}

std::int64_t VemuJosekiTree::get_total_moves() {
  return db().execAndGet("SELECT COUNT(*) FROM joseki_moves").getInt64();
}

// --- Writing moves ---

std::string VemuJosekiTree::position_hash_after(std::optional<MoveId> parent_id, int x, int y) {
  std::vector<ZobristHasher::Move> moves;
  if (parent_id) {
    const auto path = path_links(*parent_id);
    // An empty path means the parent's row is missing. Throwing here keeps add_child and
    // insert_move from writing a move under a parent that does not exist.
    if (path.empty()) {
      throw std::invalid_argument("Parent move not found: " + std::to_string(*parent_id));
    }
    for (const Link& link : path) {
      const int color = moves.size() % 2 == 0 ? ZobristHasher::BLACK : ZobristHasher::WHITE;
      moves.push_back({link.x, link.y, color});
    }
  }
  // The number of moves so far is the depth of the new one: after a parent line of three moves the
  // size is 3, which is odd, so the new move is White's.
  const int color = moves.size() % 2 == 0 ? ZobristHasher::BLACK : ZobristHasher::WHITE;
  moves.push_back({x, y, color});
  return compute_position_hash(moves);
}

// Writes the row with its parent but does not link it into the parent's sibling chain, so
// get_children will not list it under that parent. Use add_child for a move that should be
// reachable from above.
VemuJosekiTree::MoveId VemuJosekiTree::insert_move(int x, int y, std::optional<MoveId> parent_id,
                                                   const std::string& move_quality,
                                                   const std::string& position_eval,
                                                   const std::optional<std::string>& comment_key) {
  return insert_row(x, y, parent_id, move_quality, position_eval, comment_key,
                    position_hash_after(parent_id, x, y));
}

// The hash is stored as given. The caller must have computed it for the line that ends with this
// very move, or lookups by position will go wrong.
VemuJosekiTree::MoveId VemuJosekiTree::insert_row(int x, int y, std::optional<MoveId> parent_id,
                                                  const std::string& move_quality,
                                                  const std::string& position_eval,
                                                  const std::optional<std::string>& comment_key,
                                                  const std::string& hash) {
  auto insert = prepared(
      "INSERT INTO joseki_moves (x, y, parent_id, move_quality, "
      "position_eval, comment_key, position_hash) VALUES (?, ?, ?, ?, ?, ?, ?)");
  // The texts outlive the statement's run and are bound without a copy; every use of a cached
  // statement clears its bindings first.
  insert->bind(1, x);
  insert->bind(2, y);
  bind_optional(*insert, 3, parent_id);
  insert->bindNoCopy(4, move_quality);
  insert->bindNoCopy(5, position_eval);
  if (comment_key) {
    insert->bindNoCopy(6, *comment_key);
  } else {
    insert->bind(6);
  }
  insert->bindNoCopy(7, hash);
  insert->exec();
  // Read straight after the insert, because SQLite keeps one last rowid per connection and the
  // next insert replaces it.
  return db().getLastInsertRowid();
}

VemuJosekiTree::MoveId VemuJosekiTree::add_child(std::optional<MoveId> parent_id, int x, int y,
                                                 const std::string& move_quality,
                                                 const std::string& position_eval,
                                                 const std::optional<std::string>& comment_key,
                                                 const std::string& insert_position) {
  // Checked before anything is written. "end" and "auto" do the same: both append to the chain.
  if (insert_position != "start" && insert_position != "end" && insert_position != "auto") {
    throw std::invalid_argument("Unknown insert position: " + insert_position);
  }
  return add_child_hashed(parent_id, x, y, move_quality, position_eval, comment_key,
                          insert_position == "start", position_hash_after(parent_id, x, y));
}

// Inserts the row and links it in one savepoint, so no move is left outside its parent's chain by
// a failure in between. Take a parent with the chain 4, 7 and a new move 9: at the start, 9 points
// to 4 and the parent to 9, giving 9, 4, 7; at the end, 7 points to 9, giving 4, 7, 9. A root move
// needs no link. Appending reads the whole chain, so its cost grows with the number of siblings.
VemuJosekiTree::MoveId VemuJosekiTree::add_child_hashed(
    std::optional<MoveId> parent_id, int x, int y, const std::string& move_quality,
    const std::string& position_eval, const std::optional<std::string>& comment_key, bool at_start,
    const std::string& hash) {
  Savepoint scope(*this);
  const MoveId new_id = insert_row(x, y, parent_id, move_quality, position_eval, comment_key, hash);
  if (parent_id) {
    const auto parent = get_move(*parent_id);
    const auto first_child = parent ? id_of(*parent, "first_child_id") : std::nullopt;
    if (!first_child) {
      auto link = prepared("UPDATE joseki_moves SET first_child_id = ? WHERE move_id = ?");
      link->bind(1, new_id);
      link->bind(2, *parent_id);
      link->exec();
    } else if (at_start) {
      auto relink = prepared("UPDATE joseki_moves SET next_sibling_id = ? WHERE move_id = ?");
      relink->bind(1, *first_child);
      relink->bind(2, new_id);
      relink->exec();
      auto link = prepared("UPDATE joseki_moves SET first_child_id = ? WHERE move_id = ?");
      link->bind(1, new_id);
      link->bind(2, *parent_id);
      link->exec();
    } else {
      // The chain ends at its last reachable row; a first-child link to a missing row is
      // replaced so that the new move stays reachable.
      const auto chain = chain_links(*parent_id);
      auto link = chain.empty()
                      ? prepared("UPDATE joseki_moves SET first_child_id = ? WHERE move_id = ?")
                      : prepared("UPDATE joseki_moves SET next_sibling_id = ? WHERE move_id = ?");
      link->bind(1, new_id);
      // With an empty chain the row to change is the parent, otherwise the last sibling; the
      // choice must match the SQL picked above.
      link->bind(2, chain.empty() ? *parent_id : chain.back().id);
      link->exec();
    }
  }
  scope.commit();
  return new_id;
}

// The colour argument is ignored because depth decides it. A root move is stored with quality
// "joseki", a later one with "norm".
VemuJosekiTree::MoveId VemuJosekiTree::add_move(std::optional<MoveId> parent_id,
                                                const std::string& /*color*/, int x, int y) {
  return add_child(parent_id, x, y, parent_id ? "norm" : "joseki", "even");
}

// Only the fields that are set appear in the SQL. With move_quality and shicho_breaker set, the
// text is "SET move_quality = ?, shicho_breaker = ?" and the parameters are 1, 2 and, for the id,
// 3. Each combination of fields becomes a cached statement of its own, at most 31 of them.
void VemuJosekiTree::update_move(MoveId move_id, const MoveUpdate& update) {
  std::vector<std::string> assignments;
  if (update.move_quality) assignments.emplace_back("move_quality = ?");
  if (update.position_eval) assignments.emplace_back("position_eval = ?");
  if (update.comment_key) assignments.emplace_back("comment_key = ?");
  if (update.possible_tenuki) assignments.emplace_back("possible_tenuki = ?");
  if (update.shicho_breaker) assignments.emplace_back("shicho_breaker = ?");
  // An UPDATE with an empty SET list would be a syntax error.
  if (assignments.empty()) return;
  std::string sql = "UPDATE joseki_moves SET ";
  for (std::size_t i = 0; i < assignments.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += assignments[i];
  }
  sql += " WHERE move_id = ?";
  auto statement = prepared(sql);
  int index = 1;
  // These binds must keep the order of the assignments above, since the parameters are numbered by
  // position.
  if (update.move_quality) statement->bind(index++, *update.move_quality);
  if (update.position_eval) statement->bind(index++, *update.position_eval);
  if (update.comment_key) statement->bind(index++, *update.comment_key);
  if (update.possible_tenuki) statement->bind(index++, *update.possible_tenuki ? 1 : 0);
  if (update.shicho_breaker) statement->bind(index++, *update.shicho_breaker ? 1 : 0);
  statement->bind(index, move_id);
  statement->exec();
}

void VemuJosekiTree::set_comment_key(MoveId move_id, const std::string& comment_key) {
  auto statement = prepared("UPDATE joseki_moves SET comment_key = ? WHERE move_id = ?");
  // Bound without a copy: the caller's string outlives the exec below, and the binding is cleared
  // before the statement is used again.
  statement->bindNoCopy(1, comment_key);
  statement->bind(2, move_id);
  statement->exec();
}

// Moving one stone changes the position of the move and of everything below it. All new hashes are
// worked out in memory first, then written together with the point, and last the transposition
// rows are checked. An unknown move throws before any change.
void VemuJosekiTree::update_move_coordinates(MoveId move_id, int new_x, int new_y) {
  const auto move = get_move(move_id);
  if (!move) throw std::invalid_argument("Move not found: " + std::to_string(move_id));

  // The path from the root to the parent, then every descendant hashed from its own path.
  std::vector<ZobristHasher::Move> prefix;
  if (const auto parent = id_of(*move, "parent_id")) {
    for (const Link& link : path_links(*parent)) {
      // The colour is a placeholder, set from the depth in the loop below.
      prefix.push_back({link.x, link.y, ZobristHasher::BLACK});
    }
  }
  const auto color_at = [](std::size_t depth) {
    return depth % 2 == 0 ? ZobristHasher::BLACK : ZobristHasher::WHITE;
  };
  for (std::size_t i = 0; i < prefix.size(); ++i) prefix[i].color = color_at(i);

  struct Pending {
    MoveId id;
    std::vector<ZobristHasher::Move> path;
  };
  std::vector<std::pair<MoveId, std::string>> hashes;
  std::set<MoveId> seen{move_id};
  // The size is read before the element is added, so it is the moved move's own depth.
  prefix.push_back({new_x, new_y, color_at(prefix.size())});
  std::vector<Pending> pending{{move_id, prefix}};
  // Descendants are found by parent_id and not by the sibling chain, so a child missing from its
  // chain is rehashed as well.
  auto child_rows = prepared(
      "SELECT move_id, x, y FROM joseki_moves WHERE parent_id = ? "
      "ORDER BY move_id");
  while (!pending.empty()) {
    Pending current = std::move(pending.back());
    pending.pop_back();
    hashes.emplace_back(current.id, compute_position_hash(current.path));
    // SQLite rejects a bind on a statement that is still running, hence the reset before each new
    // parent.
    child_rows->reset();
    child_rows->bind(1, current.id);
    while (child_rows->executeStep()) {
      const MoveId child = child_rows->getColumn(0).getInt64();
      if (!seen.insert(child).second) continue;
      auto path = current.path;
      path.push_back({child_rows->getColumn(1).getInt(), child_rows->getColumn(2).getInt(),
                      color_at(path.size())});
      pending.push_back({child, std::move(path)});
    }
  }

  Savepoint scope(*this);
  auto move_point = prepared("UPDATE joseki_moves SET x = ?, y = ? WHERE move_id = ?");
  move_point->bind(1, new_x);
  move_point->bind(2, new_y);
  move_point->bind(3, move_id);
  move_point->exec();
  auto rehash = prepared("UPDATE joseki_moves SET position_hash = ? WHERE move_id = ?");
  for (const auto& [id, hash] : hashes) {
    rehash->reset();
    rehash->bind(1, hash);
    rehash->bind(2, id);
    rehash->exec();
  }
  std::vector<MoveId> moved;
  for (const auto& entry : hashes) moved.push_back(entry.first);
  // Must follow the updates above: the check reads the stored points and hashes back from the
  // table and would otherwise judge the old position.
  drop_stale_transpositions(moved);
  scope.commit();
}

// A transposition row says that a move's position can also be reached from an alternative parent.
// After points have changed, each affected row is tested by playing one more move from that parent
// and comparing hashes; rows that no longer hold are deleted. The caller provides the savepoint.
void VemuJosekiTree::drop_stale_transpositions(const std::vector<MoveId>& moved) {
  // Every row that names a moved move, on either side, is checked against the new hashes.
  std::set<std::pair<MoveId, MoveId>> rows;
  // Both places use ?1, so one bind covers them. A row found from both of its sides is kept once
  // by the set. Collecting everything first also means no row is deleted while this query runs.
  auto touching = prepared(
      "SELECT move_id, alternative_parent_id FROM joseki_transpositions "
      "WHERE move_id = ?1 OR alternative_parent_id = ?1");
  for (const MoveId id : moved) {
    touching->reset();
    touching->bind(1, id);
    while (touching->executeStep()) {
      rows.emplace(touching->getColumn(0).getInt64(), touching->getColumn(1).getInt64());
    }
  }
  if (rows.empty()) return;

  auto hash_of = prepared("SELECT position_hash FROM joseki_moves WHERE move_id = ?");
  auto remove =
      prepared("DELETE FROM joseki_transpositions WHERE move_id = ? AND alternative_parent_id = ?");
  for (const auto& [move_id, parent_id] : rows) {
    hash_of->reset();
    hash_of->bind(1, move_id);
    const std::string target = hash_of->executeStep() ? hash_of->getColumn(0).getString() : "";

    // The row holds while one move of the side to move after the parent (a point or the tenuki)
    // gives the move's position. That stone stands on the move's board, in one of the eight
    // orientations, so only the images of the move's stones need trying.
    bool holds = false;
    const auto parent_path = path_links(parent_id);
    const auto move_path = path_links(move_id);
    if (!target.empty() && !parent_path.empty() && !move_path.empty()) {
      const auto to_moves = [](const std::vector<Link>& links) {
        std::vector<ZobristHasher::Move> moves;
        for (const Link& link : links) {
          moves.push_back({link.x, link.y,
                           moves.size() % 2 == 0 ? ZobristHasher::BLACK : ZobristHasher::WHITE});
        }
        return moves;
      };
      std::vector<ZobristHasher::Move> moves = to_moves(parent_path);
      // The tenuki puts no stone on the board, so it has to be added by hand. With four stones on
      // the move's board there are at most 4 × 8 + 1 = 33 candidates to hash.
      std::set<std::pair<int, int>> candidates{{0, 0}};
      const ZobristHasher::Grid board = ZobristHasher::board_after(to_moves(move_path));
      for (int x = 1; x <= ZobristHasher::BOARD_SIZE; ++x) {
        for (int y = 1; y <= ZobristHasher::BOARD_SIZE; ++y) {
          // Points count from 1, the grid from 0.
          if (board[x - 1][y - 1] == ZobristHasher::EMPTY) continue;
          for (int symmetry = 0; symmetry < ZobristHasher::SYMMETRY_COUNT; ++symmetry) {
            // The hash is the same for every rotated or reflected image, so the move may be stored
            // in another orientation than the parent's line. Its stones are therefore tried in all
            // eight.
            candidates.insert(ZobristHasher::map_point(symmetry, x, y));
          }
        }
      }
      const int color = moves.size() % 2 == 0 ? ZobristHasher::BLACK : ZobristHasher::WHITE;
      moves.push_back({0, 0, color});
      for (const auto& [x, y] : candidates) {
        // Only the last move changes between attempts; the parent's line before it stays as it is.
        moves.back().x = x;
        moves.back().y = y;
        if (compute_position_hash(moves) == target) {
          holds = true;
          break;
        }
      }
    }
    // If either path is empty, no candidate was tried and the row is deleted like any other that
    // fails.
    if (holds) continue;
    logger().info("Transposition dropped: {} <- {} (position changed)", move_id, parent_id);
    remove->reset();
    remove->bind(1, move_id);
    remove->bind(2, parent_id);
    remove->exec();
  }
}

// Follows parent_id downwards. The given id is always part of the result, even when no such row
// exists.
std::vector<VemuJosekiTree::MoveId> VemuJosekiTree::subtree_ids(MoveId move_id) {
  // UNION (not UNION ALL) stops at rows seen before, so a damaged tree cannot loop.
  auto query = prepared(
      "WITH RECURSIVE subtree(id) AS (SELECT ? UNION SELECT m.move_id FROM "
      "joseki_moves m JOIN subtree s ON m.parent_id = s.id) "
      "SELECT id FROM subtree");
  query->bind(1, move_id);
  std::vector<MoveId> ids;
  while (query->executeStep()) ids.push_back(query->getColumn(0).getInt64());
  return ids;
}

// Deletes the move with everything below it. The chain is closed first: in 4, 7, 9 deleting 7
// makes 4 point to 9, and deleting 4 makes the parent point to 7. An unknown move is ignored. A
// position in the subtree goes even if another line reaches it by a transposition, and that row
// goes with it.
void VemuJosekiTree::delete_move(MoveId move_id) {
  const auto move = get_move(move_id);
  if (!move) return;
  Savepoint scope(*this);
  const auto next = id_of(*move, "next_sibling_id");
  if (const auto parent_id = id_of(*move, "parent_id")) {
    const auto parent = get_move(*parent_id);
    if (parent && id_of(*parent, "first_child_id") == move_id) {
      auto unlink = prepared("UPDATE joseki_moves SET first_child_id = ? WHERE move_id = ?");
      // Without a next sibling this writes NULL, so a parent that loses its only child has an
      // empty chain again.
      bind_optional(*unlink, 1, next);
      unlink->bind(2, *parent_id);
      unlink->exec();
    } else {
      auto unlink =
          prepared("UPDATE joseki_moves SET next_sibling_id = ? WHERE next_sibling_id = ?");
      bind_optional(*unlink, 1, next);
      unlink->bind(2, move_id);
      unlink->exec();
    }
  }
  static constexpr const char* kDeletes[] = {
      "DELETE FROM joseki_statistics WHERE move_id = ?1",
      "DELETE FROM joseki_sources WHERE move_id = ?1",
      "DELETE FROM joseki_transpositions WHERE move_id = ?1 OR alternative_parent_id = ?1",
      "DELETE FROM joseki_moves WHERE move_id = ?1",
  };
  // Collected before the first delete, since the search needs the parent links of the rows about
  // to go. The moves table comes last in the list, after the rows that refer to a move.
  const auto ids = subtree_ids(move_id);
  for (const char* sql : kDeletes) {
    auto statement = prepared(sql);
    for (const MoveId id : ids) {
      statement->reset();
      statement->bind(1, id);
      statement->exec();
    }
  }
  scope.commit();
}

std::unique_ptr<VemuJosekiTree> create_vemu_joseki_db(const std::filesystem::path& db_path) {
  // The path is always given explicitly, so a file that does not exist starts with an empty schema
  // and not as a copy of the shipped tree.
  return std::make_unique<VemuJosekiTree>(db_path);
}

}  // namespace vemu

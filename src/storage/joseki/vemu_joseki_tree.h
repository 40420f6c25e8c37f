#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/joseki/joseki_move.h"
#include "core/util/clock.h"
#include "storage/sqlite_row.h"

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace vemu {

// The joseki move tree in the SQLite file "vemu_joseki_v2.db", the only code that touches it.
//
// Every move row names its parent, its first continuation and its next alternative, so the
// continuations of a move form an ordered chain. Root moves (no parent) are not chained and come
// in ascending move_id. Colour is not stored: the move at depth d is Black when d is even, tenuki
// (0, 0) counting like any other move. Each move stores the canonical Zobrist hash of the path
// from its root, by which transpositions are found. Around the moves the store keeps comments by
// key and language, view statistics, sources and transpositions.
//
// One connection stays open from construction to close() (or destruction). The store keeps no
// cache. Every writing operation commits before it returns; operations that write several rows
// do so in one transaction. Database errors reach the caller as SQLite::Exception.
class VemuJosekiTree {
 public:
  using MoveId = std::int64_t;

  // The journal of a file the store creates. Interactive use takes the write-ahead log at once:
  // every move viewed writes its count, which the log does without a disk flush. A bulk import
  // into a new file writes everything in one transaction, which a rollback journal does with
  // half the writes and without the log's files; the file then takes the log when it is next
  // opened. An existing file always gets the log.
  //
  // With Rollback the new file's tables are created in a transaction that the first Batch joins,
  // so that they and the batch's rows are written together; any statement outside a batch, and
  // close(), commits them first. A failing commit of that transaction rolls the tables back too,
  // leaving the file empty.
  enum class NewFileJournal { WriteAheadLog, Rollback };

  // Opens (creating if needed) the database, the default location when no path is given, and
  // runs the schema script. A default database that does not exist yet is first built from the
  // shipped tree (DefaultJosekiTree). Logs and rethrows when the connection cannot be opened;
  // throws when the schema script fails. A missing schema script is logged and the database left
  // unchanged.
  explicit VemuJosekiTree(std::optional<std::filesystem::path> db_path = std::nullopt,
                          const Clock& clock = default_clock(),
                          NewFileJournal new_file = NewFileJournal::WriteAheadLog);
  ~VemuJosekiTree();
  VemuJosekiTree(const VemuJosekiTree&) = delete;
  VemuJosekiTree& operator=(const VemuJosekiTree&) = delete;

  // Closes the connection if open; any later operation throws std::logic_error.
  void close();
  bool is_open() const { return db_ != nullptr; }
  // How long an operation waits for another program's lock before it fails with "database is
  // locked" (5000 ms after opening).
  void set_busy_timeout(int milliseconds);
  const std::filesystem::path& db_path() const { return db_path_; }

  // The default database file: "vemu_joseki_v2.db" in the per-user data folder (created if
  // missing). A database shipped as ".vemu/vemu_joseki_v2.db" in the resources folder is copied
  // there when the user has none yet.
  static std::filesystem::path default_db_path();
  // The schema script "vemu_study/db/vemu_joseki_schema.sql" in the resources folder.
  static std::filesystem::path schema_path();

  // --- Reading moves. Records hold every column of the row by name. ---

  std::optional<Row> get_move(MoveId move_id);
  // The move's comment key alone, into `key` (empty when the move has none); false, with `key`
  // untouched, when there is no such move. Imports ask this for every comment they attach.
  bool read_comment_key(MoveId move_id, std::optional<std::string>& key);
  // For an absent parent the root moves in ascending move_id; otherwise the chain from the
  // parent's first child, ending at a null link, a missing row or a link seen before.
  std::vector<Row> get_children(std::optional<MoveId> parent_id);
  // The continuations of the move's parent, the move included; empty for a missing move.
  std::vector<Row> get_siblings(MoveId move_id);
  // The move itself first, then its ancestors up to the root; ends at a missing row.
  std::vector<Row> get_path_to_root(MoveId move_id);
  // The points from the root down to the move.
  std::vector<std::pair<int, int>> get_move_sequence(MoveId move_id);
  // "B" at even depth, "W" at odd depth.
  std::string get_move_color(MoveId move_id);
  bool is_tenuki(MoveId move_id);
  // The first continuation in chain order at (x, y); absent parent: among the root moves.
  std::optional<MoveId> find_child_at_position(std::optional<MoveId> parent_id, int x, int y);
  // Follows the moves from the roots, matching points only (colours are ignored); the record of
  // the last move, absent for an empty list or when a step has no match.
  std::optional<Row> get_position_by_moves(const std::vector<JosekiMove>& moves);
  std::int64_t get_total_moves();

  // --- Writing moves. Points are 1..19 or the tenuki (0, 0); others throw invalid_argument. ---

  // Inserts an unlinked row with its position hash; a parent that does not exist throws
  // std::invalid_argument. Used through add_child.
  MoveId insert_move(int x, int y, std::optional<MoveId> parent_id = std::nullopt,
                     const std::string& move_quality = "norm",
                     const std::string& position_eval = "even",
                     const std::optional<std::string>& comment_key = std::nullopt);
  // Inserts the move and links it into the parent's chain, at the front for "start" and at the
  // end for "end" or "auto"; the first continuation of a parent is its first child whatever the
  // position asked. An absent parent makes a root move. The insert and the link are one
  // transaction. Any other insert_position throws std::invalid_argument.
  MoveId add_child(std::optional<MoveId> parent_id, int x, int y,
                   const std::string& move_quality = "norm",
                   const std::string& position_eval = "even",
                   const std::optional<std::string>& comment_key = std::nullopt,
                   const std::string& insert_position = "end");
  // add_child at the end with quality "joseki" for a root move and "norm" otherwise. The colour
  // is ignored: it follows depth.
  MoveId add_move(std::optional<MoveId> parent_id, const std::string& color, int x, int y);

  // The columns update_move may set; only those given are written.
  struct MoveUpdate {
    std::optional<std::string> move_quality;
    std::optional<std::string> position_eval;
    std::optional<std::string> comment_key;
    std::optional<bool> possible_tenuki;
    std::optional<bool> shicho_breaker;
  };
  void update_move(MoveId move_id, const MoveUpdate& update);
  // update_move of the comment key alone, with one statement prepared once.
  void set_comment_key(MoveId move_id, const std::string& comment_key);
  // Moves the move to a new point and recomputes the position hash of the move and of every
  // descendant, in one transaction. Transposition rows that name a move of the subtree (as the
  // move or as its alternative parent) are kept only while one move after the alternative parent
  // still reaches the move's new position; the others are removed, so no row points at a
  // position that no longer exists. A missing move throws std::invalid_argument.
  void update_move_coordinates(MoveId move_id, int new_x, int new_y);
  // Unlinks the move from its parent's chain and removes it with its whole subtree, together
  // with their statistics, sources and transposition rows, in one transaction. A missing move is
  // ignored.
  void delete_move(MoveId move_id);

  // --- Comments, sources, statistics. ---

  // Inserts or replaces the (key, language) comment.
  void add_comment(const std::string& comment_key, const std::string& language,
                   const std::string& short_comment, const std::string& full_comment);
  void update_comment(const std::string& comment_key, const std::string& language,
                      const std::string& short_comment, const std::string& full_comment);
  // The comment row of that key and language; no fallback to another language.
  std::optional<Row> get_comment(const std::string& comment_key,
                                 const std::string& language = "EN");
  // The move record plus short_comment and full_comment when its comment exists in the language.
  std::optional<Row> get_move_with_comment(MoveId move_id, const std::string& language = "EN");
  void add_source(MoveId move_id, const std::string& language, const std::string& source_text);
  std::optional<std::string> get_source(MoveId move_id, const std::string& language = "EN");
  void delete_source(MoveId move_id, const std::string& language = "EN");
  // Distinct source texts of the language in code-point order.
  std::vector<std::string> get_all_sources(const std::string& language = "EN");
  // Counts one view of the move and stamps last_viewed with the local time.
  void increment_view_count(MoveId move_id);
  std::optional<Row> get_statistics(MoveId move_id);

  // --- Transpositions. ---

  // Moves with that hash text, ascending move_id.
  std::vector<Row> find_moves_by_hash(const std::string& position_hash);
  // Records a further parent of the move; a pair recorded before is logged and ignored.
  void add_transposition(MoveId move_id, MoveId alternative_parent_id);
  // Alternative parents in the order they were added.
  std::vector<MoveId> get_transpositions(MoveId move_id);
  // The moves that name the parent as an alternative parent (the known positions that one move
  // after the parent reaches by another move order), in the order the rows were added.
  std::vector<MoveId> get_transposed_moves(MoveId alternative_parent_id);
  // Number of rows of joseki_transpositions.
  std::int64_t get_total_transpositions();
  // The move's own parent first, then its alternative parents, each once.
  std::vector<MoveId> get_all_parents(MoveId move_id);
  // When a move already holds the position reached by (x, y) under the parent, records the
  // parent as an alternative parent of the first such move and returns (it, false); otherwise
  // adds the move at the end of the parent's chain and returns (new id, true).
  std::pair<MoveId, bool> find_or_create_transposition(std::optional<MoveId> parent_id, int x,
                                                       int y,
                                                       const std::string& move_quality = "norm",
                                                       const std::string& position_eval = "even");
  // find_or_create_transposition with quality "norm" and evaluation "even", for a caller that
  // already knows position_hash_after(parent_id, x, y) (the importer keeps it along its line), so
  // the line is not walked from the root. With `last_child` given, the caller also knows the end
  // of the parent's chain (the last of get_child_links, absent when that is empty) and the new
  // move is linked after it without walking the chain. A point outside the board throws
  // std::invalid_argument; a wrong hash or chain end is stored as given.
  struct ChainEnd {
    std::optional<MoveId> last_child;
  };
  std::pair<MoveId, bool> find_or_create_transposition_hashed(
      std::optional<MoveId> parent_id, int x, int y, const std::string& position_hash,
      std::optional<ChainEnd> chain_end = std::nullopt);

  // A move's id and point, read without the rest of its row.
  struct Link {
    MoveId id = 0;
    int x = 0;
    int y = 0;
  };
  // The continuations of the parent in chain order, stopping like get_children.
  std::vector<Link> get_child_links(MoveId parent_id) { return chain_links(parent_id); }

  // Groups many writing operations into one transaction for bulk work such as importing a
  // dictionary: inside the scope the operations commit only with commit(), and leaving the
  // scope without it rolls all of them back. The store must outlive the scope. Inside it the
  // operations take no savepoint of their own, so one that fails may leave part of its change:
  // after an error the scope is left without commit().
  class Batch {
   public:
    explicit Batch(VemuJosekiTree& tree);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    void commit();

   private:
    VemuJosekiTree& tree_;
    bool done_ = false;
  };

  // Canonical hash text of the position after (x, y) is played under the parent.
  std::string position_hash_after(std::optional<MoveId> parent_id, int x, int y);

 private:
  // A savepoint over several statements: released (committed when outermost) by commit(),
  // rolled back when left without commit. Inside a Batch it does nothing: the batch is the
  // transaction, and a failure abandons all of it.
  class Savepoint {
   public:
    explicit Savepoint(VemuJosekiTree& tree);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    void commit();

   private:
    VemuJosekiTree& tree_;
    bool done_ = false;
  };

  // A prepared statement kept by the store. It is reset and unbound when handed out and reset
  // again when this handle goes, so no read stays open between operations. The same SQL text
  // must not be in use twice at once.
  class CachedStatement {
   public:
    explicit CachedStatement(SQLite::Statement& statement);
    ~CachedStatement();
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;
    SQLite::Statement* operator->() const { return &statement_; }
    SQLite::Statement& operator*() const { return statement_; }

   private:
    SQLite::Statement& statement_;
  };

  SQLite::Database& db();
  CachedStatement prepared(const std::string& sql);
  // The same for SQL text written in the code: a string literal lives as long as the program,
  // so its address finds the statement without copying and hashing the text on every use.
  template <std::size_t N>
  CachedStatement prepared(const char (&sql)[N]) {
    if (creating_ && batches_ == 0) finish_creating();
    SQLite::Statement*& slot = literal_statements_[sql];
    if (slot == nullptr) slot = &statement_for(std::string(sql, N - 1));
    return CachedStatement(*slot);
  }
  // The store's statement for the SQL text, prepared on first use.
  SQLite::Statement& statement_for(const std::string& sql);
  void ensure_schema();
  // Commits the transaction that creates a new file's tables (see NewFileJournal), if open.
  void finish_creating();
  // insert_move and add_child with the position hash already computed.
  MoveId insert_row(int x, int y, std::optional<MoveId> parent_id, const std::string& move_quality,
                    const std::string& position_eval, const std::optional<std::string>& comment_key,
                    const std::string& hash);
  MoveId add_child_hashed(std::optional<MoveId> parent_id, int x, int y,
                          const std::string& move_quality, const std::string& position_eval,
                          const std::optional<std::string>& comment_key, bool at_start,
                          const std::string& hash);
  // find_or_create_transposition with the position hash already computed.
  std::pair<MoveId, bool> find_or_create_hashed(std::optional<MoveId> parent_id, int x, int y,
                                                const std::string& move_quality,
                                                const std::string& position_eval,
                                                const std::string& hash,
                                                std::optional<ChainEnd> chain_end);
  // Inserts the move and links it after the chain end given, or as the parent's first child.
  MoveId append_child_hashed(MoveId parent_id, int x, int y, const std::string& move_quality,
                             const std::string& position_eval, const std::string& hash,
                             const ChainEnd& chain_end);
  // Records the further parent unless that pair is known; true when a row was added.
  bool record_transposition(MoveId move_id, MoveId alternative_parent_id);
  // The moves from the root down to the move; empty for a missing move. Stops like
  // get_path_to_root.
  std::vector<Link> path_links(MoveId move_id);
  // The continuations of the parent in chain order, stopping like get_children.
  std::vector<Link> chain_links(MoveId parent_id);
  // Removes the transposition rows naming any of the moves whose position no single move after
  // the alternative parent reaches any longer. Runs inside the caller's transaction.
  void drop_stale_transpositions(const std::vector<MoveId>& moved);
  // All move ids of the subtree of the move, the move included.
  std::vector<MoveId> subtree_ids(MoveId move_id);

  std::filesystem::path db_path_;
  std::unique_ptr<SQLite::Database> db_;
  std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> statements_;
  // Statements of statements_ by the address of their literal text.
  std::unordered_map<const char*, SQLite::Statement*> literal_statements_;
  // Open Batch scopes.
  int batches_ = 0;
  // The transaction creating a new file's tables is open (NewFileJournal::Rollback).
  bool creating_ = false;
  const Clock& clock_;
};

// A new store on that path.
std::unique_ptr<VemuJosekiTree> create_vemu_joseki_db(const std::filesystem::path& db_path);

}  // namespace vemu

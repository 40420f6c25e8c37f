// Comments, sources, view statistics and transpositions of the joseki tree store.
#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/joseki/zobrist_hasher.h"
#include "core/util/iso_time.h"
#include "core/util/logging.h"
#include "storage/joseki/vemu_joseki_tree.h"

namespace vemu {

namespace {

spdlog::logger& logger() { return log("vemu_joseki_tree"); }

}  // namespace

// The pair of comment_key and language names the comment. The UPDATE runs first and its row count
// decides whether an INSERT is needed, so saving a pair twice replaces the texts instead of adding
// a second row.
void VemuJosekiTree::add_comment(const std::string& comment_key, const std::string& language,
                                 const std::string& short_comment,
                                 const std::string& full_comment) {
  // Update first so that columns a database may add beside these are kept.
  Savepoint scope(*this);
  auto update = prepared(
      "UPDATE joseki_comments SET short_comment = ?, full_comment = ? "
      "WHERE comment_key = ? AND language = ?");
  // bindNoCopy hands SQLite a pointer to the caller's string instead of a copy. That works here
  // because the four arguments are references that stay valid until the statements have run; a
  // temporary built in the call would not.
  update->bindNoCopy(1, short_comment);
  update->bindNoCopy(2, full_comment);
  update->bindNoCopy(3, comment_key);
  update->bindNoCopy(4, language);
  // SQLite counts the rows that match the WHERE clause, even when the new texts equal the old
  // ones. Zero therefore means that the pair has no row yet, not that nothing differed.
  if (update->exec() == 0) {
    auto insert = prepared(
        "INSERT INTO joseki_comments (comment_key, language, short_comment, "
        "full_comment) VALUES (?, ?, ?, ?)");
    insert->bindNoCopy(1, comment_key);
    insert->bindNoCopy(2, language);
    insert->bindNoCopy(3, short_comment);
    insert->bindNoCopy(4, full_comment);
    insert->exec();
  }
  // A failing statement throws before this point, so the commit is reached only when the texts
  // have been written by one of the two statements.
  scope.commit();
}

void VemuJosekiTree::update_comment(const std::string& comment_key, const std::string& language,
                                    const std::string& short_comment,
                                    const std::string& full_comment) {
  add_comment(comment_key, language, short_comment, full_comment);
}

std::optional<Row> VemuJosekiTree::get_comment(const std::string& comment_key,
                                               const std::string& language) {
  auto query = prepared(
      "SELECT * FROM joseki_comments WHERE comment_key = ? AND language = ? "
      "LIMIT 1");
  query->bind(1, comment_key);
  query->bind(2, language);
  if (!query->executeStep()) return std::nullopt;
  return read_row(*query);
}

// The two comment texts are merged into the move's own row. If the move has no comment_key, or the
// key has no comment in this language, the move comes back without them being set; no other
// language is tried.
std::optional<Row> VemuJosekiTree::get_move_with_comment(MoveId move_id,
                                                         const std::string& language) {
  auto move = get_move(move_id);
  if (!move) return std::nullopt;
  if (const auto key = move->get_text("comment_key")) {
    if (const auto comment = get_comment(*key, language)) {
      move->set("short_comment", comment->at("short_comment"));
      move->set("full_comment", comment->at("full_comment"));
    }
  }
  return move;
}

// Works like add_comment, with the move and language as the key: a move has one source text per
// language, and a later call replaces it.
void VemuJosekiTree::add_source(MoveId move_id, const std::string& language,
                                const std::string& source_text) {
  Savepoint scope(*this);
  auto update = prepared(
      "UPDATE joseki_sources SET source_text = ? WHERE move_id = ? AND "
      "language = ?");
  update->bind(1, source_text);
  update->bind(2, move_id);
  update->bind(3, language);
  if (update->exec() == 0) {
    auto insert = prepared(
        "INSERT INTO joseki_sources (move_id, language, source_text) VALUES "
        "(?, ?, ?)");
    insert->bind(1, move_id);
    insert->bind(2, language);
    insert->bind(3, source_text);
    insert->exec();
  }
  scope.commit();
}

std::optional<std::string> VemuJosekiTree::get_source(MoveId move_id, const std::string& language) {
  auto query = prepared(
      "SELECT source_text FROM joseki_sources WHERE move_id = ? AND "
      "language = ? LIMIT 1");
  query->bind(1, move_id);
  query->bind(2, language);
  // A row whose source_text is NULL is reported just like a missing row, so callers have a single
  // case for "no source".
  if (!query->executeStep() || query->getColumn(0).isNull()) return std::nullopt;
  return query->getColumn(0).getString();
}

void VemuJosekiTree::delete_source(MoveId move_id, const std::string& language) {
  auto statement = prepared("DELETE FROM joseki_sources WHERE move_id = ? AND language = ?");
  statement->bind(1, move_id);
  statement->bind(2, language);
  statement->exec();
}

std::vector<std::string> VemuJosekiTree::get_all_sources(const std::string& language) {
  // DISTINCT gives a text shared by many moves once. The binary collation sorts by bytes, so "Z"
  // comes before "a".
  auto query = prepared(
      "SELECT DISTINCT source_text FROM joseki_sources WHERE language = ? "
      "AND source_text IS NOT NULL ORDER BY source_text COLLATE BINARY");
  query->bind(1, language);
  std::vector<std::string> sources;
  while (query->executeStep()) sources.push_back(query->getColumn(0).getString());
  return sources;
}

void VemuJosekiTree::increment_view_count(MoveId move_id) {
  // The time is taken once, before the UPDATE, so whichever statement ends up writing the row
  // stores the same moment.
  const std::string now = iso_local_space(clock_.now());
  Savepoint scope(*this);
  // The addition happens inside SQL, so no count has to be read first. COALESCE treats a NULL
  // count as 0: NULL becomes 1 and 4 becomes 5. Without it NULL + 1 would stay NULL.
  auto update = prepared(
      "UPDATE joseki_statistics SET view_count = COALESCE(view_count, 0) + 1, "
      "last_viewed = ? WHERE move_id = ?");
  update->bind(1, now);
  update->bind(2, move_id);
  // No row matched, so this is the first count kept for the move and it starts at 1.
  if (update->exec() == 0) {
    auto insert = prepared(
        "INSERT INTO joseki_statistics (move_id, view_count, last_viewed) "
        "VALUES (?, 1, ?)");
    insert->bind(1, move_id);
    insert->bind(2, now);
    insert->exec();
  }
  scope.commit();
}

// A move without a statistics row gives nullopt, not a row with a count of zero.
std::optional<Row> VemuJosekiTree::get_statistics(MoveId move_id) {
  auto query = prepared("SELECT * FROM joseki_statistics WHERE move_id = ? LIMIT 1");
  query->bind(1, move_id);
  if (!query->executeStep()) return std::nullopt;
  return read_row(*query);
}

std::vector<Row> VemuJosekiTree::find_moves_by_hash(const std::string& position_hash) {
  // Several moves can share a hash. With the lowest move_id first, the front element is the move
  // that find_or_create_hashed would reuse for the same hash.
  auto query = prepared("SELECT * FROM joseki_moves WHERE position_hash = ? ORDER BY move_id");
  query->bind(1, position_hash);
  std::vector<Row> moves;
  while (query->executeStep()) moves.push_back(read_row(*query));
  return moves;
}

// A pair that is already stored is not an error: it is logged and the table stays as it is.
void VemuJosekiTree::add_transposition(MoveId move_id, MoveId alternative_parent_id) {
  if (!record_transposition(move_id, alternative_parent_id)) {
    logger().warn("Transposition already exists: {} <- {}", move_id, alternative_parent_id);
  }
}

// Returns true only when the pair is new, which lets callers choose their log message. The lookup
// before the insert keeps a pair from being stored twice. Neither id is checked against
// joseki_moves here.
bool VemuJosekiTree::record_transposition(MoveId move_id, MoveId alternative_parent_id) {
  auto exists = prepared(
      "SELECT 1 FROM joseki_transpositions WHERE move_id = ? AND "
      "alternative_parent_id = ?");
  exists->bind(1, move_id);
  exists->bind(2, alternative_parent_id);
  if (exists->executeStep()) return false;
  auto insert = prepared(
      "INSERT INTO joseki_transpositions (move_id, alternative_parent_id) "
      "VALUES (?, ?)");
  insert->bind(1, move_id);
  insert->bind(2, alternative_parent_id);
  insert->exec();
  return true;
}

std::vector<VemuJosekiTree::MoveId> VemuJosekiTree::get_transpositions(MoveId move_id) {
  auto query = prepared(
      "SELECT alternative_parent_id FROM joseki_transpositions WHERE "
      "move_id = ? ORDER BY rowid");
  query->bind(1, move_id);
  std::vector<MoveId> parents;
  while (query->executeStep()) parents.push_back(query->getColumn(0).getInt64());
  return parents;
}

std::vector<VemuJosekiTree::MoveId> VemuJosekiTree::get_transposed_moves(
    MoveId alternative_parent_id) {
  auto query = prepared(
      "SELECT move_id FROM joseki_transpositions WHERE "
      "alternative_parent_id = ? ORDER BY rowid");
  query->bind(1, alternative_parent_id);
  std::vector<MoveId> moves;
  while (query->executeStep()) moves.push_back(query->getColumn(0).getInt64());
  return moves;
}

// Counts pairs, not moves: one move with three alternative parents adds 3.
std::int64_t VemuJosekiTree::get_total_transpositions() {
  return db().execAndGet("SELECT COUNT(*) FROM joseki_transpositions").getInt64();
}

// Puts the tree parent first and the alternatives after it, without repeats. With parent_id 5 and
// alternatives 9, 5 and 12 the result is 5, 9, 12. An unknown move gives an empty list.
std::vector<VemuJosekiTree::MoveId> VemuJosekiTree::get_all_parents(MoveId move_id) {
  const auto move = get_move(move_id);
  if (!move) return {};
  std::vector<MoveId> parents;
  if (const auto parent = move->get_int("parent_id")) parents.push_back(*parent);
  for (const MoveId alternative : get_transpositions(move_id)) {
    // The tree parent can also be among the alternatives, because find_or_create_hashed records
    // the parent it is given without comparing it with the move's parent_id.
    if (std::find(parents.begin(), parents.end(), alternative) == parents.end()) {
      parents.push_back(alternative);
    }
  }
  return parents;
}

// Computes the hash of the position after the move and leaves the rest to find_or_create_hashed.
// The flag in the result is true when a move was created and false when a known one was reused.
std::pair<VemuJosekiTree::MoveId, bool> VemuJosekiTree::find_or_create_transposition(
    std::optional<MoveId> parent_id, int x, int y, const std::string& move_quality,
    const std::string& position_eval) {
  return find_or_create_hashed(parent_id, x, y, move_quality, position_eval,
                               position_hash_after(parent_id, x, y), std::nullopt);
}

// For callers that already know the hash. It is not checked against the parent and the point, so a
// wrong one would attach the parent to an unrelated move or file the new move under the wrong
// position.
std::pair<VemuJosekiTree::MoveId, bool> VemuJosekiTree::find_or_create_transposition_hashed(
    std::optional<MoveId> parent_id, int x, int y, const std::string& position_hash,
    std::optional<ChainEnd> chain_end) {
  // Only (0, 0) passes as a move without a point. (0, 5) is no tenuki, fails x < 1 and throws.
  const bool tenuki = x == 0 && y == 0;
  if (!tenuki &&
      (x < 1 || x > ZobristHasher::BOARD_SIZE || y < 1 || y > ZobristHasher::BOARD_SIZE)) {
    throw std::invalid_argument("Point off the board: (" + std::to_string(x) + ", " +
                                std::to_string(y) + ")");
  }
  return find_or_create_hashed(parent_id, x, y, "norm", "even", position_hash, chain_end);
}

// The hash alone decides whether a position is known; x and y are not compared. When it is known,
// the stored move keeps its own quality and evaluation, and the ones passed in are ignored.
std::pair<VemuJosekiTree::MoveId, bool> VemuJosekiTree::find_or_create_hashed(
    std::optional<MoveId> parent_id, int x, int y, const std::string& move_quality,
    const std::string& position_eval, const std::string& hash, std::optional<ChainEnd> chain_end) {
  auto query = prepared(
      "SELECT move_id FROM joseki_moves WHERE position_hash = ? ORDER BY "
      "move_id LIMIT 1");
  query->bindNoCopy(1, hash);
  if (query->executeStep()) {
    const MoveId existing = query->getColumn(0).getInt64();
    // The SELECT still stands on its row. The id has been copied, so the statement can be reset,
    // which ends the read before record_transposition writes.
    query->reset();
    // A root move has no parent to record: the position is simply the known one. Bulk imports
    // meet many of these, so they are logged at debug level only.
    if (parent_id && record_transposition(existing, *parent_id)) {
      logger().debug("Transposition found: move {} reachable from {}", existing, *parent_id);
    }
    return {existing, false};
  }
  query->reset();
  // The short way needs both a parent and the end of its child chain. A root move, or a caller
  // without that knowledge, goes through add_child_hashed.
  if (parent_id && chain_end) {
    return {append_child_hashed(*parent_id, x, y, move_quality, position_eval, hash, *chain_end),
            true};
  }
  return {add_child_hashed(parent_id, x, y, move_quality, position_eval, std::nullopt, false, hash),
          true};
}

// Adds a child with one insert and one link update, without walking the siblings. chain_end must
// describe the parent's chain as it is now: with an outdated last child, the update would
// overwrite that child's link and cut off the siblings behind it.
VemuJosekiTree::MoveId VemuJosekiTree::append_child_hashed(MoveId parent_id, int x, int y,
                                                           const std::string& move_quality,
                                                           const std::string& position_eval,
                                                           const std::string& hash,
                                                           const ChainEnd& chain_end) {
  Savepoint scope(*this);
  const MoveId new_id =
      insert_row(x, y, parent_id, move_quality, position_eval, std::nullopt, hash);
  // With parent 7, last child 12 and new move 20, row 12 gets next_sibling_id 20. If the parent
  // has no children yet, row 7 gets first_child_id 20. The id bound below must follow the same
  // choice, which value_or does.
  auto link = chain_end.last_child
                  ? prepared("UPDATE joseki_moves SET next_sibling_id = ? WHERE move_id = ?")
                  : prepared("UPDATE joseki_moves SET first_child_id = ? WHERE move_id = ?");
  link->bind(1, new_id);
  link->bind(2, chain_end.last_child.value_or(parent_id));
  link->exec();
  scope.commit();
  return new_id;
}

}  // namespace vemu

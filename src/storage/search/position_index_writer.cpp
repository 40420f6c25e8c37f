/*
 * Turns games into rows of the position index and keeps those rows in step when games are removed.
 * A game is first prepared in memory (packed moves plus one entry per position), then queued by
 * add(), and the queue reaches the database in flush(), which files the entries by bucket as
 * sorted blobs. Queued games share the vectors moves_ and entries_, where each game owns a range.
 * Callers must flush() before they commit, since the destructor writes nothing and a rollback
 * empties the queue. remove_game() works straight on the tables and sees only games already
 * flushed.
 */
#include "storage/search/position_index_writer.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace vemu::search {
namespace {

// Lowest byte first whatever the machine's own byte order, so a collection file reads the same
// everywhere: 0x0102 becomes 02 01 followed by six zero bytes.
void put_u64(unsigned char* out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint64_t get_u64(const unsigned char* in) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | in[i];
  return v;
}

// Encodes the entries into `out` (its memory reused).
void encode_entries(const IndexEntry* begin, const IndexEntry* end,
                    std::vector<unsigned char>& out) {
  // A key splits from the top into the bucket bits, the kKeyBits kept here, and the lowest
  // kDropped bits, which are lost. The bucket bits are left out because the row's Bucket column
  // holds them; decode_entries() puts them back.
  constexpr int kDropped = 64 - kBucketBits - kKeyBits;
  constexpr std::uint64_t kKeyMask = (std::uint64_t{1} << kKeyBits) - 1;
  out.resize(static_cast<std::size_t>(end - begin) * kEntryBytes);
  unsigned char* p = out.data();
  for (const IndexEntry* e = begin; e != end; ++e, p += kEntryBytes) {
    // The id sits above the key bits, so it has 64 - kKeyBits bits to fit in; add() takes no
    // entries for ids from kMaxGameId up.
    const std::uint64_t low =
        ((e->key >> kDropped) & kKeyMask) | (static_cast<std::uint64_t>(e->game_id) << kKeyBits);
    put_u64(p, low);
    // Only the low 24 bits of info are stored, so a field added to it must stay below bit 24.
    p[8] = static_cast<unsigned char>(e->info);
    p[9] = static_cast<unsigned char>(e->info >> 8);
    p[10] = static_cast<unsigned char>(e->info >> 16);
  }
}

std::vector<unsigned char> encode_entries(const IndexEntry* begin, const IndexEntry* end) {
  std::vector<unsigned char> out;
  encode_entries(begin, end, out);
  return out;
}

// bind() copies the bytes, unlike the bindNoCopy() calls used while flushing, so the vector may
// change or go before the statement runs.
void bind_blob(SQLite::Statement& statement, int index, const std::vector<unsigned char>& blob) {
  statement.bind(index, blob.data(), static_cast<int>(blob.size()));
}

// Leaves game_id for flush() to fill in, because a prepared game does not know its id yet.
void append_entries(Winner winner, const GamePositions& positions, std::vector<IndexEntry>& out) {
  for (const GamePosition& position : positions.positions) {
    IndexEntry entry;
    entry.key = stored_key(position.key);
    // Stands for "no move followed", so the last position of a game still gets an entry.
    std::uint32_t next_point = IndexEntry::kNoNext;
    std::uint32_t next_white = 0;
    if (position.next) {
      next_point = static_cast<std::uint32_t>(packed_point(*position.next));
      next_white = (*position.next & kWhiteBit) != 0 ? 1 : 0;
    }
    // Bits 0-6 hold the move number (up to 127, enough for 80), 7-9 the symmetry, 10-18 the next
    // point, 19 its colour, and 20 up the winner. Move 5, symmetry 3, next point 100 by White and
    // winner value 1 give 5 + 384 + 102400 + 524288 + 1048576 = 1675653.
    entry.info = static_cast<std::uint32_t>(position.move_number) |
                 (static_cast<std::uint32_t>(position.symmetry) << 7) | (next_point << 10) |
                 (next_white << 19) | (static_cast<std::uint32_t>(winner) << 20);
    out.push_back(entry);
  }
}

// Inserts the entries as one chunk of `bucket`; `blob` is scratch space.
void write_chunk(SQLite::Statement& insert, std::int64_t bucket, const IndexEntry* begin,
                 const IndexEntry* end, std::vector<unsigned char>& blob) {
  // Encoding overwrites the scratch blob, and the binding below points into it without a copy, so
  // the blob must stay untouched until exec() returns.
  encode_entries(begin, end, blob);
  // SQLite refuses new bindings on a statement that has been stepped and not reset.
  insert.reset();
  insert.bind(1, bucket);
  insert.bindNoCopy(2, blob.data(), static_cast<int>(blob.size()));
  insert.exec();
}

// Copies the entries of one bucket into `out` sorted by key: a counting pass over the 8 key bits
// below the bucket bits, then an insertion sort, which only moves entries within their short run
// (a bucket of one flush holds a few hundred entries).
void sort_by_key(const IndexEntry* begin, const IndexEntry* end, std::vector<IndexEntry>& out) {
  constexpr int kShift = 64 - kBucketBits - 8;
  // Counts go one slot up, so that after the running sum next[k] is where the run for byte k
  // starts. Bytes 2, 0, 2 give next[0] = 0, next[1] = 1 and next[2] = 1: the 0 lands in slot 0,
  // the two 2s in slots 1 and 2.
  std::array<std::uint32_t, 257> next{};
  for (const IndexEntry* e = begin; e != end; ++e) ++next[((e->key >> kShift) & 0xff) + 1];
  for (std::size_t i = 1; i < next.size(); ++i) next[i] += next[i - 1];
  out.resize(static_cast<std::size_t>(end - begin));
  for (const IndexEntry* e = begin; e != end; ++e) out[next[(e->key >> kShift) & 0xff]++] = *e;
  for (std::size_t i = 1; i < out.size(); ++i) {
    const IndexEntry entry = out[i];
    std::size_t j = i;
    // The strict comparison leaves equal keys in the order they came in, which is the order the
    // games were queued.
    for (; j > 0 && out[j - 1].key > entry.key; --j) out[j] = out[j - 1];
    out[j] = entry;
  }
}

// Orders entries gathered from several chunks, where equal keys arrive in no fixed order; the id
// settles ties.
bool by_key(const IndexEntry& a, const IndexEntry& b) {
  return a.key != b.key ? a.key < b.key : a.game_id < b.game_id;
}

}  // namespace

// Appends to `out` without clearing it, so the chunks of one bucket can be gathered by repeated
// calls. The bucket supplies the top key bits, and the bits dropped in encoding come back as zero,
// so a search must compare against a key cut the same way. Bytes short of a whole entry at the end
// are ignored.
void decode_entries(std::int64_t bucket, const void* data, std::size_t bytes,
                    std::vector<IndexEntry>& out) {
  constexpr int kDropped = 64 - kBucketBits - kKeyBits;
  constexpr std::uint64_t kKeyMask = (std::uint64_t{1} << kKeyBits) - 1;
  const std::uint64_t top = static_cast<std::uint64_t>(bucket) << (64 - kBucketBits);
  const auto* p = static_cast<const unsigned char*>(data);
  const std::size_t count = bytes / kEntryBytes;
  out.reserve(out.size() + count);
  for (std::size_t i = 0; i < count; ++i, p += kEntryBytes) {
    const std::uint64_t low = get_u64(p);
    IndexEntry entry;
    entry.key = top | ((low & kKeyMask) << kDropped);
    entry.game_id = static_cast<std::uint32_t>(low >> kKeyBits);
    entry.info = static_cast<std::uint32_t>(p[8]) | (static_cast<std::uint32_t>(p[9]) << 8) |
                 (static_cast<std::uint32_t>(p[10]) << 16);
    out.push_back(entry);
  }
}

// Games queued in a transaction that is rolled back must not be written by a later flush, so the
// hook empties the queue. SQLite keeps one rollback hook per connection, hence one writer per
// connection at a time. The hook holds `this`, so the object must stay at its address.
PositionIndexWriter::PositionIndexWriter(SQLite::Database& db) : db_(db) {
  sqlite3_rollback_hook(
      db_.getHandle(), [](void* self) { static_cast<PositionIndexWriter*>(self)->discard(); },
      this);
}

PositionIndexWriter::~PositionIndexWriter() {
  // The connection may outlive the writer, and a later rollback would otherwise call into a
  // destroyed object.
  sqlite3_rollback_hook(db_.getHandle(), nullptr, nullptr);
}

namespace {

bool layout_table_current(SQLite::Database& db) {
  if (!db.tableExists("Position_Layout")) return false;
  SQLite::Statement query(db, "SELECT MAX(Version) FROM Position_Layout");
  // MAX over an empty table yields one null row, which counts as not current. Any other version,
  // newer ones included, does too.
  return query.executeStep() && !query.getColumn(0).isNull() &&
         query.getColumn(0).getInt() == kLayoutVersion;
}

}  // namespace

bool PositionIndexWriter::any_tables_exist(SQLite::Database& db) {
  return db.tableExists("Position_Games") && db.tableExists("Position_Keys");
}

bool PositionIndexWriter::tables_exist(SQLite::Database& db) {
  return any_tables_exist(db) && layout_table_current(db);
}

// Does nothing when the layout is current, so flush() can call it each time. Otherwise it drops
// the whole index, not just the outdated part.
void PositionIndexWriter::create_tables(SQLite::Database& db) {
  if (tables_exist(db)) return;
  // Tables of another layout (or a part of them) go; their games are indexed again.
  db.exec(
      "DROP TABLE IF EXISTS Position_Games; DROP TABLE IF EXISTS Position_Keys; "
      "DROP TABLE IF EXISTS Position_Layout");
  db.exec("CREATE TABLE Position_Layout (Version INTEGER NOT NULL)");
  SQLite::Statement version(db, "INSERT INTO Position_Layout (Version) VALUES (?)");
  version.bind(1, kLayoutVersion);
  version.exec();
  // Moves may be null: that marks a game which has a row but cannot be searched.
  db.exec(
      "CREATE TABLE Position_Games (Game_ID INTEGER PRIMARY KEY, Winner INTEGER NOT NULL, "
      "Moves BLOB)");
  // Lets COUNT(*) read a small index instead of the move lists.
  db.exec("CREATE INDEX idx_position_games_winner ON Position_Games(Winner)");
  // A bucket may own several rows, since each flush adds its own chunk instead of rewriting the
  // existing one.
  db.exec(
      "CREATE TABLE Position_Keys (Chunk_ID INTEGER PRIMARY KEY, Bucket INTEGER NOT NULL, "
      "Entries BLOB NOT NULL)");
  db.exec("CREATE INDEX idx_position_keys_bucket ON Position_Keys(Bucket)");
}

// Touches no member of the writer and keeps its scratch per thread, so this costly part can be
// done apart from the database work. A game that cannot be packed still returns its winner, with
// no moves or entries.
PreparedGame PositionIndexWriter::prepare(std::string_view sgf, std::string_view main_line,
                                          int board_size, std::string_view result) {
  PreparedGame game;
  game.winner = winner_from_result(std::string(result));
  // Scratch space reused from game to game on each thread.
  thread_local std::vector<PackedMove> moves;
  thread_local GamePositions positions;
  if (pack_game(sgf, main_line, board_size, moves)) {
    index_positions(moves, positions);
    game.searchable = true;
    game.moves = encode_game(moves, positions.unstable_points);
    game.entries.reserve(positions.positions.size());
    append_entries(game.winner, positions, game.entries);
  }
  return game;
}

void PositionIndexWriter::add(std::int64_t game_id, std::string_view sgf,
                              std::string_view main_line, int board_size, std::string_view result) {
  add(game_id, prepare(sgf, main_line, board_size, result));
}

// Ranges are kept as offsets, not pointers, because the shared vectors may reallocate as later
// games are added. A game that is not searchable, or whose id is too large, is queued with empty
// ranges and so still gets its row.
void PositionIndexWriter::add(std::int64_t game_id, const PreparedGame& game) {
  PendingGame pending;
  pending.game_id = game_id;
  pending.winner = game.winner;
  pending.moves_begin = moves_.size();
  pending.entries_begin = entries_.size();
  if (game.searchable && game_id < kMaxGameId) {
    pending.searchable = true;
    moves_.insert(moves_.end(), game.moves.begin(), game.moves.end());
    entries_.insert(entries_.end(), game.entries.begin(), game.entries.end());
  }
  pending.moves_end = moves_.size();
  pending.entries_end = entries_.size();
  games_.push_back(pending);
  // This makes add() itself able to write to the database and throw.
  if (games_.size() >= kFlushEvery) flush();
}

void PositionIndexWriter::discard() {
  games_.clear();
  moves_.clear();
  entries_.clear();
}

// Writes the queue inside a savepoint, so a failure part way leaves neither half the rows nor
// half-made tables. The queue is emptied only after the release.
void PositionIndexWriter::flush() {
  if (games_.empty()) return;
  SQLite::Savepoint savepoint(db_, "position_index");
  // Must come before the statements below, which cannot be prepared while their tables do not
  // exist.
  create_tables(db_);
  // A plain INSERT, which SQLite runs without a statement journal (INSERT OR REPLACE copies the
  // pages it touches into one on every row, which cost more than the rest of the flush). A game
  // indexed before is rare (its record was written by a program that did not keep the index):
  // its row is replaced on its own.
  SQLite::Statement insert_game(
      db_, "INSERT INTO Position_Games (Game_ID, Winner, Moves) VALUES (?, ?, ?)");
  std::optional<SQLite::Statement> replace_game;
  const auto bind_game = [&moves = moves_](SQLite::Statement& statement, const PendingGame& game) {
    statement.tryReset();  // after a refused row, reset() would throw its error again
    // Bindings survive a reset. Without this, a game that is not searchable would keep the Moves
    // of the game before it instead of null.
    statement.clearBindings();
    statement.bind(1, game.game_id);
    statement.bind(2, static_cast<int>(game.winner));
    // An empty blob would read back as null: a game without moves keeps one zero byte, which
    // decodes to nothing.
    static const unsigned char kNothing = 0;
    if (game.searchable && game.moves_end == game.moves_begin) {
      statement.bindNoCopy(3, &kNothing, 1);
    } else if (game.searchable) {
      // Points into moves_, which must not grow or shrink until the row has been stepped.
      statement.bindNoCopy(3, moves.data() + game.moves_begin,
                           static_cast<int>(game.moves_end - game.moves_begin));
    }
  };
  for (const PendingGame& game : games_) {
    bind_game(insert_game, game);
    const int result = insert_game.tryExecuteStep();
    if (result == SQLITE_DONE) continue;
    // The low byte is the primary result code; extended codes add detail above it. A duplicate
    // primary key may arrive as 1555, and 1555 & 0xff is 19, SQLITE_CONSTRAINT.
    if ((result & 0xff) != SQLITE_CONSTRAINT) throw SQLite::Exception(db_.getHandle(), result);
    if (!replace_game) {
      replace_game.emplace(
          db_, "INSERT OR REPLACE INTO Position_Games (Game_ID, Winner, Moves) VALUES (?, ?, ?)");
    }
    bind_game(*replace_game, game);
    replace_game->exec();
  }
  // Grouped by bucket in one counting pass, then each small group sorted by key.
  constexpr std::size_t kBuckets = std::size_t{1} << kBucketBits;
  // Entries in buckets 0, 2 and 2 give starts 0, 1, 1, 3: bucket 1 is empty because its start
  // equals the next one. `next` is a separate copy that advances while placing, as the loop that
  // writes the chunks still needs the original starts.
  std::vector<std::size_t> starts(kBuckets + 1, 0);
  for (const IndexEntry& e : entries_) ++starts[static_cast<std::size_t>(bucket_of(e.key)) + 1];
  for (std::size_t b = 0; b < kBuckets; ++b) starts[b + 1] += starts[b];
  auto& grouped = grouped_;
  grouped.resize(entries_.size());
  std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
  for (const PendingGame& game : games_) {
    const auto id = static_cast<std::uint32_t>(game.game_id);
    for (std::size_t i = game.entries_begin; i < game.entries_end; ++i) {
      IndexEntry e = entries_[i];
      e.game_id = id;
      grouped[next[static_cast<std::size_t>(bucket_of(e.key))]++] = e;
    }
  }
  SQLite::Statement insert_chunk(db_, "INSERT INTO Position_Keys (Bucket, Entries) VALUES (?, ?)");
  for (std::size_t b = 0; b < kBuckets; ++b) {
    if (starts[b] == starts[b + 1]) continue;
    IndexEntry* begin = grouped.data() + starts[b];
    IndexEntry* end = grouped.data() + starts[b + 1];
    sort_by_key(begin, end, sorted_);
    write_chunk(insert_chunk, static_cast<std::int64_t>(b), sorted_.data(),
                sorted_.data() + sorted_.size(), blob_);
  }
  // Runs before the release, so that a bucket whose old chunks are deleted but not yet rewritten
  // can never be left that way.
  merge_crowded_buckets();
  savepoint.release();
  discard();
}

// Keeps the number of rows a search must read per bucket bounded, by rewriting a bucket with more
// than kMaxChunksPerBucket chunks as a single sorted one.
void PositionIndexWriter::merge_crowded_buckets() {
  std::vector<std::int64_t> crowded;
  {
    // The list is completed and the query closed before any row changes, so the rewriting cannot
    // disturb the scan.
    SQLite::Statement query(db_,
                            "SELECT Bucket FROM Position_Keys GROUP BY Bucket HAVING COUNT(*) > ?");
    query.bind(1, kMaxChunksPerBucket);
    while (query.executeStep()) crowded.push_back(query.getColumn(0).getInt64());
  }
  SQLite::Statement read(db_, "SELECT Entries FROM Position_Keys WHERE Bucket = ?");
  SQLite::Statement remove(db_, "DELETE FROM Position_Keys WHERE Bucket = ?");
  SQLite::Statement insert(db_, "INSERT INTO Position_Keys (Bucket, Entries) VALUES (?, ?)");
  for (const std::int64_t bucket : crowded) {
    std::vector<IndexEntry> entries;
    read.reset();
    read.bind(1, bucket);
    while (read.executeStep()) {
      const SQLite::Column blob = read.getColumn(0);
      decode_entries(bucket, blob.getBlob(), static_cast<std::size_t>(blob.getBytes()), entries);
    }
    std::sort(entries.begin(), entries.end(), by_key);
    remove.reset();
    remove.bind(1, bucket);
    remove.exec();
    write_chunk(insert, bucket, entries.data(), entries.data() + entries.size(), blob_);
  }
}

// Best called while the game's row in Games still exists: its positions then name the few buckets
// to read, where otherwise the whole index is scanned.
void PositionIndexWriter::remove_game(SQLite::Database& db, std::int64_t game_id) {
  if (!any_tables_exist(db)) return;
  {
    SQLite::Statement indexed(db, "SELECT 1 FROM Position_Games WHERE Game_ID = ?");
    indexed.bind(1, game_id);
    if (!indexed.executeStep()) return;
  }
  SQLite::Savepoint savepoint(db, "position_index_remove");
  // The buckets of the game's positions, recomputed from its stored record; when the record is
  // gone (a program that did not know the index deleted it), every bucket is looked at.
  std::vector<std::int64_t> buckets;
  bool found = false;
  {
    SQLite::Statement record(db,
                             "SELECT SGF, Game_Record, Board_Size FROM Games WHERE Game_ID = ?");
    record.bind(1, game_id);
    if (record.executeStep()) {
      // Set even if the moves cannot be packed. Such a game has no entries, so no bucket is read
      // and only its Position_Games row goes.
      found = true;
      const SQLite::Column sgf = record.getColumn(0);
      const SQLite::Column line = record.getColumn(1);
      const auto moves =
          pack_game(std::string_view(sgf.getText(""), static_cast<std::size_t>(sgf.getBytes())),
                    std::string_view(line.getText(""), static_cast<std::size_t>(line.getBytes())),
                    record.getColumn(2).isNull() ? kBoardSize : record.getColumn(2).getInt());
      if (moves) {
        for (const GamePosition& position : index_positions(*moves).positions) {
          // Relies on bucket_of() giving the same bucket for this key as for its stored_key()
          // form, under which flush() filed the entry.
          buckets.push_back(bucket_of(position.key));
        }
      }
    }
  }
  if (!found) {
    SQLite::Statement all(db, "SELECT DISTINCT Bucket FROM Position_Keys");
    while (all.executeStep()) buckets.push_back(all.getColumn(0).getInt64());
  }
  // Several positions of a game can share a bucket, which needs reading only once.
  std::sort(buckets.begin(), buckets.end());
  buckets.erase(std::unique(buckets.begin(), buckets.end()), buckets.end());
  SQLite::Statement read(db, "SELECT Chunk_ID, Entries FROM Position_Keys WHERE Bucket = ?");
  SQLite::Statement update(db, "UPDATE Position_Keys SET Entries = ? WHERE Chunk_ID = ?");
  SQLite::Statement remove(db, "DELETE FROM Position_Keys WHERE Chunk_ID = ?");
  const auto id = static_cast<std::uint32_t>(game_id);
  for (const std::int64_t bucket : buckets) {
    // Changes wait until the read has finished, because SQLite does not define whether a running
    // SELECT sees rows modified under it.
    std::vector<std::pair<std::int64_t, std::vector<IndexEntry>>> changed;
    read.reset();
    read.bind(1, bucket);
    while (read.executeStep()) {
      std::vector<IndexEntry> entries;
      const SQLite::Column blob = read.getColumn(1);
      decode_entries(bucket, blob.getBlob(), static_cast<std::size_t>(blob.getBytes()), entries);
      // remove_if keeps the order of the rest, so the chunk stays sorted without another sort.
      const auto kept = std::remove_if(entries.begin(), entries.end(),
                                       [id](const IndexEntry& e) { return e.game_id == id; });
      if (kept == entries.end()) continue;
      entries.erase(kept, entries.end());
      changed.emplace_back(read.getColumn(0).getInt64(), std::move(entries));
    }
    for (auto& [chunk, entries] : changed) {
      // An emptied chunk is deleted, since an empty blob could bind as null, which the Entries
      // column refuses.
      if (entries.empty()) {
        remove.reset();
        remove.bind(1, chunk);
        remove.exec();
      } else {
        const std::vector<unsigned char> blob =
            encode_entries(entries.data(), entries.data() + entries.size());
        update.reset();
        bind_blob(update, 1, blob);
        update.bind(2, chunk);
        update.exec();
      }
    }
  }
  SQLite::Statement forget(db, "DELETE FROM Position_Games WHERE Game_ID = ?");
  forget.bind(1, game_id);
  forget.exec();
  savepoint.release();
}

}  // namespace vemu::search

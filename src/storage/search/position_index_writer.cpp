#include "storage/search/position_index_writer.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace vemu::search {
namespace {

void put_u64(unsigned char* out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put_u32(unsigned char* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint64_t get_u64(const unsigned char* in) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | in[i];
  return v;
}
std::uint32_t get_u32(const unsigned char* in) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | in[i];
  return v;
}

std::vector<unsigned char> encode_entries(const IndexEntry* begin, const IndexEntry* end) {
  std::vector<unsigned char> out(static_cast<std::size_t>(end - begin) * kEntryBytes);
  unsigned char* p = out.data();
  for (const IndexEntry* e = begin; e != end; ++e, p += kEntryBytes) {
    put_u64(p, e->key);
    put_u32(p + 8, e->game_id);
    put_u32(p + 12, e->info);
  }
  return out;
}

std::vector<unsigned char> encode_points(const PointSet& set) {
  std::vector<unsigned char> out(set.size() * 8);
  for (std::size_t i = 0; i < set.size(); ++i) put_u64(out.data() + 8 * i, set[i]);
  return out;
}

std::vector<unsigned char> encode_moves(const std::vector<PackedMove>& moves) {
  std::vector<unsigned char> out(moves.size() * 2);
  for (std::size_t i = 0; i < moves.size(); ++i) {
    out[2 * i] = static_cast<unsigned char>(moves[i] & 0xff);
    out[2 * i + 1] = static_cast<unsigned char>(moves[i] >> 8);
  }
  return out;
}

void bind_blob(SQLite::Statement& statement, int index, const std::vector<unsigned char>& blob) {
  statement.bind(index, blob.data(), static_cast<int>(blob.size()));
}

std::vector<IndexEntry> entries_of(std::int64_t game_id, Winner winner,
                                   const GamePositions& positions) {
  std::vector<IndexEntry> out;
  out.reserve(positions.positions.size());
  for (const GamePosition& position : positions.positions) {
    IndexEntry entry;
    entry.key = position.key;
    entry.game_id = static_cast<std::uint32_t>(game_id);
    std::uint32_t next_point = IndexEntry::kNoNext;
    std::uint32_t next_white = 0;
    if (position.next) {
      next_point = static_cast<std::uint32_t>(packed_point(*position.next));
      next_white = (*position.next & kWhiteBit) != 0 ? 1 : 0;
    }
    entry.info = static_cast<std::uint32_t>(position.move_number) |
                 (static_cast<std::uint32_t>(position.symmetry) << 7) | (next_point << 10) |
                 (next_white << 19) | (static_cast<std::uint32_t>(winner) << 20);
    out.push_back(entry);
  }
  return out;
}

void write_chunk(SQLite::Statement& insert, std::int64_t bucket, const IndexEntry* begin,
                 const IndexEntry* end) {
  const std::vector<unsigned char> blob = encode_entries(begin, end);
  insert.reset();
  insert.bind(1, bucket);
  bind_blob(insert, 2, blob);
  insert.exec();
}

bool by_key(const IndexEntry& a, const IndexEntry& b) {
  return a.key != b.key ? a.key < b.key : a.game_id < b.game_id;
}

}  // namespace

void decode_entries(const void* data, std::size_t bytes, std::vector<IndexEntry>& out) {
  const auto* p = static_cast<const unsigned char*>(data);
  const std::size_t count = bytes / kEntryBytes;
  out.reserve(out.size() + count);
  for (std::size_t i = 0; i < count; ++i, p += kEntryBytes) {
    out.push_back(IndexEntry{get_u64(p), get_u32(p + 8), get_u32(p + 12)});
  }
}

PositionIndexWriter::PositionIndexWriter(SQLite::Database& db) : db_(db) {
  sqlite3_rollback_hook(
      db_.getHandle(), [](void* self) { static_cast<PositionIndexWriter*>(self)->discard(); },
      this);
}

PositionIndexWriter::~PositionIndexWriter() {
  sqlite3_rollback_hook(db_.getHandle(), nullptr, nullptr);
}

bool PositionIndexWriter::tables_exist(SQLite::Database& db) {
  return db.tableExists("Position_Games") && db.tableExists("Position_Keys");
}

void PositionIndexWriter::create_tables(SQLite::Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS Position_Games (Game_ID INTEGER PRIMARY KEY, "
      "Winner INTEGER NOT NULL, Black_Points BLOB, White_Points BLOB, Moves BLOB)");
  // Lets COUNT(*) read a small index instead of the move lists.
  db.exec("CREATE INDEX IF NOT EXISTS idx_position_games_winner ON Position_Games(Winner)");
  db.exec(
      "CREATE TABLE IF NOT EXISTS Position_Keys (Chunk_ID INTEGER PRIMARY KEY, "
      "Bucket INTEGER NOT NULL, Entries BLOB NOT NULL)");
  db.exec("CREATE INDEX IF NOT EXISTS idx_position_keys_bucket ON Position_Keys(Bucket)");
}

void PositionIndexWriter::add(std::int64_t game_id, std::string_view sgf,
                              std::string_view main_line, int board_size, std::string_view result) {
  PendingGame game;
  game.game_id = game_id;
  game.winner = winner_from_result(std::string(result));
  if (auto moves = pack_game(sgf, main_line, board_size)) {
    const GamePositions positions = index_positions(*moves);
    game.searchable = true;
    game.moves = std::move(*moves);
    game.black = positions.black_points;
    game.white = positions.white_points;
    const std::vector<IndexEntry> entries = entries_of(game_id, game.winner, positions);
    entries_.insert(entries_.end(), entries.begin(), entries.end());
  }
  games_.push_back(std::move(game));
  if (games_.size() >= kFlushEvery) flush();
}

void PositionIndexWriter::discard() {
  games_.clear();
  entries_.clear();
}

void PositionIndexWriter::flush() {
  if (games_.empty()) return;
  SQLite::Savepoint savepoint(db_, "position_index");
  create_tables(db_);
  SQLite::Statement insert_game(db_,
                                "INSERT OR REPLACE INTO Position_Games (Game_ID, Winner, "
                                "Black_Points, White_Points, Moves) VALUES (?, ?, ?, ?, ?)");
  for (const PendingGame& game : games_) {
    insert_game.reset();
    insert_game.clearBindings();
    insert_game.bind(1, game.game_id);
    insert_game.bind(2, static_cast<int>(game.winner));
    if (game.searchable) {
      bind_blob(insert_game, 3, encode_points(game.black));
      bind_blob(insert_game, 4, encode_points(game.white));
      bind_blob(insert_game, 5, encode_moves(game.moves));
    }
    insert_game.exec();
  }
  std::sort(entries_.begin(), entries_.end(), by_key);
  SQLite::Statement insert_chunk(db_, "INSERT INTO Position_Keys (Bucket, Entries) VALUES (?, ?)");
  std::size_t start = 0;
  while (start < entries_.size()) {
    const std::int64_t bucket = bucket_of(entries_[start].key);
    std::size_t end = start;
    while (end < entries_.size() && bucket_of(entries_[end].key) == bucket) ++end;
    write_chunk(insert_chunk, bucket, entries_.data() + start, entries_.data() + end);
    start = end;
  }
  merge_crowded_buckets();
  savepoint.release();
  discard();
}

void PositionIndexWriter::merge_crowded_buckets() {
  std::vector<std::int64_t> crowded;
  {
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
      decode_entries(blob.getBlob(), static_cast<std::size_t>(blob.getBytes()), entries);
    }
    std::sort(entries.begin(), entries.end(), by_key);
    remove.reset();
    remove.bind(1, bucket);
    remove.exec();
    write_chunk(insert, bucket, entries.data(), entries.data() + entries.size());
  }
}

void PositionIndexWriter::remove_game(SQLite::Database& db, std::int64_t game_id) {
  if (!tables_exist(db)) return;
  std::vector<PackedMove> moves;
  bool indexed = false;
  {
    SQLite::Statement query(db, "SELECT Moves FROM Position_Games WHERE Game_ID = ?");
    query.bind(1, game_id);
    if (query.executeStep()) {
      indexed = true;
      const SQLite::Column blob = query.getColumn(0);
      const auto* p = static_cast<const unsigned char*>(blob.getBlob());
      const int bytes = blob.getBytes();
      for (int i = 0; i + 1 < bytes; i += 2) {
        moves.push_back(static_cast<PackedMove>(p[i] | (p[i + 1] << 8)));
      }
    }
  }
  if (!indexed) return;
  SQLite::Savepoint savepoint(db, "position_index_remove");
  std::vector<std::int64_t> buckets;
  if (!moves.empty()) {
    for (const GamePosition& position : index_positions(moves).positions) {
      buckets.push_back(bucket_of(position.key));
    }
  }
  std::sort(buckets.begin(), buckets.end());
  buckets.erase(std::unique(buckets.begin(), buckets.end()), buckets.end());
  SQLite::Statement read(db, "SELECT Chunk_ID, Entries FROM Position_Keys WHERE Bucket = ?");
  SQLite::Statement update(db, "UPDATE Position_Keys SET Entries = ? WHERE Chunk_ID = ?");
  SQLite::Statement remove(db, "DELETE FROM Position_Keys WHERE Chunk_ID = ?");
  const auto id = static_cast<std::uint32_t>(game_id);
  for (const std::int64_t bucket : buckets) {
    std::vector<std::pair<std::int64_t, std::vector<IndexEntry>>> changed;
    read.reset();
    read.bind(1, bucket);
    while (read.executeStep()) {
      std::vector<IndexEntry> entries;
      const SQLite::Column blob = read.getColumn(1);
      decode_entries(blob.getBlob(), static_cast<std::size_t>(blob.getBytes()), entries);
      const auto kept = std::remove_if(entries.begin(), entries.end(),
                                       [id](const IndexEntry& e) { return e.game_id == id; });
      if (kept == entries.end()) continue;
      entries.erase(kept, entries.end());
      changed.emplace_back(read.getColumn(0).getInt64(), std::move(entries));
    }
    for (auto& [chunk, entries] : changed) {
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

#pragma once

// The tables of the position index inside a games collection, and the writer that keeps them in
// step with the Games table. Internal to the storage layer: the games store calls it when it
// stores and deletes games, PositionIndex when it builds the index for older games.
//
// Tables (created on first use; a collection without them opens and works as before):
//   Position_Layout(Version INTEGER NOT NULL)
//     one row: the layout of the two tables below (kLayoutVersion). Tables of an older layout
//     (index tables without this one) are dropped and built again by the first writer flush or
//     PositionIndex::ensure_built(); until then whole-board search reads them as they are
//     (Position_Keys has not changed) and pattern search reads the moves from the Games rows.
//   Position_Games(Game_ID INTEGER PRIMARY KEY, Winner INTEGER NOT NULL, Moves BLOB)
//     one row per indexed game: the winner (0 none, 1 Black, 2 White) and the game's setup
//     stones, moves and unstable points in the compact form of encode_game()
//     (core/search/game_moves.h, about 9 bits a move), which pattern search reads instead of the
//     Games rows. Games that cannot be searched (not 19x19, a broken main line, a Game_ID of
//     kMaxGameId or more) have a row with null Moves, so they are not indexed again.
//     (Layout 1 kept Black_Points and White_Points bit sets here instead of Moves.)
//   Position_Keys(Chunk_ID INTEGER PRIMARY KEY, Bucket INTEGER, Entries BLOB)
//     the positions after 0..80 moves of every indexed game, kEntryBytes bytes each, sorted by
//     key within a chunk; a chunk holds only keys whose top kBucketBits bits are its Bucket.
//     A search reads the few chunks of one bucket. An entry keeps kKeyBits bits of the key
//     below the bucket bits (so 50 of its 64 bits in all: two positions whose keys agree in
//     those bits, about one chance in 10^8 per search on a 100,000-game collection, would be
//     taken for one), the game, the move number, the symmetry, the next move and the winner.

#include <SQLiteCpp/SQLiteCpp.h>
#include <SQLiteCpp/Savepoint.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/search/game_moves.h"
#include "core/util/huge_pages.h"

namespace vemu::search {

// One position of the index as a chunk stores it.
struct IndexEntry {
  // The key with the bits below the stored ones cleared (see stored_key()).
  std::uint64_t key = 0;
  std::uint32_t game_id = 0;
  // Bits 0-6 move number, 7-9 symmetry, 10-18 next point (kNoNext: none), 19 next colour White,
  // 20-21 winner.
  std::uint32_t info = 0;

  int move_number() const { return static_cast<int>(info & 0x7f); }
  int symmetry() const { return static_cast<int>((info >> 7) & 7); }
  bool has_next() const { return ((info >> 10) & 0x1ff) != kNoNext; }
  PackedMove next() const {
    return static_cast<PackedMove>(((info >> 10) & 0x1ff) | (((info >> 19) & 1) << 9));
  }
  Winner winner() const { return static_cast<Winner>((info >> 20) & 3); }

  static constexpr std::uint32_t kNoNext = 0x1ff;
};

constexpr int kBucketBits = 12;
constexpr int kKeyBits = 38;
constexpr int kGameIdBits = 26;
constexpr std::int64_t kMaxGameId = std::int64_t{1} << kGameIdBits;
// kKeyBits + kGameIdBits + 22 bits of IndexEntry::info.
constexpr std::size_t kEntryBytes = 11;
inline std::int64_t bucket_of(std::uint64_t key) {
  return static_cast<std::int64_t>(key >> (64 - kBucketBits));
}
// The part of a key that the index keeps: the bucket and kKeyBits bits below it.
inline std::uint64_t stored_key(std::uint64_t key) {
  constexpr int kDropped = 64 - kBucketBits - kKeyBits;
  return key >> kDropped << kDropped;
}

// Decodes the entries of a chunk of `bucket` (kEntryBytes each, little-endian).
void decode_entries(std::int64_t bucket, const void* data, std::size_t bytes,
                    std::vector<IndexEntry>& out);

// What the index keeps of one game before it has a Game_ID: computed by
// PositionIndexWriter::prepare() on any thread (an import does it on its reading thread) and
// handed to PositionIndexWriter::add().
struct PreparedGame {
  Winner winner = kNoWinner;
  // False for a game that cannot be searched (see Position_Games).
  bool searchable = false;
  // The compact form of the game (encode_game).
  std::vector<unsigned char> moves;
  // The positions, with game_id still 0.
  std::vector<IndexEntry> entries;
};

// The layout of the index tables that this program writes.
constexpr int kLayoutVersion = 2;

class PositionIndexWriter {
 public:
  // Games kept in memory before add() writes them out by itself.
  static constexpr std::size_t kFlushEvery = 10000;
  // A bucket with more chunks than this is merged into one chunk when the writer flushes.
  static constexpr int kMaxChunksPerBucket = 16;

  // Works on `db`, which must outlive the writer. The writer installs the connection's rollback
  // hook: a rolled-back transaction takes the pending games with it.
  explicit PositionIndexWriter(SQLite::Database& db);
  // Pending games that were not flushed are dropped (see discard()).
  ~PositionIndexWriter();
  PositionIndexWriter(const PositionIndexWriter&) = delete;
  PositionIndexWriter& operator=(const PositionIndexWriter&) = delete;

  // Computes what the index keeps of a game: `sgf` gives the setup stones, `main_line` the
  // moves. Touches no database; safe on any thread.
  static PreparedGame prepare(std::string_view sgf, std::string_view main_line, int board_size,
                              std::string_view result);
  // Keeps (a copy of) a stored game until flush(); flushes by itself every kFlushEvery games.
  void add(std::int64_t game_id, const PreparedGame& game);
  // prepare() and add() in one.
  void add(std::int64_t game_id, std::string_view sgf, std::string_view main_line, int board_size,
           std::string_view result);
  // Writes the pending games inside a savepoint (so within the caller's transaction when one is
  // open). Creates the tables when needed, replacing those of an older layout.
  void flush();
  // Forgets the pending games (their transaction was rolled back).
  void discard();
  std::size_t pending() const { return games_.size(); }

  // Whether the index tables exist in the current layout.
  static bool tables_exist(SQLite::Database& db);
  // Whether index tables of any layout exist (Position_Games and Position_Keys).
  static bool any_tables_exist(SQLite::Database& db);
  // Creates the tables of the current layout; index tables of an older layout are dropped first
  // (every game is then indexed again). Call it inside a transaction.
  static void create_tables(SQLite::Database& db);
  // Removes the game's positions and its Position_Games row, in the tables of any layout;
  // nothing when there are none or the game is not indexed. Call it before the Games row goes:
  // the positions are found from the stored record (without it, every chunk of the index is
  // read).
  static void remove_game(SQLite::Database& db, std::int64_t game_id);

 private:
  // A game kept until the next flush; its compact moves and its positions (game_id still 0)
  // are the given ranges of moves_ and entries_.
  struct PendingGame {
    std::int64_t game_id = 0;
    Winner winner = kNoWinner;
    bool searchable = false;
    std::size_t moves_begin = 0;
    std::size_t moves_end = 0;
    std::size_t entries_begin = 0;
    std::size_t entries_end = 0;
  };
  void merge_crowded_buckets();

  SQLite::Database& db_;
  std::vector<PendingGame> games_;
  // The compact moves and the positions of the pending games, one after another: the memory
  // of the prepared games stays with their caller (an import gives it back to the thread that
  // took it), and these buffers are reused from flush to flush. The positions of 10,000 games
  // take about 20 MB, in huge pages.
  std::vector<unsigned char> moves_;
  std::vector<IndexEntry, HugePageAllocator<IndexEntry>> entries_;
  // Scratch space reused from flush to flush.
  std::vector<IndexEntry, HugePageAllocator<IndexEntry>> grouped_;
  std::vector<IndexEntry> sorted_;
  std::vector<unsigned char> blob_;
};

}  // namespace vemu::search

/*
 * Finds the games of a collection that contain a given position or pattern, using index tables
 * kept beside the games in the same database. ensure_built fills in the games the index lacks, in
 * batches that survive a cancel. A position search looks up one key and turns each entry back into
 * the query's orientation and colours; a pattern search runs through the indexed games, reading on
 * the calling thread and matching on a worker. Both collect raw hits and leave the final result to
 * summarise().
 */
#include "storage/search/position_index.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>

#include "storage/games/games_database.h"
#include "storage/search/position_index_writer.h"

namespace vemu::search {
namespace {

std::int64_t count(SQLite::Database& db, const char* sql) { return db.execAndGet(sql).getInt64(); }

// Rebuilds the 64-bit words from bytes stored lowest first, whatever the machine's own byte order:
// 01 02 followed by six zeros gives 0x0201.
PointSet read_points(const SQLite::Column& column) {
  PointSet set{};
  const auto* p = static_cast<const unsigned char*>(column.getBlob());
  const int bytes = column.getBytes();
  // Takes whole words only and leaves the rest zero: a blob of 20 bytes fills two words. A NULL
  // column has no bytes, so its null pointer is not read.
  for (std::size_t i = 0; i < set.size() && static_cast<int>(8 * i + 8) <= bytes; ++i) {
    std::uint64_t v = 0;
    for (int b = 7; b >= 0; --b) v = (v << 8) | p[8 * i + static_cast<std::size_t>(b)];
    set[i] = v;
  }
  return set;
}

// The view points into the statement's current row and ends with the next step or reset. A NULL
// column gives an empty view.
std::string_view text_of(const SQLite::Column& column) {
  return {column.getText(""), static_cast<std::size_t>(column.getBytes())};
}

// Every entry of the index with this key.
std::vector<IndexEntry> entries_with_key(SQLite::Database& db, std::uint64_t full_key) {
  // The index holds the stored form of a key, so both the bucket and the comparison below must use
  // it and not the full key.
  const std::uint64_t key = stored_key(full_key);
  std::vector<IndexEntry> found;
  SQLite::Statement query(db, "SELECT Entries FROM Position_Keys WHERE Bucket = ?");
  query.bind(1, bucket_of(key));
  std::vector<IndexEntry> chunk;
  // A bucket may be spread over several rows, and each can hold entries with the key.
  while (query.executeStep()) {
    chunk.clear();
    const SQLite::Column blob = query.getColumn(0);
    decode_entries(bucket_of(key), blob.getBlob(), static_cast<std::size_t>(blob.getBytes()),
                   chunk);
    // A binary search, which relies on the entries of one row being sorted by key. The comparison
    // ignores the other fields, so the zeros do not matter: among keys 5, 7, 7, 9 a search for 7
    // returns the middle two.
    const auto range =
        std::equal_range(chunk.begin(), chunk.end(), IndexEntry{key, 0, 0},
                         [](const IndexEntry& a, const IndexEntry& b) { return a.key < b.key; });
    found.insert(found.end(), range.first, range.second);
  }
  return found;
}

// Adds one raw hit per index entry. With `swapped`, `board` is the query with its colours
// exchanged, and winner and next move are turned back so that they read in the colours of the
// original query.
void collect_hits(SQLite::Database& db, const PositionBoard& board, bool swapped,
                  std::vector<RawHit>& out) {
  const int query_symmetry = board.canonical_symmetry();
  for (const IndexEntry& entry : entries_with_key(db, board.key())) {
    RawHit raw;
    raw.hit.game_id = entry.game_id;
    raw.hit.move_number = entry.move_number();
    raw.hit.swapped = swapped;
    raw.winner = entry.winner();
    // A game without a winner stays as it is; the conditional below would otherwise make it a win
    // for Black.
    if (swapped && raw.winner != kNoWinner) {
      raw.winner = raw.winner == kBlackWon ? kWhiteWon : kBlackWon;
    }
    if (entry.has_next()) {
      SearchMove next = unpack_move(entry.next());
      if (swapped) next.color = next.color == 'B' ? 'W' : 'B';
      // A pass has no point on the board, so there is nothing to map.
      if (!next.is_pass()) {
        // Game orientation -> canonical image -> query orientation.
        const int canonical = map_point_index(entry.symmetry(), next.x * kBoardSize + next.y);
        // Points are numbered x * kBoardSize + y. With a size of 19, (3, 15) is 72, and 72 / 19
        // and 72 % 19 give 3 and 15 back.
        const int q = unmap_point_index(query_symmetry, canonical);
        next.x = q / kBoardSize;
        next.y = q % kBoardSize;
      }
      raw.hit.next_move = next;
    }
    out.push_back(raw);
  }
}

}  // namespace

// Opens the collection itself and owns it; `games_` is the pointer that the methods use in either
// case.
PositionIndex::PositionIndex(const std::filesystem::path& collection)
    : own_games_(std::make_unique<GamesDatabase>(collection)), games_(own_games_.get()) {}

// Borrows an open database, which must outlive this object.
PositionIndex::PositionIndex(GamesDatabase& games) : games_(&games) {}

PositionIndex::~PositionIndex() = default;

SQLite::Database& PositionIndex::db() { return games_->connection(); }

std::size_t PositionIndex::missing_games() {
  SQLite::Database& database = db();
  // Without the current tables every game counts as missing, also when an index of the older
  // layout exists.
  if (!PositionIndexWriter::tables_exist(database)) {
    return static_cast<std::size_t>(count(database, "SELECT COUNT(*) FROM Games"));
  }
  return static_cast<std::size_t>(count(
      database,
      "SELECT COUNT(*) FROM Games WHERE Game_ID NOT IN (SELECT Game_ID FROM Position_Games)"));
}

// Returns true when all games listed at the start were dealt with and false when a cancel cut the
// work short. A later call goes on with the games that still have no index row.
bool PositionIndex::ensure_built(const Progress& progress, const std::atomic<bool>* cancel) {
  SQLite::Database& database = db();
  if (PositionIndexWriter::tables_exist(database)) {
    // Equal counts mean every game is indexed: index rows go with their games.
    const std::int64_t games = count(database, "SELECT COUNT(*) FROM Games");
    const std::int64_t indexed = count(database, "SELECT COUNT(*) FROM Position_Games");
    if (games == indexed) return true;
  }
  {
    SQLite::Transaction transaction(database);
    PositionIndexWriter::create_tables(database);
    // Rows of games deleted by a program that did not know the index.
    std::vector<std::int64_t> orphans;
    SQLite::Statement query(
        database,
        "SELECT Game_ID FROM Position_Games WHERE Game_ID NOT IN (SELECT Game_ID FROM Games)");
    while (query.executeStep()) orphans.push_back(query.getColumn(0).getInt64());
    // The ids are collected first and removed afterwards, so the table does not change under the
    // query that walks it.
    for (const std::int64_t id : orphans) PositionIndexWriter::remove_game(database, id);
    transaction.commit();
  }
  const std::size_t total = missing_games();
  // The list is fixed before the batches start, so no query over these tables stays open while
  // they are written.
  std::vector<std::int64_t> ids;
  {
    SQLite::Statement query(database,
                            "SELECT Game_ID FROM Games WHERE Game_ID NOT IN "
                            "(SELECT Game_ID FROM Position_Games) ORDER BY Game_ID");
    while (query.executeStep()) ids.push_back(query.getColumn(0).getInt64());
  }
  SQLite::Statement read(
      database, "SELECT SGF, Game_Record, Board_Size, Result FROM Games WHERE Game_ID = ?");
  PositionIndexWriter writer(database);
  std::size_t done = 0;
  while (done < ids.size()) {
    // Between batches no transaction is open, so returning here loses nothing.
    if (cancel != nullptr && cancel->load()) return false;
    SQLite::Transaction transaction(database);
    // With a batch size of 1000, for instance, 2500 games are committed at 1000, 2000 and 2500.
    const std::size_t end = std::min(ids.size(), done + kBuildCommitEvery);
    for (; done < end; ++done) {
      // Leaves the loop but not the function, so the games already added in this batch are still
      // flushed and committed below.
      if (cancel != nullptr && cancel->load()) break;
      read.reset();
      read.bind(1, ids[done]);
      // A game deleted since the list was made gives no row; it is skipped but still counts as
      // progress.
      if (read.executeStep()) {
        const SQLite::Column sgf = read.getColumn(0);
        const SQLite::Column line = read.getColumn(1);
        const SQLite::Column size = read.getColumn(2);
        const SQLite::Column result = read.getColumn(3);
        // The text views belong to the current row of `read` and are valid until its next reset. A
        // game without a board size is taken as kBoardSize.
        writer.add(ids[done],
                   std::string_view(static_cast<const char*>(sgf.getText("")),
                                    static_cast<std::size_t>(sgf.getBytes())),
                   std::string_view(static_cast<const char*>(line.getText("")),
                                    static_cast<std::size_t>(line.getBytes())),
                   size.isNull() ? kBoardSize : size.getInt(), result.getText(""));
      }
      if (progress) progress(done + 1, total);
    }
    // Comes before the commit so that whatever it writes falls into the same transaction as the
    // batch.
    writer.flush();
    transaction.commit();
  }
  // A cancel that arrives after the last game does not turn a finished build into a failed one.
  return !(cancel != nullptr && cancel->load()) || done == ids.size();
}

SearchResult PositionIndex::search_position(const std::vector<SearchMove>& moves_from_empty,
                                            const SearchOptions& options) {
  PositionBoard board;
  for (const SearchMove& move : moves_from_empty) board.play(move);
  return search_board(board, options);
}

SearchResult PositionIndex::search_board(const PositionBoard& board, const SearchOptions& options) {
  std::vector<RawHit> hits;
  SQLite::Database& database = db();
  // Position_Keys is the same in every layout.
  if (PositionIndexWriter::any_tables_exist(database)) {
    collect_hits(database, board, false, hits);
    if (options.swap_colours) {
      const PositionBoard swapped = board.swapped();
      // When the exchanged board has the same key, as a second look-up would show, it would return
      // the same entries again and count each twice.
      if (swapped.key() != board.key()) collect_hits(database, swapped, true, hits);
    }
  }
  return summarise(std::move(hits), options);
}

namespace {

// Pattern search runs in two threads: this one reads the games of the index in groups, a worker
// matches the games of one group while the next group is read.
constexpr std::size_t kPatternGroup = 2048;

// A group of games in the compact form of the index (layout 2).
struct CompactGroup {
  std::vector<std::int64_t> ids;
  std::vector<Winner> winners;
  // Position just past each game's last byte in `bytes`; a game starts where the one before it
  // ends. Blobs of 40 and 25 bytes give 40 and 65, so the second game occupies bytes 40 to 64.
  std::vector<std::size_t> ends;
  std::vector<unsigned char> bytes;

  std::size_t size() const { return ids.size(); }
  // Clearing a vector keeps its memory, so the two groups that take turns in match_in_groups reuse
  // their buffers.
  void clear() {
    ids.clear();
    winners.clear();
    ends.clear();
    bytes.clear();
  }
};

void match_group(const PatternMatcher& matcher, const CompactGroup& group,
                 const std::atomic<bool>* cancel, std::vector<RawHit>& out) {
  std::vector<PackedMove> moves;
  PointSet unstable{};
  std::size_t begin = 0;
  for (std::size_t g = 0; g < group.size(); ++g) {
    const std::size_t end = group.ends[g];
    if (cancel != nullptr && cancel->load()) return;
    const bool read = decode_game(group.bytes.data() + begin, end - begin, moves, unstable);
    // Moved on before the check, so a game that cannot be decoded does not shift the start of the
    // next one.
    begin = end;
    if (!read) continue;
    // Collects every point each colour played on, stones captured later included. Values from
    // kPoints up are not board points and stay out.
    PointSet black{};
    PointSet white{};
    for (const PackedMove m : moves) {
      const int point = packed_point(m);
      if (point < kPoints) add_point((m & kWhiteBit) != 0 ? white : black, point);
    }
    // Rules games out by their point sets before the costlier walk through the moves.
    if (!matcher.may_match(black, white)) continue;
    matcher.match(group.ids[g], group.winners[g], moves, black, white, out, &unstable);
  }
}

// A group of games of an index of layout 1, read from their Games rows.
struct RecordCandidate {
  std::int64_t game_id;
  Winner winner;
  PointSet black;
  PointSet white;
  std::vector<PackedMove> moves;
};

void match_group(const PatternMatcher& matcher, const std::vector<RecordCandidate>& group,
                 const std::atomic<bool>* cancel, std::vector<RawHit>& out) {
  // These games passed may_match() on the reading thread, before their records were fetched, so it
  // is not repeated here.
  for (const RecordCandidate& c : group) {
    if (cancel != nullptr && cancel->load()) return;
    matcher.match(c.game_id, c.winner, c.moves, c.black, c.white, out);
  }
}

// Reads groups with `read_group` (false once there is nothing more) and matches each on a
// worker thread while the next one is read.
template <typename Group, typename ReadGroup>
std::vector<RawHit> match_in_groups(const PatternMatcher& matcher, const std::atomic<bool>* cancel,
                                    const ReadGroup& read_group) {
  // The worker writes to `worker_hits` alone, and this thread reads it after the last join, so no
  // lock is needed.
  std::vector<RawHit> hits;
  std::vector<RawHit> worker_hits;
  Group reading;
  Group matching;
  std::thread worker;
  try {
    bool more = true;
    while (more) {
      // Runs while the worker is still busy with the previous group. With groups of 2048, 5000
      // games go as 2048 and 2048 to the worker and the last 904 to this thread.
      more = read_group(reading);
      // The worker reads `matching`, so it must have ended before the swap. This also keeps it to
      // one worker at a time.
      if (worker.joinable()) worker.join();
      if (!more) break;
      std::swap(reading, matching);
      reading.clear();
      worker = std::thread([&] { match_group(matcher, matching, cancel, worker_hits); });
    }
  } catch (...) {
    // Destroying a thread that is still joinable ends the program, so the worker is joined before
    // the exception goes on.
    if (worker.joinable()) worker.join();
    throw;
  }
  // The group that ended the loop is still in `reading`; it is shorter than a full one and may be
  // empty.
  match_group(matcher, reading, cancel, hits);
  hits.insert(hits.end(), worker_hits.begin(), worker_hits.end());
  return hits;
}

}  // namespace

SearchResult PositionIndex::search_pattern(const Pattern& pattern, const SearchOptions& options,
                                           const std::atomic<bool>* cancel) {
  SQLite::Database& database = db();
  if (!PositionIndexWriter::any_tables_exist(database)) return summarise({}, options);
  // Built once and shared by both threads, which use it through a const reference.
  const PatternMatcher matcher(pattern, options.swap_colours);
  const auto cancelled = [cancel] { return cancel != nullptr && cancel->load(); };
  if (PositionIndexWriter::tables_exist(database)) {
    SQLite::Statement query(database,
                            "SELECT Game_ID, Winner, Moves FROM Position_Games WHERE Moves IS NOT "
                            "NULL ORDER BY Game_ID");
    return summarise(
        match_in_groups<CompactGroup>(
            matcher, cancel,
            [&](CompactGroup& group) {
              // The size is tested before the step; in the other order a full group would take one
              // more row and lose it. A cancel leaves the group short, which ends the reading.
              while (group.size() < kPatternGroup && !cancelled() && query.executeStep()) {
                const SQLite::Column blob = query.getColumn(2);
                const auto* data = static_cast<const unsigned char*>(blob.getBlob());
                group.ids.push_back(query.getColumn(0).getInt64());
                group.winners.push_back(static_cast<Winner>(query.getColumn(1).getInt()));
                group.bytes.insert(group.bytes.end(), data, data + blob.getBytes());
                group.ends.push_back(group.bytes.size());
              }
              // A short group means the rows ran out or the search was cancelled; false tells
              // match_in_groups to finish with it.
              return group.size() == kPatternGroup;
            }),
        options);
  }
  // An index of the first layout, not rebuilt yet: the moves come from the Games rows, with the
  // bit sets of the index as the pre-filter. Game_Record follows the SGF text in a Games row;
  // both sit in the row's page.
  SQLite::Statement record(database, "SELECT SGF, Game_Record FROM Games WHERE Game_ID = ?");
  SQLite::Statement query(database,
                          "SELECT Game_ID, Winner, Black_Points, White_Points FROM "
                          "Position_Games WHERE Black_Points IS NOT NULL ORDER BY Game_ID");
  return summarise(
      match_in_groups<std::vector<RecordCandidate>>(
          matcher, cancel,
          [&](std::vector<RecordCandidate>& group) {
            while (group.size() < kPatternGroup && !cancelled() && query.executeStep()) {
              RecordCandidate c;
              c.black = read_points(query.getColumn(2));
              c.white = read_points(query.getColumn(3));
              // Tested before the Games row is fetched, which saves reading the record of a game
              // that cannot match. Rejected games do not count towards the group size.
              if (!matcher.may_match(c.black, c.white)) continue;
              c.game_id = query.getColumn(0).getInt64();
              c.winner = static_cast<Winner>(query.getColumn(1).getInt());
              record.reset();
              record.bind(1, c.game_id);
              // A game whose row is gone, or whose moves cannot be packed, is left out and the
              // reading goes on.
              if (!record.executeStep()) continue;
              if (!pack_game(text_of(record.getColumn(0)), text_of(record.getColumn(1)), kBoardSize,
                             c.moves)) {
                continue;
              }
              group.push_back(std::move(c));
            }
            return group.size() == kPatternGroup;
          }),
      options);
}

}  // namespace vemu::search

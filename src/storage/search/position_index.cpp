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

PointSet read_points(const SQLite::Column& column) {
  PointSet set{};
  const auto* p = static_cast<const unsigned char*>(column.getBlob());
  const int bytes = column.getBytes();
  for (std::size_t i = 0; i < set.size() && static_cast<int>(8 * i + 8) <= bytes; ++i) {
    std::uint64_t v = 0;
    for (int b = 7; b >= 0; --b) v = (v << 8) | p[8 * i + static_cast<std::size_t>(b)];
    set[i] = v;
  }
  return set;
}

std::string_view text_of(const SQLite::Column& column) {
  return {column.getText(""), static_cast<std::size_t>(column.getBytes())};
}

// Every entry of the index with this key.
std::vector<IndexEntry> entries_with_key(SQLite::Database& db, std::uint64_t full_key) {
  const std::uint64_t key = stored_key(full_key);
  std::vector<IndexEntry> found;
  SQLite::Statement query(db, "SELECT Entries FROM Position_Keys WHERE Bucket = ?");
  query.bind(1, bucket_of(key));
  std::vector<IndexEntry> chunk;
  while (query.executeStep()) {
    chunk.clear();
    const SQLite::Column blob = query.getColumn(0);
    decode_entries(bucket_of(key), blob.getBlob(), static_cast<std::size_t>(blob.getBytes()),
                   chunk);
    const auto range =
        std::equal_range(chunk.begin(), chunk.end(), IndexEntry{key, 0, 0},
                         [](const IndexEntry& a, const IndexEntry& b) { return a.key < b.key; });
    found.insert(found.end(), range.first, range.second);
  }
  return found;
}

void collect_hits(SQLite::Database& db, const PositionBoard& board, bool swapped,
                  std::vector<RawHit>& out) {
  const int query_symmetry = board.canonical_symmetry();
  for (const IndexEntry& entry : entries_with_key(db, board.key())) {
    RawHit raw;
    raw.hit.game_id = entry.game_id;
    raw.hit.move_number = entry.move_number();
    raw.hit.swapped = swapped;
    raw.winner = entry.winner();
    if (swapped && raw.winner != kNoWinner) {
      raw.winner = raw.winner == kBlackWon ? kWhiteWon : kBlackWon;
    }
    if (entry.has_next()) {
      SearchMove next = unpack_move(entry.next());
      if (swapped) next.color = next.color == 'B' ? 'W' : 'B';
      if (!next.is_pass()) {
        // Game orientation -> canonical image -> query orientation.
        const int canonical = map_point_index(entry.symmetry(), next.x * kBoardSize + next.y);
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

PositionIndex::PositionIndex(const std::filesystem::path& collection)
    : own_games_(std::make_unique<GamesDatabase>(collection)), games_(own_games_.get()) {}

PositionIndex::PositionIndex(GamesDatabase& games) : games_(&games) {}

PositionIndex::~PositionIndex() = default;

SQLite::Database& PositionIndex::db() { return games_->connection(); }

std::size_t PositionIndex::missing_games() {
  SQLite::Database& database = db();
  if (!PositionIndexWriter::tables_exist(database)) {
    return static_cast<std::size_t>(count(database, "SELECT COUNT(*) FROM Games"));
  }
  return static_cast<std::size_t>(count(
      database,
      "SELECT COUNT(*) FROM Games WHERE Game_ID NOT IN (SELECT Game_ID FROM Position_Games)"));
}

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
    for (const std::int64_t id : orphans) PositionIndexWriter::remove_game(database, id);
    transaction.commit();
  }
  const std::size_t total = missing_games();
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
    if (cancel != nullptr && cancel->load()) return false;
    SQLite::Transaction transaction(database);
    const std::size_t end = std::min(ids.size(), done + kBuildCommitEvery);
    for (; done < end; ++done) {
      if (cancel != nullptr && cancel->load()) break;
      read.reset();
      read.bind(1, ids[done]);
      if (read.executeStep()) {
        const SQLite::Column sgf = read.getColumn(0);
        const SQLite::Column line = read.getColumn(1);
        const SQLite::Column size = read.getColumn(2);
        const SQLite::Column result = read.getColumn(3);
        writer.add(ids[done],
                   std::string_view(static_cast<const char*>(sgf.getText("")),
                                    static_cast<std::size_t>(sgf.getBytes())),
                   std::string_view(static_cast<const char*>(line.getText("")),
                                    static_cast<std::size_t>(line.getBytes())),
                   size.isNull() ? kBoardSize : size.getInt(), result.getText(""));
      }
      if (progress) progress(done + 1, total);
    }
    writer.flush();
    transaction.commit();
  }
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
  if (PositionIndexWriter::tables_exist(database)) {
    collect_hits(database, board, false, hits);
    if (options.swap_colours) {
      const PositionBoard swapped = board.swapped();
      if (swapped.key() != board.key()) collect_hits(database, swapped, true, hits);
    }
  }
  return summarise(std::move(hits), options);
}

SearchResult PositionIndex::search_pattern(const Pattern& pattern, const SearchOptions& options,
                                           const std::atomic<bool>* cancel) {
  std::vector<RawHit> hits;
  SQLite::Database& database = db();
  if (!PositionIndexWriter::tables_exist(database)) return summarise({}, options);
  const PatternMatcher matcher(pattern, options.swap_colours);
  struct Candidate {
    std::int64_t game_id;
    Winner winner;
    PointSet black;
    PointSet white;
    std::vector<PackedMove> moves;
  };
  // This thread reads the games and drops those whose points cannot hold the pattern; a worker
  // replays the candidates of one group while the next group is read.
  constexpr std::size_t kGroup = 2048;
  std::vector<Candidate> reading;
  std::vector<Candidate> replaying;
  std::vector<RawHit> worker_hits;
  std::thread worker;
  const auto replay = [&matcher, cancel](const std::vector<Candidate>& group,
                                         std::vector<RawHit>& out) {
    for (const Candidate& c : group) {
      if (cancel != nullptr && cancel->load()) return;
      matcher.match(c.game_id, c.winner, c.moves, c.black, c.white, out);
    }
  };
  const auto hand_over = [&] {
    if (worker.joinable()) worker.join();
    replaying.swap(reading);
    reading.clear();
    worker = std::thread([&] { replay(replaying, worker_hits); });
  };
  // Game_Record follows the SGF text in a Games row; both sit in the row's page.
  SQLite::Statement record(database, "SELECT SGF, Game_Record FROM Games WHERE Game_ID = ?");
  SQLite::Statement query(database,
                          "SELECT Game_ID, Winner, Black_Points, White_Points FROM "
                          "Position_Games WHERE Black_Points IS NOT NULL ORDER BY Game_ID");
  try {
    while (query.executeStep()) {
      if (cancel != nullptr && cancel->load()) break;
      Candidate c;
      c.black = read_points(query.getColumn(2));
      c.white = read_points(query.getColumn(3));
      if (!matcher.may_match(c.black, c.white)) continue;
      c.game_id = query.getColumn(0).getInt64();
      c.winner = static_cast<Winner>(query.getColumn(1).getInt());
      record.reset();
      record.bind(1, c.game_id);
      if (!record.executeStep()) continue;
      auto moves =
          pack_game(text_of(record.getColumn(0)), text_of(record.getColumn(1)), kBoardSize);
      if (!moves) continue;
      c.moves = std::move(*moves);
      reading.push_back(std::move(c));
      if (reading.size() == kGroup) hand_over();
    }
  } catch (...) {
    if (worker.joinable()) worker.join();
    throw;
  }
  if (worker.joinable()) worker.join();
  replay(reading, hits);
  hits.insert(hits.end(), worker_hits.begin(), worker_hits.end());
  return summarise(std::move(hits), options);
}

}  // namespace vemu::search

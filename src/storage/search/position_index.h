#pragma once

// Position and pattern search over a games collection.
//
// The position index lives in the collection file beside the Games table (see
// position_index_writer.h for its tables): for every game, the whole-board position after each
// of its first 80 moves (captures applied) as a key folded over the eight symmetries
// (core/search/position_key.h), with the move number, the symmetry that maps the game onto the
// canonical image and the move that followed; and the game's moves with the points each colour
// ever occupies, which pattern search replays.
//
// The games store keeps the index in step: games it stores are indexed in the same transaction,
// a deleted game loses its rows. A collection made before the index existed (or whose index
// build was cancelled) is indexed by ensure_built(), which a caller runs before searching.
//
// Typical use, from any thread that owns the object:
//
//   vemu::search::PositionIndex index(collection_path);
//   if (!index.ensure_built(progress, &cancel)) return;  // cancelled; the collection is fine
//   auto result = index.search_position({{'B', 15, 3}, {'W', 3, 15}}, {});
//   // result.games, result.hits (game_id, move_number, next_move),
//   // result.continuations (letter, move, count, black_wins, white_wins)

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "core/search/pattern.h"
#include "core/search/position_key.h"
#include "core/search/search_types.h"

namespace SQLite {
class Database;
}

namespace vemu {
class GamesDatabase;
}

namespace vemu::search {

class PositionIndex {
 public:
  // Called with the number of games indexed so far and the number to index.
  using Progress = std::function<void(std::size_t done, std::size_t total)>;

  // Games indexed between two commits of ensure_built (a cancel keeps every group committed).
  static constexpr std::size_t kBuildCommitEvery = 5000;

  // Opens its own connection to the collection file (through GamesDatabase, so a new file gets
  // the Games table).
  explicit PositionIndex(const std::filesystem::path& collection);
  // Works on the connection of an open games store, which must outlive this object.
  explicit PositionIndex(GamesDatabase& games);
  ~PositionIndex();
  PositionIndex(const PositionIndex&) = delete;
  PositionIndex& operator=(const PositionIndex&) = delete;

  // The number of games not yet indexed (every game when the index tables do not exist).
  std::size_t missing_games();
  // Indexes every game that is not indexed yet, in groups of kBuildCommitEvery committed one by
  // one, and drops index rows of games that no longer exist. `progress` (may be empty) is called
  // after each game; `cancel` (may be null) is polled between games. Returns true when the index
  // is complete, false when cancelled (what was committed stays; the next call resumes).
  // Database failures throw (a read-only collection cannot be indexed).
  bool ensure_built(const Progress& progress, const std::atomic<bool>* cancel);

  // Whole-board search: the games that reach the position of `moves_from_empty` (played as
  // PositionBoard plays them) at any move from 0 to 80, under any symmetry, and with
  // options.swap_colours also the position with colours swapped and the other side to move.
  // Answers from the games indexed so far. Throws std::invalid_argument for a move off the board.
  SearchResult search_position(const std::vector<SearchMove>& moves_from_empty,
                               const SearchOptions& options);
  // The same for a board set up directly (a study or joseki board).
  SearchResult search_board(const PositionBoard& board, const SearchOptions& options);

  // Pattern search over every position of every indexed game (all moves, not only the first
  // 80). Games whose points cannot hold the pattern are never replayed. `cancel` (may be null)
  // is polled between games; a cancelled search returns what it found so far.
  SearchResult search_pattern(const Pattern& pattern, const SearchOptions& options,
                              const std::atomic<bool>* cancel = nullptr);

 private:
  SQLite::Database& db();

  std::unique_ptr<GamesDatabase> own_games_;
  GamesDatabase* games_ = nullptr;
};

}  // namespace vemu::search

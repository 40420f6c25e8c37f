#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/joseki/zobrist_hasher.h"

namespace vemu {

// One game record as the miner reads it.
struct MinedGame {
  int board_size = 19;
  // The main line in order: x, y 1-based and color BLACK or WHITE (ZobristHasher constants); a
  // pass, or a point that is not on a 19x19 board, is (0, 0).
  std::vector<ZobristHasher::Move> moves;
  // BLACK or WHITE when the result names a winner ("B+..." or "W+..."), EMPTY otherwise.
  int winner = ZobristHasher::EMPTY;
  // True when the root or a node of the main line places or removes stones (AB, AW, AE).
  bool has_setup = false;
};

// One move of a mined tree, in the orientation the tree is written in (the upper-right corner,
// see JosekiMiner), with the games that played the line up to and including it.
struct MinedMove {
  // 1-based point; (0, 0) is a tenuki.
  int x = 0;
  int y = 0;
  // Games that played this line (each game counted once).
  int games = 0;
  // Of those, games whose result names a winner.
  int decided = 0;
  // Of the decided games, those won by the player who played this move.
  int mover_wins = 0;
  // Continuations, the most played first; ties keep a fixed order, tenuki first.
  std::vector<MinedMove> children;
};

struct JosekiMinerOptions {
  // A move is kept when at least this many games played its line.
  int min_games = 10;
  // A corner sequence ends after this many moves, tenuki moves included.
  int max_moves = 20;
};

// What the miner did with the games it was given.
struct JosekiMinerStats {
  std::int64_t games_read = 0;
  // Games whose corner sequences were counted.
  std::int64_t games_used = 0;
  // Games left out: another board size, setup stones (handicap or edited positions), or no move.
  std::int64_t other_size = 0;
  std::int64_t with_setup = 0;
  std::int64_t without_moves = 0;
  // Games whose main line, result and size repeat a game counted before (the same record in two
  // folders of a collection); they are counted once.
  std::int64_t duplicates = 0;
  // Corner sequences counted (at most four per game).
  std::int64_t sequences = 0;
};

// Builds a joseki tree from the corner sequences of 19x19 game records.
//
// Corner region. Seen from one corner, a point lies at column line c and row line r counted
// from that corner's two edges (1 on the edge, 10 on the middle line). A corner sequence starts
// with the first move of the game at c <= 6 and r <= 6, the corner's own block. Once started, it
// takes every move at c <= 10 and r <= 10 that lies within 6 lines of one of the two edges
// (min(c, r) <= 6): the corner block and the two sides up to the middle lines, where approaches,
// pincers and extensions are played, but not the centre. A move on a middle line may so belong to
// the two corners beside it. Passes and all other moves are played elsewhere.
//
// Tenuki. The first player in the corner is Black in the tree and the colours alternate by
// depth. When the next move in the corner is played by the side that played the last one, the
// other side played elsewhere in between and the sequence records one tenuki (0, 0); moves
// elsewhere that leave the turn in the corner unchanged record nothing. A sequence never begins
// or ends with a tenuki: it ends after the last move played in the corner, or after max_moves
// moves (tenuki moves counted).
//
// Orientation. Every corner is turned to the upper-right corner, and the line is reflected on
// that corner's diagonal when needed so that its first move off the diagonal lies nearer the
// right edge than the upper edge (for example the 3-4 point is (17, 4), never (16, 3)). Each of
// the eight symmetric images of a line therefore gives the same written line, so mirrored and
// transposed lines are counted together. Lines reaching one position in another move order stay
// separate lines here; the tree importer joins them by their canonical position hash.
//
// Counting. A line is counted once per game, even when the game played it in several corners;
// a record that repeats one counted before (same size, result and main line) is not counted;
// the figures of such a game come from the corner where the line was started first. add_game,
// add_sgf and mine may be called from several threads; build_tree reads what was added.
class JosekiMiner {
 public:
  // The corner block in which a sequence starts, the lines it may reach once started, and the
  // band along the edges that it keeps to (see the corner region above).
  static constexpr int kStartLines = 6;
  static constexpr int kReachLines = 10;
  static constexpr int kBandLines = 6;

  // Whether the point at column line c and row line r from a corner's edges belongs to that
  // corner's sequence: to start it when `starting`, else to continue it.
  static bool in_corner(int column_line, int row_line, bool starting);

  // Texts handed to the workers and not yet counted, in bytes; texts per batch handed over at
  // once, and batches waiting at most.
  static constexpr std::size_t kInFlightBytes = 64ull * 1024 * 1024;
  static constexpr std::size_t kBatch = 64;
  static constexpr std::size_t kBatchBytes = 1024 * 1024;
  static constexpr std::size_t kQueued = 16;
  // Reading a record into a tree takes up to this many times its size.
  static constexpr std::size_t kParseFactor = 20;

  explicit JosekiMiner(JosekiMinerOptions options = {});

  const JosekiMinerOptions& options() const { return options_; }

  // Reads the main line, size, result and setup stones of an SGF record; never throws.
  static MinedGame read_game(std::string_view sgf);

  // The corner sequences of the game in the tree's orientation, ordered by the move that started
  // them; empty for a game of another size, with setup stones or without moves.
  static std::vector<std::vector<std::pair<int, int>>> corner_sequences(const MinedGame& game,
                                                                        int max_moves);

  // Counts the corner sequences of one game. Safe to call from several threads.
  void add_game(const MinedGame& game);
  // read_game then add_game.
  void add_sgf(std::string_view sgf);

  // Reads records with `next` on the calling thread until it returns false and counts them on
  // `threads` worker threads (at least one). `progress`, when set, is called on the calling
  // thread with the number of records read so far. An exception thrown by `next` stops the
  // workers and is rethrown; what was counted before stays counted.
  //
  // Memory: at most kInFlightBytes of texts wait for the workers or are being counted, and a
  // record too large to be read beside others is read on the calling thread alone, so the peak
  // stays near kParseFactor times the largest record plus that budget, whatever the number of
  // records.
  void mine(const std::function<bool(std::string& text)>& next, int threads,
            const std::function<void(std::int64_t records)>& progress = {});

  JosekiMinerStats stats() const;

  // The tree of every move whose line was played in at least min_games games; the returned
  // root has no move and holds the first moves as children.
  MinedMove build_tree() const;

  // Number of moves below the root.
  static std::int64_t count_moves(const MinedMove& root);

  // The tree as a joseki SGF record: a root node with the given comment, then the moves with
  // variations, each move with its statistics comment and tenuki written as a pass.
  static std::string write_sgf(const MinedMove& root, const std::string& root_comment);

  // The comment of a move at the given depth (0 for a first move, which Black plays):
  // "Played in 312 games; Black won 54%", where the share is of the decided games, rounded to a
  // whole percent; "Played in 1 game" alone when no game was decided.
  static std::string statistics_comment(const MinedMove& move, int depth);
  // True for a text of exactly the form statistics_comment writes. The tree store uses this to
  // tell counts written by the miner from comments written by a person.
  static bool is_statistics_comment(std::string_view text);

 private:
  // A corner sequence coded one byte per move, with what the miner needs to count it.
  struct Entry {
    std::string codes;
    // The length of the longest prefix shared with an earlier sequence of the same game; the
    // entry counts only for its prefixes longer than this.
    std::uint32_t shared = 0;
    // +1 when the first player in the corner won, -1 when the other player won, 0 otherwise.
    std::int8_t first_result = 0;
  };

  void extract(const MinedGame& game, std::vector<Entry>& entries, JosekiMinerStats& stats);
  // False when an identical game was counted before.
  bool first_time(const MinedGame& game);
  void absorb(std::vector<Entry>& entries, const JosekiMinerStats& stats);

  JosekiMinerOptions options_;
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  JosekiMinerStats stats_;
  std::mutex seen_mutex_;
  std::unordered_set<std::uint64_t> seen_;
};

}  // namespace vemu

#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/board/board_grid.h"
#include "core/board/stone.h"

namespace vemu {

// A board-model point: x the column from the left, y the row from the top, both 1-based.
struct BoardPoint {
  int x = 0;
  int y = 0;

  bool operator==(const BoardPoint&) const = default;
};

// One entry of GoBoard::move_history: an SGF colour letter ("B"/"W") and an SGF point text.
struct MoveRecord {
  std::string color;
  std::string pt;

  bool operator==(const MoveRecord&) const = default;
};

// The ordered metadata of save_to_sgf: (key, value) pairs written in this order.
using SgfMetadata = std::vector<std::pair<std::string, std::string>>;

// The ko reference of a GoBoard: the stones of the grid as they stood before the last accepted
// set_stone, or absent. Callers read it, compare it, reset it (to start a fresh replay) or
// replace it; the board keeps it up to date as moves are played.
class KoReference {
 public:
  KoReference() = default;
  KoReference(const KoReference&) = default;
  // Takes the other reference's stones; counts as a write (see GoBoard::set_stone).
  KoReference& operator=(const KoReference& other);
  // Replaces the stones; counts as a write.
  KoReference& operator=(std::optional<StoneLayer> layer);
  ~KoReference() = default;

  bool has_value() const { return layer_.has_value(); }
  explicit operator bool() const { return has_value(); }
  // The stones; only when has_value().
  const StoneLayer& operator*() const { return *layer_; }
  const StoneLayer* operator->() const { return &*layer_; }
  // Drops the reference; counts as a write.
  void reset();

  bool operator==(const KoReference& other) const { return layer_ == other.layer_; }
  bool operator==(const std::optional<StoneLayer>& other) const { return layer_ == other; }

 private:
  friend class GoBoard;
  std::optional<StoneLayer> layer_;
  std::uint64_t writes_ = 0;  // moves on with every write from outside the board
};

// The Go board model: a grid of cells with stones, markup and point kinds, the rules of stone
// placement (captures, suicide, simple ko), the captured stones of each colour and an unbounded
// undo/redo history of whole-grid snapshots.
//
// Points are (x, y), 1-based. Off-board coordinates are never an error: readers return absent,
// writers do nothing and set_stone returns false. The public fields may be read and written
// directly; the board's size is always the size of `board`.
class GoBoard {
 public:
  // An empty board with the star points of its size, empty capture lists and no ko reference.
  // Throws std::invalid_argument when either size is below 1.
  explicit GoBoard(int num_x = 19, int num_y = 19, std::string board_type = "Full Board");

  // Number of columns and rows (the size of `board`).
  int num_x() const { return board.num_x(); }
  int num_y() const { return board.num_y(); }

  // The layout name given at construction; stored only.
  std::string board_type;
  // The grid, indexed board[x][y] with a border ring at 0 and num + 1.
  BoardGrid board;
  // Stones removed by captures, group after group in removal order; a point captured twice is
  // listed twice.
  std::vector<BoardPoint> captured_black;
  std::vector<BoardPoint> captured_white;
  // The ko reference: the stones of the grid as they stood before the last accepted set_stone
  // (the only part of the grid the ko rule compares). Reset it to start a fresh replay.
  KoReference previous_board;
  // Moves written by save_to_sgf; filled only by callers that want them written.
  std::vector<MoveRecord> move_history;

  // The stone at (x, y); Stone::none() (absent) outside the board.
  Stone get_stone(int x, int y) const;
  Stone get(int x, int y) const { return get_stone(x, y); }

  // Writes a stone with no rule checks (setup and problem positions); colour "B" or "W".
  // Throws std::invalid_argument("color must be 'B' or 'W'") for any other colour; outside the
  // board nothing happens.
  void place_initial_stone(int x, int y, std::string_view color);

  // Plays `stone` at (x, y) under the rules: captures opponent groups left without liberty
  // (neighbours visited left, right, up, down), rejects suicide and the immediate recapture
  // that recreates the position before the previous accepted move (simple ko). The point's
  // former content is overwritten without an occupancy test. Returns false, with grid, capture
  // lists and ko reference unchanged, for a rejected move or an off-board point.
  //
  // Cost: when neither the grid's stones (BoardGrid::stone_generation) nor the ko reference
  // were written from outside since the last set_stone, the ko reference follows by the last
  // move's changes alone; otherwise the stones are copied once.
  bool set_stone(int x, int y, Stone stone);
  void set(int x, int y, Stone stone) { set_stone(x, y, stone); }

  // The markup of (x, y); absent outside the board.
  std::optional<std::string> get_markup(int x, int y) const;
  // Writes the markup of an on-board point and prints a trace line to standard output.
  void set_markup(int x, int y, const std::string& markup);
  // Clears the markup of an on-board point.
  void remove_markup(int x, int y);

  // Clears stone and markup of every playing point, empties both capture lists and drops the
  // ko reference. Point kinds and the border ring stay.
  void clear_board();
  // Clears stone and markup of every playing point; capture lists and ko reference stay.
  void clear_tools();

  // A deep copy of the grid.
  BoardGrid get_board_state() const { return board; }
  // Adopts `grid` as the board (moved in, not copied); the board takes the grid's size.
  void set_board_state(BoardGrid grid) { board = std::move(grid); }

  // A fresh grid of the new size with its star points, keeping stone and markup of every point
  // inside both sizes. Capture lists, ko reference and history stay. Throws
  // std::invalid_argument when either size is below 1.
  void resize(int new_num_x, int new_num_y);

  // (number of captured black stones, number of captured white stones).
  std::pair<int, int> get_captures() const;
  // A copy of the capture list of "Black" or "White"; any other text gives an empty list.
  std::vector<BoardPoint> get_captured_coords(std::string_view color) const;

  // Pushes a deep copy of the grid on the undo stack and empties the redo stack.
  void save_current_state();
  bool can_undo() const { return !undo_stack_.empty(); }
  bool can_redo() const { return !redo_stack_.empty(); }
  // Moves the grid one snapshot back / forward; nothing happens when the stack is empty. Only
  // the grid moves: capture lists and ko reference are not part of a snapshot.
  void undo();
  void redo();

  // Writes one line of UTF-8 SGF, replacing the file: "(;", each metadata entry as key[value],
  // SZ[num_x], KM[komi] when there is a "komi" entry, HA[handicap] when a "handicap" entry is a
  // number above 0, one node per move_history record, ")". Values are escaped as SGF
  // prescribes ("\" and "]" preceded by "\"). Throws std::runtime_error when the file cannot
  // be written.
  void save_to_sgf(const std::filesystem::path& path, const SgfMetadata& metadata = {}) const;

  // Zero-based (row, col) to the SGF letters: the letter of col, then the letter of row.
  static std::string to_sgf_coord(int row, int col);
  // Two SGF letters to zero-based (row, col): row from the second letter, col from the first;
  // a text whose length is not 2 gives (absent, absent). No range test is made.
  static std::pair<std::optional<int>, std::optional<int>> from_sgf_coord(std::string_view text);

 private:
  // Collects the group of the stone at `start` into group_[0..group_size_), stopping early as
  // soon as a liberty is found; returns true when the group has a liberty. Every visited point
  // is stamped with a new walk generation.
  bool walk_group(const Stone* stones, std::size_t start);
  // Undoes a rejected set_stone: puts back exactly the points it changed (the played point
  // held `replaced`, the points of removed_ held `opponent`) and the capture lists' lengths.
  // Kept out of line: rejections are rare.
  [[gnu::cold]] bool reject(Stone* stones, std::size_t played, Stone replaced, Stone opponent,
                            std::size_t black_before, std::size_t white_before, bool follow);
  // Sizes the scratch space for the current grid and restarts the walk generations.
  void resize_scratch();

  std::vector<BoardGrid> undo_stack_;
  std::vector<BoardGrid> redo_stack_;

  // Rule-engine scratch space, sized for the current grid.
  StoneLayer snapshot_;  // the position before the move, when the ko reference cannot follow
  std::vector<std::uint32_t> removed_;  // points captured by the move being played
  std::vector<unsigned char> playing_;  // 1 for a playing point, 0 for the border ring
  std::vector<std::uint32_t> visited_;  // generation stamp of the last walk that saw a point
  std::vector<std::uint32_t> stack_;    // depth-first walk stack, one slot per cell
  std::vector<std::uint32_t> group_;    // points of the group being walked, one slot per cell
  std::size_t group_size_ = 0;
  std::uint32_t generation_ = 0;
  int scratch_x_ = 0;
  int scratch_y_ = 0;

  // The changes of the last accepted move (its point and stone, the points it emptied), which
  // take the ko reference from the position before that move to the position after it. Valid
  // while the grid's stone generation and the reference's write count are those recorded.
  bool follow_valid_ = false;
  std::uint32_t last_point_ = 0;
  Stone last_stone_;
  std::vector<std::uint32_t> last_removed_;
  std::uint64_t synced_generation_ = 0;
  std::uint64_t synced_ko_writes_ = 0;
};

}  // namespace vemu

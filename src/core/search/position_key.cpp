/*
 * Keeps a board position together with one running Zobrist value per symmetry, so a key can be
 * read off at any time without rescanning the stones. Lookup tables are built once from the joseki
 * hasher and shared by the boards through a pointer. Moves go through play and play_at, which
 * remove enemy groups without liberties. Placements and removals alike pass through set_cell,
 * which keeps the cells, the stone count and the running values in step.
 */
#include "core/search/position_key.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/joseki/zobrist_hasher.h"

namespace vemu::search {

struct PositionTables {
  // map[s][p]: where the stone at p lies on image s; unmap the inverse.
  std::array<std::array<std::uint16_t, kPoints>, kSymmetryCount> map{};
  std::array<std::array<std::uint16_t, kPoints>, kSymmetryCount> unmap{};
  // value[p][c][s]: the Zobrist value a stone of colour c at p gives to image s (0 for an empty
  // point), the eight images side by side.
  std::array<std::array<std::array<std::uint64_t, kSymmetryCount>, 3>, kPoints> value{};
  std::uint64_t black_to_move = 0;
  // The four neighbours of each point; a side off the board is kPoints, the board's border cell.
  std::array<std::array<std::uint16_t, 4>, kPoints> neighbours{};
};

namespace {

PositionTables build_tables() {
  PositionTables built;
  const ZobristHasher& hasher = get_hasher();
  const auto& table = hasher.zobrist_table();
  built.black_to_move = hasher.black_to_move_hash();
  for (int s = 0; s < kSymmetryCount; ++s) {
    for (int x = 0; x < kBoardSize; ++x) {
      for (int y = 0; y < kBoardSize; ++y) {
        // map_point takes and returns one-based coordinates, so the corner (0, 0) goes in as (1,
        // 1) and the result is shifted back before it becomes an index.
        const auto [mx, my] = ZobristHasher::map_point(s, x + 1, y + 1);
        const int p = x * kBoardSize + y;
        const int m = (mx - 1) * kBoardSize + (my - 1);
        built.map[s][p] = static_cast<std::uint16_t>(m);
        built.unmap[s][m] = static_cast<std::uint16_t>(p);
        // Colour 0 keeps its zero values, which lets set_cell XOR the old and new colours without
        // a special case for empty points.
        for (int c = 1; c <= 2; ++c) {
          built.value[p][c][s] = table[mx - 1][my - 1][c];
        }
      }
    }
  }
  constexpr auto kOff = static_cast<std::uint16_t>(kPoints);
  for (int x = 0; x < kBoardSize; ++x) {
    for (int y = 0; y < kBoardSize; ++y) {
      auto& n = built.neighbours[x * kBoardSize + y];
      // Sides that no test below overwrites stay on the border cell. For x = 0, y = 5 (point 5)
      // the neighbours are 361, 24, 4 and 6.
      n = {kOff, kOff, kOff, kOff};
      if (x > 0) n[0] = static_cast<std::uint16_t>((x - 1) * kBoardSize + y);
      if (x < kBoardSize - 1) n[1] = static_cast<std::uint16_t>((x + 1) * kBoardSize + y);
      if (y > 0) n[2] = static_cast<std::uint16_t>(x * kBoardSize + y - 1);
      if (y < kBoardSize - 1) n[3] = static_cast<std::uint16_t>(x * kBoardSize + y + 1);
    }
  }
  return built;
}

// Built on first use.
const PositionTables& tables() {
  // A function-local static is initialised once even when several threads arrive together.
  static const PositionTables t = build_tables();
  return t;
}

std::uint8_t color_of(char color) {
  if (color == 'B') return PositionBoard::kBlack;
  if (color == 'W') return PositionBoard::kWhite;
  throw std::invalid_argument(std::string("unknown move colour '") + color + "'");
}

std::uint8_t other(std::uint8_t color) {
  return color == PositionBoard::kBlack ? PositionBoard::kWhite : PositionBoard::kBlack;
}

}  // namespace

int map_point_index(int symmetry, int point) {
  return tables().map[static_cast<std::size_t>(symmetry)][static_cast<std::size_t>(point)];
}

int unmap_point_index(int symmetry, int point) {
  return tables().unmap[static_cast<std::size_t>(symmetry)][static_cast<std::size_t>(point)];
}

PositionBoard::PositionBoard(bool keep_keys) : tables_(&tables()), keep_keys_(keep_keys) {
  cells_[kPoints] = kBorder;
  stack_.reserve(kPoints);
  group_.reserve(kPoints);
  captured_.reserve(kPoints);
}

void PositionBoard::clear() {
  cells_.fill(kEmpty);
  cells_[kPoints] = kBorder;
  values_.fill(0);
  to_move_ = kBlack;
  stones_ = 0;
  captured_.clear();
}

void PositionBoard::set_cell(int point, std::uint8_t color) {
  const auto p = static_cast<std::size_t>(point);
  const std::uint8_t old = cells_[p];
  if (old == color) return;
  if (keep_keys_) {
    const auto& before = tables_->value[p][old];
    const auto& after = tables_->value[p][color];
    // XOR is its own inverse: the old stone's value drops out and the new one enters, for the
    // eight images at once.
    for (std::size_t s = 0; s < kSymmetryCount; ++s) values_[s] ^= before[s] ^ after[s];
  }
  // Each comparison counts as 0 or 1: filling an empty point adds 1, a removal subtracts 1, and
  // black over white gives 1 - 1 = 0.
  stones_ += (color != kEmpty) - (old != kEmpty);
  cells_[p] = color;
}

void PositionBoard::place(int point, std::uint8_t color) { set_cell(point, color); }

int PositionBoard::play(const SearchMove& move) {
  const std::uint8_t color = color_of(move.color);
  if (move.is_pass()) return play_at(kPoints, color);
  if (move.x >= kBoardSize || move.y >= kBoardSize) {
    throw std::invalid_argument("move off the board");
  }
  return play_at(move.x * kBoardSize + move.y, color);
}

// The side to move follows from the colour played, not from a toggle, so two moves in a row by one
// colour are handled.
int PositionBoard::play_at(int point, std::uint8_t color) {
  captured_.clear();
  to_move_ = other(color);
  if (point >= kPoints) return 0;
  set_cell(point, color);
  const PositionTables& t = *tables_;
  const std::uint8_t enemy = other(color);
  // A group touching the new stone on two sides is captured once: after its removal the second
  // side reads empty and is skipped here.
  for (const std::uint16_t start : t.neighbours[static_cast<std::size_t>(point)]) {
    if (cells_[start] != enemy) continue;
    // Most stones touch an empty point themselves: their group keeps a liberty.
    const auto& around = t.neighbours[start];
    if (cells_[around[0]] == kEmpty || cells_[around[1]] == kEmpty || cells_[around[2]] == kEmpty ||
        cells_[around[3]] == kEmpty) {
      continue;
    }
    // A stone counts as visited when its stamp equals the current generation, which saves clearing
    // seen_ for every search. When the counter wraps to 0, old stamps could match again, so they
    // are wiped and counting restarts at 1.
    if (++generation_ == 0) {
      seen_.fill(0);
      generation_ = 1;
    }
    // Collect the group; stop as soon as it shows a liberty.
    stack_.clear();
    group_.clear();
    stack_.push_back(start);
    seen_[start] = generation_;
    bool free = false;
    while (!stack_.empty() && !free) {
      const int p = stack_.back();
      stack_.pop_back();
      group_.push_back(p);
      for (const std::uint16_t n : t.neighbours[static_cast<std::size_t>(p)]) {
        const std::uint8_t c = cells_[n];
        if (c == kEmpty) {
          free = true;
          break;
        }
        // Stamping on push, not on pop, keeps a stone from entering the stack twice, so group_ and
        // captured_ hold no duplicates.
        if (c == enemy && seen_[n] != generation_) {
          seen_[n] = generation_;
          stack_.push_back(n);
        }
      }
    }
    if (free) continue;
    for (const int p : group_) {
      set_cell(p, kEmpty);
      captured_.push_back(p);
    }
  }
  return static_cast<int>(captured_.size());
}

std::pair<std::uint64_t, int> PositionBoard::key_and_symmetry() const {
  const auto smallest = std::min_element(values_.begin(), values_.end());
  // The side to move is mixed in after the minimum is taken, so it has no influence on which
  // symmetry is chosen.
  const std::uint64_t folded = to_move_ == kBlack ? *smallest ^ tables_->black_to_move : *smallest;
  return {folded, static_cast<int>(smallest - values_.begin())};
}

PositionBoard PositionBoard::swapped() const {
  // The new board keeps keys by default and builds them stone by stone, so its key is valid even
  // if this board keeps none.
  PositionBoard swapped;
  for (int p = 0; p < kPoints; ++p) {
    const std::uint8_t c = cells_[static_cast<std::size_t>(p)];
    if (c != kEmpty) swapped.set_cell(p, other(c));
  }
  swapped.to_move_ = other(to_move_);
  return swapped;
}

std::uint64_t position_key(const std::vector<SearchMove>& moves_from_empty) {
  PositionBoard board;
  for (const SearchMove& move : moves_from_empty) board.play(move);
  return board.key();
}

std::uint64_t swapped_position_key(const std::vector<SearchMove>& moves_from_empty) {
  PositionBoard board;
  for (const SearchMove& move : moves_from_empty) board.play(move);
  return board.swapped_key();
}

}  // namespace vemu::search

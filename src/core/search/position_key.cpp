#include "core/search/position_key.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/joseki/zobrist_hasher.h"

namespace vemu::search {
namespace {

struct Tables {
  // map[s][p]: where the stone at p lies on image s; unmap the inverse.
  std::array<std::array<std::uint16_t, kPoints>, kSymmetryCount> map{};
  std::array<std::array<std::uint16_t, kPoints>, kSymmetryCount> unmap{};
  // value[s][p][c]: the Zobrist value a stone of colour c at p gives to image s.
  std::array<std::array<std::array<std::uint64_t, 3>, kPoints>, kSymmetryCount> value{};
  std::uint64_t black_to_move = 0;
  std::array<std::array<std::int16_t, 4>, kPoints> neighbours{};
};

const Tables& tables() {
  static const Tables t = [] {
    Tables built;
    const ZobristHasher& hasher = get_hasher();
    const auto& table = hasher.zobrist_table();
    built.black_to_move = hasher.black_to_move_hash();
    for (int s = 0; s < kSymmetryCount; ++s) {
      for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
          const auto [mx, my] = ZobristHasher::map_point(s, x + 1, y + 1);
          const int p = x * kBoardSize + y;
          const int m = (mx - 1) * kBoardSize + (my - 1);
          built.map[s][p] = static_cast<std::uint16_t>(m);
          built.unmap[s][m] = static_cast<std::uint16_t>(p);
          for (int c = 1; c <= 2; ++c) {
            built.value[s][p][c] = table[mx - 1][my - 1][c];
          }
        }
      }
    }
    for (int x = 0; x < kBoardSize; ++x) {
      for (int y = 0; y < kBoardSize; ++y) {
        auto& n = built.neighbours[x * kBoardSize + y];
        n = {-1, -1, -1, -1};
        if (x > 0) n[0] = static_cast<std::int16_t>((x - 1) * kBoardSize + y);
        if (x < kBoardSize - 1) n[1] = static_cast<std::int16_t>((x + 1) * kBoardSize + y);
        if (y > 0) n[2] = static_cast<std::int16_t>(x * kBoardSize + y - 1);
        if (y < kBoardSize - 1) n[3] = static_cast<std::int16_t>(x * kBoardSize + y + 1);
      }
    }
    return built;
  }();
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

PositionBoard::PositionBoard(bool keep_keys) : keep_keys_(keep_keys) {
  stack_.reserve(kPoints);
  group_.reserve(kPoints);
  captured_.reserve(kPoints);
}

void PositionBoard::clear() {
  cells_.fill(kEmpty);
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
    const Tables& t = tables();
    for (std::size_t s = 0; s < kSymmetryCount; ++s) {
      values_[s] ^= t.value[s][p][old] ^ t.value[s][p][color];
    }
  }
  stones_ += (color != kEmpty) - (old != kEmpty);
  cells_[p] = color;
}

void PositionBoard::place(int point, std::uint8_t color) { set_cell(point, color); }

int PositionBoard::play(const SearchMove& move) {
  const std::uint8_t color = color_of(move.color);
  captured_.clear();
  to_move_ = other(color);
  if (move.is_pass()) return 0;
  if (move.x >= kBoardSize || move.y >= kBoardSize) {
    throw std::invalid_argument("move off the board");
  }
  const int point = move.x * kBoardSize + move.y;
  set_cell(point, color);
  const Tables& t = tables();
  const std::uint8_t enemy = other(color);
  for (const std::int16_t start : t.neighbours[static_cast<std::size_t>(point)]) {
    if (start < 0 || cells_[static_cast<std::size_t>(start)] != enemy) continue;
    // Most stones touch an empty point themselves: their group keeps a liberty.
    bool next_to_empty = false;
    for (const std::int16_t n : t.neighbours[static_cast<std::size_t>(start)]) {
      if (n >= 0 && cells_[static_cast<std::size_t>(n)] == kEmpty) {
        next_to_empty = true;
        break;
      }
    }
    if (next_to_empty) continue;
    if (++generation_ == 0) {
      seen_.fill(0);
      generation_ = 1;
    }
    // Collect the group; stop as soon as it shows a liberty.
    stack_.clear();
    group_.clear();
    stack_.push_back(start);
    seen_[static_cast<std::size_t>(start)] = generation_;
    bool free = false;
    while (!stack_.empty() && !free) {
      const int p = stack_.back();
      stack_.pop_back();
      group_.push_back(p);
      for (const std::int16_t n : t.neighbours[static_cast<std::size_t>(p)]) {
        if (n < 0) continue;
        const auto un = static_cast<std::size_t>(n);
        const std::uint8_t c = cells_[un];
        if (c == kEmpty) {
          free = true;
          break;
        }
        if (c == enemy && seen_[un] != generation_) {
          seen_[un] = generation_;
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
  const std::uint64_t folded = to_move_ == kBlack ? *smallest ^ tables().black_to_move : *smallest;
  return {folded, static_cast<int>(smallest - values_.begin())};
}

PositionBoard PositionBoard::swapped() const {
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

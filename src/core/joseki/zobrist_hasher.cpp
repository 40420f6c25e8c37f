#include "core/joseki/zobrist_hasher.h"

#include <fmt/format.h>

#include <stdexcept>

#include "core/joseki/reference_mt19937.h"

namespace vemu {

namespace {

constexpr int kN = ZobristHasher::BOARD_SIZE;

using Grid = ZobristHasher::Grid;

// Builds r[x][y] = b[fx(x, y)][fy(x, y)] for one symmetry.
template <typename Source>
Grid transformed(Source source) {
  Grid r{};
  for (int x = 0; x < kN; ++x) {
    for (int y = 0; y < kN; ++y) r[x][y] = source(x, y);
  }
  return r;
}

bool on_board(int x, int y) { return x >= 0 && x < kN && y >= 0 && y < kN; }

// Removes the group at (x, y) when it has no liberty. Coordinates are 0-based.
void remove_if_dead(Grid& board, int x, int y) {
  const std::uint8_t color = board[x][y];
  std::array<std::array<bool, kN>, kN> seen{};
  std::vector<std::pair<int, int>> group{{x, y}};
  seen[x][y] = true;
  constexpr int dx[4] = {0, 1, 0, -1};
  constexpr int dy[4] = {1, 0, -1, 0};
  for (std::size_t i = 0; i < group.size(); ++i) {
    const auto [gx, gy] = group[i];
    for (int d = 0; d < 4; ++d) {
      const int nx = gx + dx[d];
      const int ny = gy + dy[d];
      if (!on_board(nx, ny)) continue;
      if (board[nx][ny] == ZobristHasher::EMPTY) return;  // a liberty: the group lives
      if (board[nx][ny] == color && !seen[nx][ny]) {
        seen[nx][ny] = true;
        group.emplace_back(nx, ny);
      }
    }
  }
  for (const auto& [gx, gy] : group) board[gx][gy] = ZobristHasher::EMPTY;
}

}  // namespace

ZobristHasher::ZobristHasher(std::uint32_t seed) {
  const std::array<std::uint32_t, 1> key{seed};
  ReferenceMt19937 generator(key);
  const auto draw64 = [&generator]() {
    const std::uint64_t low = generator.next_u32();
    const std::uint64_t high = generator.next_u32();
    return low | (high << 32);
  };
  for (int x = 0; x < BOARD_SIZE; ++x) {
    for (int y = 0; y < BOARD_SIZE; ++y) {
      table_[x][y][EMPTY] = 0;
      table_[x][y][BLACK] = draw64();
      table_[x][y][WHITE] = draw64();
    }
  }
  black_to_move_ = draw64();
}

std::string ZobristHasher::hash_text(std::uint64_t value) { return fmt::format("{:016x}", value); }

ZobristHasher::Grid ZobristHasher::canonical_image(const Grid& b) {
  const std::array<Grid, 8> candidates{
      transformed([&](int x, int y) { return b[x][y]; }),
      transformed([&](int x, int y) { return b[kN - 1 - y][x]; }),
      transformed([&](int x, int y) { return b[kN - 1 - x][kN - 1 - y]; }),
      transformed([&](int x, int y) { return b[y][kN - 1 - x]; }),
      transformed([&](int x, int y) { return b[x][kN - 1 - y]; }),
      transformed([&](int x, int y) { return b[kN - 1 - x][y]; }),
      transformed([&](int x, int y) { return b[y][x]; }),
      transformed([&](int x, int y) { return b[kN - 1 - y][kN - 1 - x]; }),
  };
  // Nested std::array compares lexicographically, which is the x-major cell order.
  std::size_t best = 0;
  for (std::size_t i = 1; i < candidates.size(); ++i) {
    if (candidates[i] < candidates[best]) best = i;
  }
  return candidates[best];
}

std::string ZobristHasher::hash_position(const Grid& board, int to_move, bool canonical) const {
  const Grid grid = canonical ? canonical_image(board) : board;
  std::uint64_t hash = 0;
  for (int x = 0; x < BOARD_SIZE; ++x) {
    for (int y = 0; y < BOARD_SIZE; ++y) {
      const std::uint8_t cell = grid[x][y];
      if (cell == BLACK || cell == WHITE) hash ^= table_[x][y][cell];
    }
  }
  if (to_move == BLACK) hash ^= black_to_move_;
  return hash_text(hash);
}

std::string ZobristHasher::compute_hash_from_moves(const std::vector<Move>& moves,
                                                   bool canonical) const {
  Grid board{};
  for (const Move& move : moves) {
    if (move.color != BLACK && move.color != WHITE) {
      throw std::invalid_argument(fmt::format("Invalid stone color: {}", move.color));
    }
    if (move.x == 0 && move.y == 0) continue;
    const int x = move.x - 1;
    const int y = move.y - 1;
    if (!on_board(x, y)) {
      throw std::invalid_argument(fmt::format("Point off the board: ({}, {})", move.x, move.y));
    }
    board[x][y] = static_cast<std::uint8_t>(move.color);
    const int opponent = move.color == BLACK ? WHITE : BLACK;
    constexpr int dx[4] = {0, 1, 0, -1};
    constexpr int dy[4] = {1, 0, -1, 0};
    for (int d = 0; d < 4; ++d) {
      const int nx = x + dx[d];
      const int ny = y + dy[d];
      if (on_board(nx, ny) && board[nx][ny] == opponent) remove_if_dead(board, nx, ny);
    }
  }
  const int to_move = moves.size() % 2 == 1 ? WHITE : BLACK;
  return hash_position(board, to_move, canonical);
}

const ZobristHasher& get_hasher() {
  static const ZobristHasher hasher(42);
  return hasher;
}

std::string compute_position_hash(const std::vector<ZobristHasher::Move>& moves) {
  return get_hasher().compute_hash_from_moves(moves, true);
}

}  // namespace vemu

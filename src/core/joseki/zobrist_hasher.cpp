/*
 * Turns a position into hash text by XORing one table value per stone and one more when Black is
 * to move. A move list is first played out with captures; the board is then replaced by the
 * smallest of its symmetric images, unless the caller declines, and hashed. The tables are filled
 * in the constructor and only read afterwards. Move lists and map_point use 1-based points, while
 * grids and captured_by use 0-based ones.
 */
#include "core/joseki/zobrist_hasher.h"

#include <fmt/format.h>

#include <stdexcept>

#include "core/joseki/reference_mt19937.h"

namespace vemu {

namespace {

constexpr int kN = ZobristHasher::BOARD_SIZE;

using Grid = ZobristHasher::Grid;

bool on_board(int x, int y) { return x >= 0 && x < kN && y >= 0 && y < kN; }

}  // namespace

ZobristHasher::ZobristHasher(std::uint32_t seed) {
  const std::array<std::uint32_t, 1> key{seed};
  ReferenceMt19937 generator(key);
  const auto draw64 = [&generator]() {
    // The two draws are separate statements because their order within one expression would be
    // unspecified, and swapping them would change every value.
    const std::uint64_t low = generator.next_u32();
    const std::uint64_t high = generator.next_u32();
    return low | (high << 32);
  };
  for (int x = 0; x < BOARD_SIZE; ++x) {
    for (int y = 0; y < BOARD_SIZE; ++y) {
      // Empty cells take no draw; an extra one would shift all later table values.
      table_[x][y][EMPTY] = 0;
      table_[x][y][BLACK] = draw64();
      table_[x][y][WHITE] = draw64();
    }
  }
  black_to_move_ = draw64();
}

std::string ZobristHasher::hash_text(std::uint64_t value) { return fmt::format("{:016x}", value); }

ZobristHasher::Grid ZobristHasher::symmetric_image(const Grid& b, int symmetry) {
  constexpr int m = kN - 1;
  Grid r{};
  for (int x = 0; x < kN; ++x) {
    for (int y = 0; y < kN; ++y) {
      switch (symmetry) {
        case 0:
          r[x][y] = b[x][y];
          break;
        case 1:
          r[x][y] = b[m - y][x];
          break;  // rotate 90
        case 2:
          r[x][y] = b[m - x][m - y];
          break;  // rotate 180
        case 3:
          r[x][y] = b[y][m - x];
          break;  // rotate 270
        case 4:
          r[x][y] = b[x][m - y];
          break;  // flip horizontal
        case 5:
          r[x][y] = b[m - x][y];
          break;  // flip vertical
        case 6:
          r[x][y] = b[y][x];
          break;  // flip diagonal
        case 7:
          r[x][y] = b[m - y][m - x];
          break;  // flip anti-diagonal
        default:
          throw std::invalid_argument(fmt::format("Unknown symmetry: {}", symmetry));
      }
    }
  }
  return r;
}

// symmetric_image pulls each cell from its source, so a stone travels by the inverse map: the
// formulas of 1 and 3 trade places and the others are their own inverses. Under symmetry 1, point
// (4, 3) gives a = 3, b = 2, q = (2, 15) and returns (3, 16); symmetric_image agrees, since
// r[2][15] reads b[3][2].
std::pair<int, int> ZobristHasher::map_point(int symmetry, int x, int y) {
  if (x == 0 && y == 0) return {0, 0};
  // The inverse of the symmetry's index map, on 0-based indices.
  constexpr int m = kN - 1;
  const int a = x - 1;
  const int b = y - 1;
  std::pair<int, int> q;
  switch (symmetry) {
    case 0:
      q = {a, b};
      break;
    case 1:
      q = {b, m - a};
      break;
    case 2:
      q = {m - a, m - b};
      break;
    case 3:
      q = {m - b, a};
      break;
    case 4:
      q = {a, m - b};
      break;
    case 5:
      q = {m - a, b};
      break;
    case 6:
      q = {b, a};
      break;
    case 7:
      q = {m - b, m - a};
      break;
    default:
      throw std::invalid_argument(fmt::format("Unknown symmetry: {}", symmetry));
  }
  return {q.first + 1, q.second + 1};
}

// All images of a position share the same set of images and therefore the same minimum. As EMPTY
// is the lowest value, stones are pushed towards the end: a lone stone at [0][0] ends up at
// [18][18].
ZobristHasher::Grid ZobristHasher::canonical_image(const Grid& b) {
  // Nested std::array compares lexicographically, which is the x-major cell order.
  Grid best = b;
  for (int symmetry = 1; symmetry < SYMMETRY_COUNT; ++symmetry) {
    Grid candidate = symmetric_image(b, symmetry);
    if (candidate < best) best = candidate;
  }
  return best;
}

std::string ZobristHasher::hash_position(const Grid& board, int to_move, bool canonical) const {
  const Grid grid = canonical ? canonical_image(board) : board;
  std::uint64_t hash = 0;
  for (int x = 0; x < BOARD_SIZE; ++x) {
    for (int y = 0; y < BOARD_SIZE; ++y) {
      const std::uint8_t cell = grid[x][y];
      // The test also keeps any other cell value from indexing past the three table entries.
      if (cell == BLACK || cell == WHITE) hash ^= table_[x][y][cell];
    }
  }
  // Any value other than BLACK hashes as White to move, so an empty board with White to move gives
  // sixteen zeros.
  if (to_move == BLACK) hash ^= black_to_move_;
  return hash_text(hash);
}

ZobristHasher::Grid ZobristHasher::board_after(const std::vector<Move>& moves) {
  Grid board{};
  for (const Move& move : moves) {
    if (move.color != BLACK && move.color != WHITE) {
      throw std::invalid_argument(fmt::format("Invalid stone color: {}", move.color));
    }
    // The color was checked first, so a tenuki needs a valid color too.
    if (move.x == 0 && move.y == 0) continue;
    const int x = move.x - 1;
    const int y = move.y - 1;
    if (!on_board(x, y)) {
      throw std::invalid_argument(fmt::format("Point off the board: ({}, {})", move.x, move.y));
    }
    board[x][y] = static_cast<std::uint8_t>(move.color);
    // The complete list is returned before the first cell is cleared, so clearing cannot affect
    // the judging. Only opponent stones go; a stone left without liberties of its own stays.
    for (const auto& [cx, cy] : captured_by(board, x, y)) board[cx][cy] = EMPTY;
  }
  return board;
}

// The stone must already be on the board, since its color decides who the opponent is and its
// point no longer counts as a liberty.
std::vector<std::pair<int, int>> ZobristHasher::captured_by(const Grid& board, int x, int y) {
  const std::uint8_t opponent = board[x][y] == BLACK ? WHITE : BLACK;
  constexpr int dx[4] = {0, 1, 0, -1};
  constexpr int dy[4] = {1, 0, -1, 0};
  // Shared by all four sides, so a group touching the stone on two sides is reported once.
  std::array<std::array<bool, kN>, kN> seen{};
  std::vector<std::pair<int, int>> captured;
  std::vector<std::pair<int, int>> group;
  for (int side = 0; side < 4; ++side) {
    const int sx = x + dx[side];
    const int sy = y + dy[side];
    if (!on_board(sx, sy) || board[sx][sy] != opponent || seen[sx][sy]) continue;
    // Opponent groups never touch each other, so each is judged on the board as it stands.
    group.assign(1, {sx, sy});
    seen[sx][sy] = true;
    bool alive = false;
    // The group is both work queue and result. It grows during the loop, so it is walked by index
    // and each point is copied, because growth may move the elements.
    for (std::size_t i = 0; i < group.size(); ++i) {
      const auto [gx, gy] = group[i];
      for (int d = 0; d < 4; ++d) {
        const int nx = gx + dx[d];
        const int ny = gy + dy[d];
        if (!on_board(nx, ny)) continue;
        // The search goes on after a liberty is found so that the whole group gets marked as seen;
        // a leftover part entered from another side could look captured.
        if (board[nx][ny] == EMPTY) alive = true;
        if (board[nx][ny] == opponent && !seen[nx][ny]) {
          seen[nx][ny] = true;
          group.emplace_back(nx, ny);
        }
      }
    }
    if (!alive) captured.insert(captured.end(), group.begin(), group.end());
  }
  return captured;
}

std::string ZobristHasher::compute_hash_from_moves(const std::vector<Move>& moves,
                                                   bool canonical) const {
  // Parity counts entries, tenuki included, and ignores the color of the last one.
  const int to_move = moves.size() % 2 == 1 ? WHITE : BLACK;
  return hash_position(board_after(moves), to_move, canonical);
}

const ZobristHasher& get_hasher() {
  // Initialization of a local static is thread-safe, and the hasher is const afterwards.
  static const ZobristHasher hasher(42);
  return hasher;
}

std::string compute_position_hash(const std::vector<ZobristHasher::Move>& moves) {
  return get_hasher().compute_hash_from_moves(moves, true);
}

}  // namespace vemu

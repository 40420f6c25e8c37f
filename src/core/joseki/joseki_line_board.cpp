/*
 * Keeps a board and its symmetric images in step, so a line of play can be extended, taken back
 * and hashed without a replay. Playing and resetting go through set, which logs the old cell, then
 * assign, which updates each image and its XOR value; undoing feeds the log back through assign.
 */
#include "core/joseki/joseki_line_board.h"

#include <fmt/format.h>

#include <cstring>
#include <stdexcept>

namespace vemu {

namespace {

constexpr int kN = ZobristHasher::BOARD_SIZE;
static_assert(sizeof(ZobristHasher::Grid) == kN * kN, "a grid is one block of cells");

}  // namespace

JosekiLineBoard::JosekiLineBoard() {
  for (int symmetry = 0; symmetry < ZobristHasher::SYMMETRY_COUNT; ++symmetry) {
    for (int x = 0; x < kN; ++x) {
      for (int y = 0; y < kN; ++y) {
        const auto [mx, my] = ZobristHasher::map_point(symmetry, x + 1, y + 1);
        // Both sides use one 0-based index: point (4, 5) is 3 * 19 + 4 = 61.
        mapped_[symmetry][x * kN + y] = static_cast<std::uint16_t>((mx - 1) * kN + (my - 1));
      }
    }
  }
}

void JosekiLineBoard::set(int point, std::uint8_t value) {
  const std::uint8_t previous = images_[0][point / kN][point % kN];
  if (previous == value) return;
  changes_.push_back({static_cast<std::uint16_t>(point), previous});
  assign(point, previous, value);
}

// XOR is its own inverse: the old cell's key goes out and the new one comes in, so undo can call
// this with the values swapped.
void JosekiLineBoard::assign(int point, std::uint8_t previous, std::uint8_t value) {
  const auto& table = get_hasher().zobrist_table();
  for (int symmetry = 0; symmetry < ZobristHasher::SYMMETRY_COUNT; ++symmetry) {
    const int q = mapped_[symmetry][point];
    const int qx = q / kN;
    const int qy = q % kN;
    values_[symmetry] ^= table[qx][qy][previous] ^ table[qx][qy][value];
    images_[symmetry][qx][qy] = value;
  }
}

void JosekiLineBoard::play(int x, int y, int color) {
  if (color != ZobristHasher::BLACK && color != ZobristHasher::WHITE) {
    throw std::invalid_argument(fmt::format("Invalid stone color: {}", color));
  }
  if (!(x == 0 && y == 0) && (x < 1 || x > kN || y < 1 || y > kN)) {
    throw std::invalid_argument(fmt::format("Point off the board: ({}, {})", x, y));
  }
  // Recorded before the tenuki returns, so a tenuki counts as a move with no changes to undo.
  move_starts_.push_back(static_cast<std::uint32_t>(changes_.size()));
  if (x == 0 && y == 0) return;
  const int bx = x - 1;
  const int by = y - 1;
  set(bx * kN + by, static_cast<std::uint8_t>(color));
  for (const auto& [cx, cy] : ZobristHasher::captured_by(images_[0], bx, by)) {
    set(cx * kN + cy, ZobristHasher::EMPTY);
  }
}

void JosekiLineBoard::reset(const Grid& board) {
  for (int x = 0; x < kN; ++x) {
    for (int y = 0; y < kN; ++y) set(x * kN + y, board[x][y]);
  }
  // Filling the board logged changes; dropping them keeps undo from going back past this position.
  changes_.clear();
  move_starts_.clear();
}

void JosekiLineBoard::undo_to(std::size_t count) {
  if (count >= move_starts_.size()) return;
  const std::size_t keep = move_starts_[count];
  // Newest first, because a cell changed twice must end at its oldest value.
  while (changes_.size() > keep) {
    const Change change = changes_.back();
    changes_.pop_back();
    assign(change.point, images_[0][change.point / kN][change.point % kN], change.previous);
  }
  move_starts_.resize(count);
}

int JosekiLineBoard::canonical_symmetry() const {
  int best = 0;
  for (int symmetry = 1; symmetry < ZobristHasher::SYMMETRY_COUNT; ++symmetry) {
    // Strictly smaller, so the first of equal images wins.
    if (std::memcmp(&images_[symmetry], &images_[best], sizeof(Grid)) < 0) best = symmetry;
  }
  return best;
}

std::string JosekiLineBoard::hash(int to_move) const {
  std::uint64_t value = values_[canonical_symmetry()];
  if (to_move == ZobristHasher::BLACK) value ^= get_hasher().black_to_move_hash();
  return ZobristHasher::hash_text(value);
}

}  // namespace vemu

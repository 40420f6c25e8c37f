#include "core/joseki/joseki_line_board.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

namespace vemu {
namespace {

using Move = ZobristHasher::Move;

int color_at(std::size_t index) {
  return index % 2 == 0 ? ZobristHasher::BLACK : ZobristHasher::WHITE;
}

// The board, its images and its hash must always be those of a fresh replay of the line.
void expect_same_as_replay(const JosekiLineBoard& board, const std::vector<Move>& line) {
  const ZobristHasher::Grid replay = ZobristHasher::board_after(line);
  for (int symmetry = 0; symmetry < ZobristHasher::SYMMETRY_COUNT; ++symmetry) {
    ASSERT_EQ(board.image(symmetry), ZobristHasher::symmetric_image(replay, symmetry)) << symmetry;
  }
  ASSERT_EQ(board.image(board.canonical_symmetry()), ZobristHasher::canonical_image(replay));
  const int to_move = line.size() % 2 == 1 ? ZobristHasher::WHITE : ZobristHasher::BLACK;
  ASSERT_EQ(board.hash(to_move), compute_position_hash(line));
}

TEST(JosekiLineBoard, CapturesAndUndoMatchAReplayOfTheLine) {
  // A crowded corner so that captures (also of larger groups) and retakes happen often; the
  // tenuki and stones dropped on occupied points are part of the mix.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> coordinate(1, 5);
  std::uniform_int_distribution<int> percent(0, 99);
  JosekiLineBoard board;
  std::vector<Move> line;
  for (int step = 0; step < 3000; ++step) {
    if (percent(random) < 15 && !line.empty()) {
      const std::size_t keep = std::uniform_int_distribution<std::size_t>(0, line.size())(random);
      board.undo_to(keep);
      line.resize(keep);
    } else {
      const bool tenuki = percent(random) < 5;
      const Move move{tenuki ? 0 : coordinate(random), tenuki ? 0 : coordinate(random),
                      color_at(line.size())};
      board.play(move.x, move.y, move.color);
      line.push_back(move);
    }
    ASSERT_EQ(board.moves(), line.size());
    expect_same_as_replay(board, line);
  }
}

TEST(JosekiLineBoard, SymmetricPositionTakesTheFirstCanonicalImage) {
  // Stones on the diagonal: the board equals its diagonal mirror, so two images tie.
  JosekiLineBoard board;
  std::vector<Move> line{{4, 4, ZobristHasher::BLACK}, {16, 16, ZobristHasher::WHITE}};
  for (const Move& move : line) board.play(move.x, move.y, move.color);
  expect_same_as_replay(board, line);
  board.undo_to(5);  // more than were played: nothing changes
  expect_same_as_replay(board, line);
}

TEST(JosekiLineBoard, ResetStartsFromAGivenBoard) {
  // A white stone in the corner with no liberty (nothing forbids it) survives the reset; the
  // moves after it capture and are taken back as usual.
  const std::vector<Move> first{{1, 2, ZobristHasher::BLACK},
                                {2, 1, ZobristHasher::BLACK},
                                {1, 1, ZobristHasher::WHITE},
                                {5, 5, ZobristHasher::WHITE}};
  ASSERT_EQ(ZobristHasher::board_after(first)[0][0], ZobristHasher::WHITE);
  const std::vector<Move> then{{1, 3, ZobristHasher::WHITE},
                               {1, 4, ZobristHasher::BLACK},
                               {9, 9, ZobristHasher::WHITE},
                               {2, 3, ZobristHasher::BLACK}};
  JosekiLineBoard board;
  board.play(9, 9, ZobristHasher::BLACK);
  board.reset(ZobristHasher::board_after(first));
  EXPECT_EQ(board.moves(), 0U);
  EXPECT_EQ(board.image(0), ZobristHasher::board_after(first));
  std::vector<Move> line = first;
  for (const Move& move : then) {
    board.play(move.x, move.y, move.color);
    line.push_back(move);
  }
  expect_same_as_replay(board, line);
  EXPECT_EQ(board.image(0)[0][2], ZobristHasher::EMPTY);  // the white stone on (1, 3) is taken
  board.undo_to(0);
  expect_same_as_replay(board, first);
}

TEST(JosekiLineBoard, InvalidMovesChangeNothing) {
  JosekiLineBoard board;
  board.play(3, 3, ZobristHasher::BLACK);
  EXPECT_THROW(board.play(20, 1, ZobristHasher::WHITE), std::invalid_argument);
  EXPECT_THROW(board.play(0, 5, ZobristHasher::WHITE), std::invalid_argument);
  EXPECT_THROW(board.play(4, 4, 7), std::invalid_argument);
  EXPECT_EQ(board.moves(), 1U);
  expect_same_as_replay(board, {{3, 3, ZobristHasher::BLACK}});
}

}  // namespace
}  // namespace vemu

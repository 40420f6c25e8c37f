/*
 * Pins the Zobrist position hash to exact digits, from the raw random draws up to finished boards.
 * The generator's word sequence fixes the table, the table fixes the hash of a grid, and a move
 * list is replayed with captures to reach such a grid. Later tests mostly compare two hashes
 * instead of literals, so they isolate one property at a time: capture, suicide, colour, side to
 * move or symmetry. Moves use 1-based points with (0, 0) as a pass, while grids are indexed from
 * 0, so (16, 4) is board[15][3].
 */
#include "core/joseki/zobrist_hasher.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <stdexcept>

#include "core/joseki/reference_mt19937.h"

namespace vemu {
namespace {

using Move = ZobristHasher::Move;
// The same constants serve as the colour of a move, the value of a grid cell, the last index of
// the table and the side to move.
constexpr int B = ZobristHasher::BLACK;
constexpr int W = ZobristHasher::WHITE;

// These two words come back in the table test below, where together they form the first Black
// entry. If both tests fail, look at the generator first.
TEST(ReferenceMt19937, ArraySeedingWithKey42GivesTheReferenceSequence) {
  const std::array<std::uint32_t, 1> key{42};
  ReferenceMt19937 generator(key);
  EXPECT_EQ(generator.next_u32(), 0xa3b1799dU);
  EXPECT_EQ(generator.next_u32(), 0x1c80317fU);
}

// Seeding from a one-element array leaves a different state than seeding with the plain integer
// 42, so std::mt19937(42) cannot stand in for this generator without changing the hashes.
TEST(ReferenceMt19937, DiffersFromTheStandardLibrarySeeding) {
  const std::array<std::uint32_t, 1> key{42};
  ReferenceMt19937 generator(key);
  std::mt19937 standard(42);
  EXPECT_NE(generator.next_u32(), standard());
}

TEST(ZobristHasher, TableEntriesAreDrawnLowWordFirstInXMajorOrder) {
  const ZobristHasher& hasher = get_hasher();
  const auto& table = hasher.zobrist_table();
  // The first draw, a3b1799d, is the low half and the second, 1c80317f, the high half. Swapping
  // the halves would give a3b1799d1c80317f.
  EXPECT_EQ(ZobristHasher::hash_text(table[0][0][B]), "1c80317fa3b1799d");
  EXPECT_EQ(ZobristHasher::hash_text(table[0][0][W]), "bdd640fb06671ad1");
  EXPECT_EQ(ZobristHasher::hash_text(table[18][18][B]), "3a9aca5e176132ed");
  EXPECT_EQ(ZobristHasher::hash_text(table[18][18][W]), "ac9ed156f63fce41");
  // A zero entry means an empty point leaves an XOR unchanged.
  EXPECT_EQ(table[7][3][ZobristHasher::EMPTY], 0U);
  EXPECT_EQ(ZobristHasher::hash_text(hasher.black_to_move_hash()), "dc4ad56bd6016237");
}

TEST(ZobristHasher, EmptyBoard) {
  // With no moves Black is to play, so the result is just the black-to-move key checked above.
  EXPECT_EQ(compute_position_hash({}), "dc4ad56bd6016237");
  const ZobristHasher::Grid empty{};
  // No stones and White to move leave nothing to mix in; the text still has all 16 digits.
  EXPECT_EQ(get_hasher().hash_position(empty, W, false), "0000000000000000");
}

struct SymmetryCase {
  // 1-based points that symmetries of the board carry onto each other. A 4-4 point lies on a
  // diagonal and has four images, a 3-4 point has eight.
  std::vector<std::pair<int, int>> points;
  std::string hash;
};

TEST(ZobristHasher, LoneBlackStoneHashesAlikeOnEverySymmetricPoint) {
  const std::vector<SymmetryCase> cases{
      {{{4, 4}, {16, 4}, {4, 16}, {16, 16}}, "3dc9829015eabb27"},
      {{{3, 4}, {4, 3}, {16, 3}, {17, 4}, {3, 16}, {4, 17}, {16, 17}, {17, 16}},
       "2067bdac88bd13d1"},
  };
  for (const auto& c : cases) {
    for (const auto& [x, y] : c.points) {
      EXPECT_EQ(compute_position_hash({{x, y, B}}), c.hash) << x << "," << y;
    }
  }
}

TEST(ZobristHasher, MoveListVectors) {
  // The pass changes only the side to move: the lone 4-4 hash 3dc9829015eabb27 XOR the
  // black-to-move key dc4ad56bd6016237 gives e18357fbc3ebd910.
  EXPECT_EQ(compute_position_hash({{16, 4, B}, {0, 0, W}}), "e18357fbc3ebd910");
  EXPECT_EQ(compute_position_hash({{16, 4, B}, {17, 6, W}}), "bde1e459f9d78f2e");
}

// Black (2,1) and (1,2) fill both liberties of the White corner stone, so it leaves the board.
// Passing instead of playing it yields the same stones and the same side to move, hence the same
// hash.
TEST(ZobristHasher, CaptureGivesTheSamePositionAsTenuki) {
  const std::string captured = compute_position_hash({{2, 1, B}, {1, 1, W}, {1, 2, B}});
  EXPECT_EQ(captured, "17c3a71b7efca1be");
  EXPECT_EQ(compute_position_hash({{2, 1, B}, {0, 0, W}, {1, 2, B}}), captured);
}

TEST(ZobristHasher, CaptureRemovesAWholeGroupButNotOneWithALiberty) {
  // White pair on the edge (1,1)-(1,2) captured by Black (2,1), (2,2), (1,3).
  const std::vector<Move> capture{{2, 1, B}, {1, 1, W}, {2, 2, B}, {1, 2, W}, {1, 3, B}};
  // Passes replace White's moves one for one, so the order of colours and the side to move match
  // and only the stones could make a difference.
  const std::vector<Move> same{{2, 1, B}, {0, 0, W}, {2, 2, B}, {0, 0, W}, {1, 3, B}};
  EXPECT_EQ(compute_position_hash(capture), compute_position_hash(same));
  // Without (1,3) the pair keeps a liberty and stays.
  const std::vector<Move> alive{{2, 1, B}, {1, 1, W}, {2, 2, B}, {1, 2, W}, {10, 10, B}};
  const std::vector<Move> without{{2, 1, B}, {0, 0, W}, {2, 2, B}, {0, 0, W}, {10, 10, B}};
  EXPECT_NE(compute_position_hash(alive), compute_position_hash(without));
}

TEST(ZobristHasher, SuicideStoneStaysOnTheBoard) {
  // White plays into Black's eye at (1,1): no capture of Black, the white stone stays.
  const std::vector<Move> suicide{{2, 1, B}, {10, 10, W}, {1, 2, B}, {1, 1, W}};
  // Both lists end with White, so the side to move is equal and the hashes can differ only through
  // the stone at (1,1).
  const std::vector<Move> without{{2, 1, B}, {10, 10, W}, {1, 2, B}, {0, 0, W}};
  EXPECT_NE(compute_position_hash(suicide), compute_position_hash(without));
}

TEST(ZobristHasher, SwappedColoursDifferAndSideToMoveCounts) {
  ZobristHasher::Grid board{};
  board[15][3] = B;
  board[16][5] = W;
  ZobristHasher::Grid swapped{};
  swapped[15][3] = W;
  swapped[16][5] = B;
  const ZobristHasher& hasher = get_hasher();
  EXPECT_NE(hasher.hash_position(board, B), hasher.hash_position(swapped, B));
  EXPECT_NE(hasher.hash_position(board, B), hasher.hash_position(board, W));
  // The replay ends with White's move, so it must agree with the grid hashed for Black to move.
  EXPECT_EQ(hasher.hash_position(board, B), compute_position_hash({{16, 4, B}, {17, 6, W}}));
}

TEST(ZobristHasher, CanonicalImagePushesStonesToTheHighCorner) {
  ZobristHasher::Grid board{};
  board[3][2] = B;  // 1-based (4, 3), a 3-4 point
  const ZobristHasher::Grid canonical = ZobristHasher::canonical_image(board);
  ZobristHasher::Grid expected{};
  // With 0-based indexes the mirror of i is 18 - i: (3, 2) becomes (15, 16), and swapping the axes
  // gives (16, 15), the image that is kept.
  expected[16][15] = B;  // 1-based (17, 16)
  EXPECT_EQ(canonical, expected);
  // Non-canonical hashing keeps the board as given.
  EXPECT_NE(get_hasher().hash_position(board, W, false), get_hasher().hash_position(board, W));
  // The expected board is already canonical, so hashing it as given must match the canonical hash
  // of the original.
  EXPECT_EQ(get_hasher().hash_position(expected, W, false), get_hasher().hash_position(board, W));
}

TEST(ZobristHasher, MapPointFollowsEachSymmetricImage) {
  const std::vector<std::pair<int, int>> points{{16, 4}, {3, 17}, {10, 10}, {1, 19}, {19, 2}};
  for (int symmetry = 0; symmetry < ZobristHasher::SYMMETRY_COUNT; ++symmetry) {
    for (const auto& [x, y] : points) {
      ZobristHasher::Grid board{};
      board[x - 1][y - 1] = B;
      // map_point works on 1-based points and symmetric_image on the 0-based grid. Both must
      // number the symmetries alike, or a point would be carried to a different place than its
      // stone.
      const auto [mx, my] = ZobristHasher::map_point(symmetry, x, y);
      ZobristHasher::Grid expected{};
      expected[mx - 1][my - 1] = B;
      EXPECT_EQ(ZobristHasher::symmetric_image(board, symmetry), expected) << symmetry;
    }
  }
  // A pass has no place on the board, so a symmetry must leave it as (0, 0) and not mirror it to
  // some other point.
  EXPECT_EQ(ZobristHasher::map_point(3, 0, 0), std::make_pair(0, 0));
  // Rotating by 90 degrees: a stone at 1-based (16, 4) lands at (4, 4).
  EXPECT_EQ(ZobristHasher::map_point(1, 16, 4), std::make_pair(4, 4));
}

TEST(ZobristHasher, RejectsPointsOffTheBoardAndUnknownColours) {
  EXPECT_THROW(compute_position_hash({{20, 1, B}}), std::invalid_argument);
  // Only (0, 0) is a pass; a single zero coordinate is an error.
  EXPECT_THROW(compute_position_hash({{0, 5, B}}), std::invalid_argument);
  EXPECT_THROW(compute_position_hash({{4, 4, 3}}), std::invalid_argument);
}

}  // namespace
}  // namespace vemu

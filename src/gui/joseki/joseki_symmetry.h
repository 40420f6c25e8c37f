#pragma once

#include <array>
#include <optional>

#include "core/board/go_board.h"

// The eight symmetries of the 19×19 board by which a joseki stored in one corner is shown in
// any corner and orientation. Index k maps a 1-based point (x, y) to:
//   0 (x, y)            identity
//   1 (20 − x, y)       mirror left–right
//   2 (x, 20 − y)       mirror top–bottom
//   3 (20 − x, 20 − y)  rotation by 180°
//   4 (y, x)            mirror in the main diagonal
//   5 (20 − y, x)       quarter turn
//   6 (y, 20 − x)       quarter turn the other way (the inverse of 5)
//   7 (20 − y, 20 − x)  mirror in the other diagonal
namespace vemu::joseki_symmetry {

// The image of (x, y) under symmetry k (0..7). Points off the board (the tree's tenuki (0, 0),
// the screen's pass (−1, −1)) have no image: absent.
std::optional<BoardPoint> apply(int k, int x, int y);

// The symmetry that undoes k: 6 for 5, 5 for 6, k itself otherwise.
int inverse(int k);

// The point and its seven images, in the order of the symmetry indices.
std::array<BoardPoint, 8> _get_symmetric_positions(int x, int y);

}  // namespace vemu::joseki_symmetry

/*
 * Maps points through the eight board symmetries; apply() refuses points off the board, while the
 * list of all images maps its point unchecked.
 */
#include "gui/joseki/joseki_symmetry.h"

namespace vemu::joseki_symmetry {

namespace {

BoardPoint image(int k, int x, int y) {
  switch (k) {
    case 1:
      return {20 - x, y};
    case 2:
      return {x, 20 - y};
    case 3:
      return {20 - x, 20 - y};
    case 4:
      return {y, x};
    case 5:
      return {20 - y, x};
    case 6:
      return {y, 20 - x};
    case 7:
      return {20 - y, 20 - x};
    default:
      return {x, y};
  }
}

}  // namespace

std::optional<BoardPoint> apply(int k, int x, int y) {
  if (x < 1 || x > 19 || y < 1 || y > 19) {
    return std::nullopt;
  }
  return image(k, x, y);
}

int inverse(int k) {
  // Only the quarter turns differ from their own inverse: 5 takes (3, 4) to (16, 3), and 6 takes
  // that back to (3, 4).
  if (k == 5) return 6;
  if (k == 6) return 5;
  return k;
}

std::array<BoardPoint, 8> _get_symmetric_positions(int x, int y) {
  std::array<BoardPoint, 8> points;
  for (int k = 0; k < 8; ++k) {
    points[static_cast<std::size_t>(k)] = image(k, x, y);
  }
  return points;
}

}  // namespace vemu::joseki_symmetry

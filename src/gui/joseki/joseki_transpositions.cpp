/*
 * Matches a line of moves on the screen with positions the joseki tree reached by another order.
 * Both searches replay a line into a grid with the hasher, fetch candidate tree moves (by hash, or
 * from the transpositions recorded for a node), and try the symmetries until a candidate's grid
 * equals the screen's or the screen's plus one move. The symmetry that fits carries the tree's
 * points over to the screen. Colours are taken from the place in the line, so a tenuki has to keep
 * its place or the later colours would flip.
 */
#include "gui/joseki/joseki_transpositions.h"

#include <utility>

#include "core/joseki/zobrist_hasher.h"

namespace vemu::joseki_transpositions {

namespace {

using Grid = ZobristHasher::Grid;
using HashMove = ZobristHasher::Move;

// Place 0 is Black. Called with a line's length it gives the side to move: after three moves,
// index 3 is odd, so White.
int color_at(std::size_t index) {
  return index % 2 == 0 ? ZobristHasher::BLACK : ZobristHasher::WHITE;
}

std::string color_name(int color) { return color == ZobristHasher::BLACK ? "B" : "W"; }

// Points count from 1, so both the tenuki (0, 0) and the pass (−1, −1) fail this test.
bool has_stone(int x, int y) { return x >= 1 && y >= 1; }

// The screen's moves as the hasher plays them: colours by place in the line, passes as tenuki.
std::vector<HashMove> hash_moves(const std::vector<JosekiMove>& moves) {
  std::vector<HashMove> line;
  line.reserve(moves.size());
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const JosekiMove& move = moves[i];
    line.push_back(has_stone(move.x, move.y) ? HashMove{move.x, move.y, color_at(i)}
                                             : HashMove{0, 0, color_at(i)});
  }
  return line;
}

// The colour is computed from the length before the move is added, so the first move gets index 0
// and is Black.
std::vector<HashMove> tree_line(JosekiDatabaseV2& db, JosekiDatabaseV2::MoveId move_id) {
  std::vector<HashMove> line;
  for (const auto& [x, y] : db.tree().get_move_sequence(move_id)) {
    line.push_back({x, y, color_at(line.size())});
  }
  return line;
}

// A tenuki has no point to turn, so it skips the symmetry and stays (0, 0).
JosekiMove mapped(int symmetry, const std::string& color, int x, int y) {
  if (!has_stone(x, y)) return {color, 0, 0};
  const auto [mx, my] = ZobristHasher::map_point(symmetry, x, y);
  return {color, mx, my};
}

}  // namespace

std::optional<KnownPosition> find_known_position(JosekiDatabaseV2& db,
                                                 const std::vector<JosekiMove>& moves,
                                                 std::optional<JosekiDatabaseV2::MoveId> own) {
  if (moves.empty()) return std::nullopt;
  const std::vector<HashMove> line = hash_moves(moves);
  const Grid board = ZobristHasher::board_after(line);
  for (const Row& row : db.tree().find_moves_by_hash(compute_position_hash(line))) {
    const auto id = row.get_int("move_id");
    if (!id || (own && *id == *own)) continue;
    const std::vector<HashMove> known = tree_line(db, *id);
    // The same stones with the other side to move are a different position: a five-move line
    // containing a tenuki can leave the stones of a four-move line.
    if (known.size() % 2 != line.size() % 2) continue;
    const Grid known_board = ZobristHasher::board_after(known);
    for (int s = 0; s < ZobristHasher::SYMMETRY_COUNT; ++s) {
      // The hash only shortlists; equal grids decide. The symmetry runs from the tree's
      // orientation to the screen's, so the same s maps the line and the continuations below.
      if (ZobristHasher::symmetric_image(known_board, s) != board) continue;
      KnownPosition found;
      found.move_id = *id;
      for (const HashMove& move : known) {
        found.line.push_back(mapped(s, color_name(move.color), move.x, move.y));
      }
      for (const JosekiMove& next : db.get_next_moves(*id)) {
        found.continuations.push_back(mapped(s, next.color, next.x, next.y));
      }
      return found;
    }
  }
  return std::nullopt;
}

std::vector<JosekiMove> transposed_continuations(JosekiDatabaseV2& db,
                                                 const std::vector<JosekiMove>& moves,
                                                 JosekiDatabaseV2::MoveId node) {
  std::vector<JosekiMove> result;
  const std::vector<HashMove> line = hash_moves(moves);
  const Grid board = ZobristHasher::board_after(line);
  const int side = color_at(line.size());
  for (const JosekiDatabaseV2::MoveId known : db.tree().get_transposed_moves(node)) {
    const std::vector<HashMove> known_line = tree_line(db, known);
    // One move must separate the two positions, so a known line of any other length is passed
    // over.
    if (known_line.size() != line.size() + 1) continue;
    const Grid known_board = ZobristHasher::board_after(known_line);
    for (int s = 0; s < ZobristHasher::SYMMETRY_COUNT; ++s) {
      const Grid image = ZobristHasher::symmetric_image(known_board, s);
      // The new stone is the one point of the side to move that the position lacks; playing it
      // must give the known board exactly (captures included). No such point: a tenuki.
      std::optional<std::pair<int, int>> point;
      int candidates = 0;
      for (int x = 0; x < ZobristHasher::BOARD_SIZE; ++x) {
        for (int y = 0; y < ZobristHasher::BOARD_SIZE; ++y) {
          if (board[x][y] == ZobristHasher::EMPTY && image[x][y] == side) {
            // Grid indices count from 0 and moves from 1: a new stone at image[15][3] is the point
            // (16, 4).
            point = std::make_pair(x + 1, y + 1);
            ++candidates;
          }
        }
      }
      // One move adds one stone, so two or more new stones rule this orientation out.
      if (candidates > 1) continue;
      std::vector<HashMove> extended = line;
      extended.push_back(point ? HashMove{point->first, point->second, side}
                               : HashMove{0, 0, side});
      if (ZobristHasher::board_after(extended) != image) continue;
      result.push_back(point ? JosekiMove{color_name(side), point->first, point->second}
                             : JosekiMove{color_name(side), 0, 0});
      // The first fitting orientation is enough; a symmetric position could fit several and would
      // list the known move more than once.
      break;
    }
  }
  return result;
}

// Index n − 1 picks the character: 9 gives "9", 10 gives "A", 19 gives "J". A number outside 1 to
// 19 is written in decimal, so a tenuki reads "0-0".
std::string point_label(int x, int y) {
  static const std::string alphabet = "123456789ABCDEFGHIJ";
  auto label = [](int n) {
    return n >= 1 && n <= 19 ? std::string(1, alphabet[static_cast<std::size_t>(n - 1)])
                             : std::to_string(n);
  };
  return label(x) + "-" + label(y);
}

}  // namespace vemu::joseki_transpositions

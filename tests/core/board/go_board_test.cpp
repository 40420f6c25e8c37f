#include "core/board/go_board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/board/board_state.h"

namespace vemu {
namespace {

const Stone B = Stone::black();
const Stone W = Stone::white();

// Places the stones of an ASCII diagram ("X" black, "O" white, "." none, "#" the text "Empty"),
// row 1 first, without rule checks.
void setup(GoBoard& board, const std::vector<std::string>& rows) {
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < rows[y].size(); ++x) {
      const char c = rows[y][x];
      const int px = static_cast<int>(x) + 1;
      const int py = static_cast<int>(y) + 1;
      if (c == 'X') board.place_initial_stone(px, py, "B");
      if (c == 'O') board.place_initial_stone(px, py, "W");
      if (c == '#') board.board.stone(px, py) = Stone::empty_text();
    }
  }
}

// The top-left `width` x `height` corner of the board as an ASCII diagram.
std::vector<std::string> diagram(const GoBoard& board, int width, int height) {
  std::vector<std::string> rows;
  for (int y = 1; y <= height; ++y) {
    std::string row;
    for (int x = 1; x <= width; ++x) {
      const Stone s = board.get_stone(x, y);
      row += s.is_black() ? 'X' : s.is_white() ? 'O' : s.is_empty_text() ? '#' : '.';
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(GoBoardRules, SuicideInEyeRejectedUnlessItCaptures) {
  GoBoard board;
  setup(board, {".X...", "X....", "....."});
  const BoardGrid before = board.get_board_state();
  EXPECT_FALSE(board.set_stone(1, 1, W));
  EXPECT_EQ(board.board, before);
  EXPECT_EQ(board.get_captures(), std::make_pair(0, 0));
  EXPECT_FALSE(board.previous_board.has_value());

  // The same eye, but both black stones are in atari: White captures them and lives.
  GoBoard eye;
  setup(eye, {".XO..", "XO...", "O...."});
  EXPECT_TRUE(eye.set_stone(1, 1, W));
  EXPECT_EQ(diagram(eye, 3, 3), (std::vector<std::string>{"O.O", ".O.", "O.."}));
  EXPECT_EQ(eye.get_captured_coords("Black"), (std::vector<BoardPoint>{{2, 1}, {1, 2}}));
}

TEST(GoBoardRules, KoRecaptureRejectedUntilPlayedElsewhere) {
  GoBoard board;
  setup(board, {".XO..", "XO.O.", ".XO..", "....."});
  // Black takes the ko at (3,2).
  ASSERT_TRUE(board.set_stone(3, 2, B));
  EXPECT_EQ(board.get_captured_coords("White"), (std::vector<BoardPoint>{{2, 2}}));
  const BoardGrid after_take = board.get_board_state();
  const auto ko_reference = board.previous_board;

  // White's immediate recapture is rejected and changes nothing.
  EXPECT_FALSE(board.set_stone(2, 2, W));
  EXPECT_EQ(board.board, after_take);
  EXPECT_EQ(board.get_captures(), std::make_pair(0, 1));
  EXPECT_EQ(board.previous_board, ko_reference);

  // One move elsewhere by each side, then the recapture is legal.
  ASSERT_TRUE(board.set_stone(10, 10, W));
  ASSERT_TRUE(board.set_stone(12, 12, B));
  EXPECT_TRUE(board.set_stone(2, 2, W));
  EXPECT_EQ(board.get_captured_coords("Black"), (std::vector<BoardPoint>{{3, 2}}));
  // And now Black's immediate retake is the forbidden one.
  EXPECT_FALSE(board.set_stone(3, 2, B));
}

TEST(GoBoardRules, CapturesSeveralGroupsInNeighbourOrder) {
  GoBoard board;
  // White (3,1) captures the black stone on its left and the black pair on its right.
  setup(board, {"OX.XO", ".OOXO", "...O."});
  ASSERT_TRUE(board.set_stone(3, 1, W));
  EXPECT_EQ(diagram(board, 5, 3), (std::vector<std::string>{"O.O.O", ".OO.O", "...O."}));
  const auto black = board.get_captured_coords("Black");
  ASSERT_EQ(black.size(), 3u);
  // The left group is removed before the right group; inside a group the order is free.
  EXPECT_EQ(black[0], (BoardPoint{2, 1}));
  std::vector<BoardPoint> right(black.begin() + 1, black.end());
  std::sort(right.begin(), right.end(), [](auto a, auto b) { return a.y < b.y; });
  EXPECT_EQ(right, (std::vector<BoardPoint>{{4, 1}, {4, 2}}));
}

TEST(GoBoardRules, GroupTouchingTwiceIsCapturedOnce) {
  GoBoard board;
  // The black group wraps around (2,2): it touches the played point from above and the left.
  setup(board, {"XXO..", "X.O..", "OO..."});
  ASSERT_TRUE(board.set_stone(2, 2, W));
  EXPECT_EQ(board.get_captures(), std::make_pair(3, 0));
}

TEST(GoBoardRules, EmptyTextIsNotALibertyAndBorderIsNeverOne) {
  // The black stone's only free neighbour holds the text "Empty": White's move captures it.
  GoBoard corner;
  setup(corner, {"X#", "..", ".."});
  EXPECT_TRUE(corner.set_stone(1, 2, W));
  EXPECT_EQ(corner.get_captured_coords("Black"), (std::vector<BoardPoint>{{1, 1}}));
  EXPECT_TRUE(corner.get_stone(1, 1).is_none());
  EXPECT_TRUE(corner.get_stone(2, 1).is_empty_text());

  // A lone stone on the last line of a small board is captured by its two on-board neighbours.
  GoBoard small(5, 5);
  setup(small, {".....", ".....", ".....", ".....", "...OX"});
  EXPECT_TRUE(small.set_stone(5, 4, W));
  EXPECT_EQ(small.get_captured_coords("Black"), (std::vector<BoardPoint>{{5, 5}}));
}

TEST(GoBoardRules, OffBoardAndOverwrite) {
  GoBoard board(9, 9);
  for (const auto& [x, y] : {std::pair{0, 1}, {1, 0}, {10, 1}, {1, 10}, {-3, 4}}) {
    EXPECT_FALSE(board.set_stone(x, y, B));
    EXPECT_TRUE(board.get_stone(x, y).is_none());
    EXPECT_FALSE(board.get_markup(x, y).has_value());
  }
  board.place_initial_stone(0, 0, "B");  // ignored
  EXPECT_TRUE(board.board.stone(0, 0).is_none());
  // The model does not test occupancy.
  ASSERT_TRUE(board.set_stone(5, 5, B));
  EXPECT_TRUE(board.set_stone(5, 5, W));
  EXPECT_TRUE(board.get_stone(5, 5).is_white());
}

TEST(GoBoardRules, PlaceInitialStoneRejectsOtherColours) {
  GoBoard board;
  for (const char* colour : {"b", "Black", "", "X"}) {
    try {
      board.place_initial_stone(1, 1, colour);
      ADD_FAILURE() << colour;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "color must be 'B' or 'W'");
    }
  }
}

// A literal transcription of the placement rules, with whole-grid copies and a full group
// walk, to check the optimised engine against on random games.
struct ReferenceBoard {
  int n;
  std::vector<std::vector<int>> grid;  // 0 none, 1 black, 2 white
  std::optional<std::vector<std::vector<int>>> previous;
  std::vector<BoardPoint> captured_black, captured_white;

  explicit ReferenceBoard(int size) : n(size), grid(size + 2, std::vector<int>(size + 2, 0)) {}

  bool has_liberty(int sx, int sy, std::vector<BoardPoint>& group) const {
    const int colour = grid[sx][sy];
    std::vector<std::vector<bool>> seen(n + 2, std::vector<bool>(n + 2, false));
    std::vector<BoardPoint> stack{{sx, sy}};
    seen[sx][sy] = true;
    bool liberty = false;
    while (!stack.empty()) {
      const BoardPoint p = stack.back();
      stack.pop_back();
      group.push_back(p);
      for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        const int x = p.x + dx, y = p.y + dy;
        if (x < 1 || y < 1 || x > n || y > n || seen[x][y]) continue;
        if (grid[x][y] == 0) liberty = true;
        if (grid[x][y] == colour) {
          seen[x][y] = true;
          stack.push_back({x, y});
        }
      }
    }
    return liberty;
  }

  bool play(int x, int y, int colour) {
    const auto snapshot = grid;
    const auto cb = captured_black, cw = captured_white;
    grid[x][y] = colour;
    const int opponent = colour == 1 ? 2 : 1;
    for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
      const int nx = x + dx, ny = y + dy;
      if (nx < 1 || ny < 1 || nx > n || ny > n || grid[nx][ny] != opponent) continue;
      std::vector<BoardPoint> group;
      if (has_liberty(nx, ny, group)) continue;
      for (const BoardPoint& p : group) {
        grid[p.x][p.y] = 0;
        (opponent == 1 ? captured_black : captured_white).push_back(p);
      }
    }
    std::vector<BoardPoint> own;
    if (!has_liberty(x, y, own) || (previous && *previous == grid)) {
      grid = snapshot;
      captured_black = cb;
      captured_white = cw;
      return false;
    }
    previous = snapshot;
    return true;
  }
};

// The stones of the playing points of a board as the reference board holds them.
std::vector<std::vector<int>> reference_grid(const StoneLayer& layer) {
  std::vector<std::vector<int>> grid(layer.num_x + 2, std::vector<int>(layer.num_y + 2, 0));
  for (int x = 1; x <= layer.num_x; ++x) {
    for (int y = 1; y <= layer.num_y; ++y) {
      const Stone s = layer.stones[static_cast<std::size_t>(x * (layer.num_y + 2) + y)];
      grid[x][y] = s.is_black() ? 1 : s.is_white() ? 2 : 0;
    }
  }
  return grid;
}

// Random games against the literal transcription, checking the result, the capture lists and
// the ko reference after every move. Between moves the test also writes the grid directly,
// drops the ko reference, takes the grid back by undo and plays on occupied points, so the
// engine's bookkeeping of the ko reference is checked across everything a caller may do.
TEST(GoBoardRules, MatchesReferenceOnRandomGames) {
  std::mt19937 random(20240601);
  for (const int size : {5, 9, 19}) {
    for (int game = 0; game < 20; ++game) {
      GoBoard board(size, size);
      ReferenceBoard reference(size);
      std::uniform_int_distribution<int> coordinate(1, size);
      std::uniform_int_distribution<int> percent(0, 99);
      std::optional<std::vector<std::vector<int>>> saved;
      for (int move = 0; move < size * size * 3; ++move) {
        const int x = coordinate(random), y = coordinate(random);
        const int action = percent(random);
        if (action < 3) {  // a direct write of one point
          const int colour = percent(random) % 3;
          board.board.stone(x, y) = colour == 0 ? Stone::none() : colour == 1 ? B : W;
          reference.grid[x][y] = colour;
          continue;
        }
        if (action < 4) {  // a fresh replay starts without ko reference
          board.previous_board.reset();
          reference.previous.reset();
          continue;
        }
        if (action < 6) {  // save, or go back to the saved grid
          if (saved && action == 5) {
            board.undo();
            reference.grid = *saved;
            saved.reset();
          } else {
            board.save_current_state();
            saved = reference.grid;
          }
          continue;
        }
        if (action >= 10 && !board.get_stone(x, y).is_none()) continue;
        const int colour = move % 2 == 0 ? 1 : 2;
        const bool accepted = board.set_stone(x, y, colour == 1 ? B : W);
        ASSERT_EQ(accepted, reference.play(x, y, colour)) << size << " " << game << " " << move;
        auto sorted = [](std::vector<BoardPoint> v) {
          std::sort(v.begin(), v.end(),
                    [](auto a, auto b) { return std::pair(a.x, a.y) < std::pair(b.x, b.y); });
          return v;
        };
        ASSERT_EQ(sorted(board.captured_black), sorted(reference.captured_black));
        ASSERT_EQ(sorted(board.captured_white), sorted(reference.captured_white));
        ASSERT_EQ(board.previous_board.has_value(), reference.previous.has_value());
        if (reference.previous) {
          ASSERT_EQ(reference_grid(*board.previous_board), *reference.previous)
              << size << " " << game << " " << move;
        }
        ASSERT_EQ(reference_grid(board.board.stone_layer()), reference.grid);
      }
    }
  }
}

TEST(GoBoardState, StarPointsBySize) {
  const auto stars = [](const GoBoard& board) {
    std::vector<BoardPoint> out;
    for (int x = 1; x <= board.num_x(); ++x) {
      for (int y = 1; y <= board.num_y(); ++y) {
        if (board.board.type(x, y) == PointType::HandicapPoint) out.push_back({x, y});
      }
    }
    return out;
  };
  EXPECT_EQ(stars(GoBoard(19, 19)).size(), 9u);
  EXPECT_EQ(stars(GoBoard(13, 13)),
            (std::vector<BoardPoint>{{4, 4}, {4, 10}, {7, 7}, {10, 4}, {10, 10}}));
  EXPECT_EQ(stars(GoBoard(9, 9)),
            (std::vector<BoardPoint>{{3, 3}, {3, 7}, {5, 5}, {7, 3}, {7, 7}}));
  EXPECT_TRUE(stars(GoBoard(19, 17)).empty());
  EXPECT_TRUE(stars(GoBoard(7, 7)).empty());
}

TEST(GoBoardState, ResizeKeepsTheOverlap) {
  GoBoard board;
  board.place_initial_stone(3, 3, "B");
  board.place_initial_stone(9, 9, "W");
  board.place_initial_stone(10, 2, "B");
  board.place_initial_stone(15, 15, "W");
  board.set_markup(2, 9, "Triangle");
  board.set_markup(12, 1, "Label:A");
  board.resize(9, 9);
  EXPECT_EQ(board.num_x(), 9);
  EXPECT_TRUE(board.get_stone(3, 3).is_black());
  EXPECT_TRUE(board.get_stone(9, 9).is_white());
  EXPECT_EQ(board.get_markup(2, 9), "Triangle");
  EXPECT_EQ(board.board.type(5, 5), PointType::HandicapPoint);
  EXPECT_EQ(board.board.type(4, 4), PointType::Empty);
  board.resize(19, 19);
  EXPECT_TRUE(board.get_stone(3, 3).is_black());
  EXPECT_TRUE(board.get_stone(10, 2).is_none());
  EXPECT_TRUE(board.get_stone(15, 15).is_none());
  EXPECT_FALSE(board.get_markup(12, 1).has_value());
  EXPECT_EQ(board.board.type(4, 4), PointType::HandicapPoint);
}

TEST(GoBoardState, ClearBoardAndClearTools) {
  GoBoard capture;
  setup(capture, {"OX"});
  ASSERT_TRUE(capture.set_stone(1, 2, B));
  ASSERT_EQ(capture.get_captures(), std::make_pair(0, 1));
  capture.set_markup(5, 5, "Circle");
  capture.clear_tools();
  EXPECT_TRUE(capture.get_stone(2, 1).is_none());
  EXPECT_FALSE(capture.get_markup(5, 5).has_value());
  EXPECT_TRUE(capture.previous_board.has_value());
  EXPECT_EQ(capture.board.type(4, 4), PointType::HandicapPoint);
  capture.clear_board();
  EXPECT_FALSE(capture.previous_board.has_value());
  EXPECT_EQ(capture.get_captures(), std::make_pair(0, 0));
}

// Clearing skips the markups while none can have been written; every way of writing one counts.
TEST(GoBoardState, ClearingRemovesMarkupsHoweverTheyWereWritten) {
  const std::function<void(GoBoard&)> writers[] = {
      [](GoBoard& b) { b.board.markup(3, 3) = "Square"; },
      [](GoBoard& b) { b.board[3][3].markup = "Square"; },
      [](GoBoard& b) {
        b.board.set_cell(3, 3, Cell{PointType::Empty, Stone::none(), "Square"});
      },
      [](GoBoard& b) {
        GoBoard other;
        other.board.markup(3, 3) = "Square";
        b.set_board_state(other.get_board_state());
      },
      [](GoBoard& b) {
        GoBoard other;
        other.board.markup(3, 3) = "Square";
        b.board = other.board;
      },
  };
  for (const auto& write : writers) {
    GoBoard board;
    board.clear_board();
    write(board);
    ASSERT_EQ(board.get_markup(3, 3), "Square");
    board.clear_board();
    EXPECT_FALSE(board.get_markup(3, 3).has_value());
  }
}

TEST(GoBoardState, UndoRedoMoveOnlyTheGrid) {
  GoBoard board;
  EXPECT_FALSE(board.can_undo());
  board.undo();  // nothing to undo: no effect
  setup(board, {"OX"});
  board.save_current_state();
  ASSERT_TRUE(board.set_stone(9, 9, W));
  ASSERT_TRUE(board.set_stone(1, 2, B));  // captures (1,1)
  const BoardGrid played = board.get_board_state();
  board.undo();
  EXPECT_TRUE(board.get_stone(1, 1).is_white());
  EXPECT_TRUE(board.get_stone(1, 2).is_none());
  EXPECT_TRUE(board.get_stone(9, 9).is_none());
  EXPECT_EQ(board.get_captures(), std::make_pair(0, 1));  // captures are not part of a snapshot
  EXPECT_FALSE(board.can_undo());
  EXPECT_TRUE(board.can_redo());
  board.redo();
  EXPECT_EQ(board.board, played);
  board.undo();
  board.save_current_state();  // a new save empties the redo stack
  EXPECT_FALSE(board.can_redo());
}

TEST(GoBoardState, CapturedCoordsByColourName) {
  GoBoard board;
  setup(board, {"OX"});
  ASSERT_TRUE(board.set_stone(1, 2, B));
  EXPECT_EQ(board.get_captured_coords("White"), (std::vector<BoardPoint>{{1, 1}}));
  EXPECT_TRUE(board.get_captured_coords("W").empty());
  EXPECT_TRUE(board.get_captured_coords("B").empty());
  EXPECT_TRUE(board.get_captured_coords("Black").empty());
}

TEST(GoBoardCoordinates, SgfLetters) {
  EXPECT_EQ(GoBoard::to_sgf_coord(3, 15), "pd");
  EXPECT_EQ(GoBoard::to_sgf_coord(0, 0), "aa");
  using Coord = std::pair<std::optional<int>, std::optional<int>>;
  EXPECT_EQ(GoBoard::from_sgf_coord("pd"), Coord(3, 15));
  EXPECT_EQ(GoBoard::from_sgf_coord("tt"), Coord(19, 19));
  EXPECT_EQ(GoBoard::from_sgf_coord(""), Coord(std::nullopt, std::nullopt));
  EXPECT_EQ(GoBoard::from_sgf_coord("abc"), Coord(std::nullopt, std::nullopt));
}

TEST(GoBoardSave, WritesOneEscapedLine) {
  const auto path = std::filesystem::temp_directory_path() / "vemu_go_board_save_test.sgf";
  GoBoard board(13, 13);
  board.move_history = {{"B", "dd"}, {"W", "jj"}};
  board.save_to_sgf(path, {{"PB", "Lee ]Se\\dol"}, {"komi", "6.5"}, {"handicap", "0"}});
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "(;PB[Lee \\]Se\\\\dol]komi[6.5]handicap[0]SZ[13]KM[6.5];B[dd];W[jj])");

  board.move_history.clear();
  board.save_to_sgf(path, {{"handicap", "2"}});
  std::ifstream again(path, std::ios::binary);
  const std::string second((std::istreambuf_iterator<char>(again)),
                           std::istreambuf_iterator<char>());
  EXPECT_EQ(second, "(;handicap[2]SZ[13]HA[2])");
  std::filesystem::remove(path);

  EXPECT_THROW(board.save_to_sgf(std::filesystem::path("/nonexistent-dir/x.sgf")),
               std::runtime_error);
}

TEST(BoardStateHistory, BoundedWithCursor) {
  BoardState<std::string> state(3);
  EXPECT_EQ(state.history_position(), -1);
  EXPECT_FALSE(state.undo().has_value());
  for (const char* s : {"A", "B", "C", "D"}) state.save_state(s);
  EXPECT_EQ(state.history(), (std::vector<std::string>{"B", "C", "D"}));
  EXPECT_EQ(state.history_position(), 2);
  EXPECT_EQ(state.undo(), "C");
  EXPECT_EQ(state.undo(), "B");
  EXPECT_FALSE(state.undo().has_value());
  EXPECT_EQ(state.redo(), "C");
  state.save_state("E");  // drops D
  EXPECT_EQ(state.history(), (std::vector<std::string>{"B", "C", "E"}));
  EXPECT_FALSE(state.can_redo());
  EXPECT_THROW(BoardState<int>(0), std::invalid_argument);
}

TEST(StoneValues, TextRoundTrip) {
  for (const char* text : {"Black Stone", "White Stone", "Empty", "Move:1", "Move:250"}) {
    EXPECT_EQ(Stone::from_text(text).text(), text);
  }
  EXPECT_TRUE(Stone::from_text(std::nullopt).is_none());
  EXPECT_EQ(Stone::from_text("Move:12").number(), 12);
  for (const char* bad : {"black", "Move:", "Move:x", "Move:-1", ""}) {
    EXPECT_THROW(Stone::from_text(bad), std::invalid_argument) << bad;
  }
}

TEST(BoardGridAccess, CellReferencesWriteThrough) {
  GoBoard board;
  board.board[4][5].stone = Stone::numbered(7);
  board.board[4][5].markup = "Label:x";
  EXPECT_EQ(board.get_stone(4, 5), Stone::numbered(7));
  const Cell cell = board.board[4][4];
  EXPECT_EQ(cell.type, PointType::HandicapPoint);
  board.board[1][1] = Cell{PointType::Stone, B, std::nullopt};
  EXPECT_EQ(board.board.cell(1, 1).type, PointType::Stone);
  EXPECT_THROW(board.board.stone(21, 1), std::out_of_range);
  EXPECT_NO_THROW(board.board.stone(20, 20));  // the border ring is part of the grid
}

}  // namespace
}  // namespace vemu

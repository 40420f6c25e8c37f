#pragma once

#include <QPointF>
#include <QString>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/board/appearance_settings.h"
#include "core/board/go_board.h"
#include "core/board/stone.h"

namespace vemu {

class Canvas;
class SGFNode;

// The options a GoBoardRenderer reads. Entries marked "construction" are read once by the
// constructor; the others are read at every draw_board, so callers change them between draws.
struct BoardRendererSettings {
  std::optional<int> cell_size;            // construction: overrides the constructor's cell size
  std::optional<std::string> board_color;  // construction: grid-area colour when not empty
  bool show_coordinates = true;
  // "Full Board", "Corner", "Side"; any other text is a centre view.
  std::string board_type = "Full Board";
  // Corner: "Top Left", "Top Right", "Bottom Left", "Bottom Right" (any other text is read as
  // "Top Left"). Side: "Left", "Right", "Top", "Bottom" (any other text is read as "Top").
  std::string board_part = "Top Left";
  std::pair<int, int> corner_size{12, 12};  // columns, rows of a corner view
  int side_width = 11;                      // lines shown across a side view
  int center_size = 9;                      // lines shown each way in a centre view
  double border_thickness = 1.0;            // multiplier of the grid line width on the real edges
  std::optional<int> base_board_size;       // construction: stored in base_board_size only
  // "No", "2 side", or any other text for labels on one side.
  std::string coordinates_mode = "2 side";
  bool show_move_numbers = true;
  // 1-based board points in move order, numbered by the move-number overlay.
  std::vector<BoardPoint> move_sequence;
  int move_sequence_start_number = 1;
};

// Draws a GoBoard on a Canvas: the grid area, grid lines with heavier real edges, cut-edge
// stubs of fragment views, star points, plain and numbered stones, markup, coordinate labels and
// the move-number overlay; and converts between canvas pixels and board points.
//
// Point (x, y) of the viewport is drawn at (margin + (x − start_x) × cell_size,
// margin + (y − start_y) × cell_size). Canvas tags: "stone" on stone discs, "text" on the numbers
// of numbered stones, "markup" on markup shapes (and the board-coloured discs under them); the
// other items carry "board" (grid area), "grid", "stub", "star", "coordinate" and "move_number".
// draw_board erases every canvas item, including those other code drew.
//
// The renderer keeps pointers to the canvas and the board; both must outlive it. Its fields are
// public: callers change margin, cell_size, settings and the board between draws.
class GoBoardRenderer {
 public:
  GoBoardRenderer(Canvas* canvas, GoBoard* board, BoardRendererSettings settings = {},
                  int cell_size = 30, int margin = 40);

  Canvas* canvas;
  GoBoard* board;
  BoardRendererSettings settings;
  int cell_size;
  int margin;
  int base_board_size;
  AppearanceSettings appearance;
  // Transformation names applied in order by transform_coordinates (see there).
  std::vector<std::string> transformations;
  // The viewport: first visible column and row (1-based) and the number of visible ones.
  int start_x = 1;
  int start_y = 1;
  int num_x;
  int num_y;

  // Erases every canvas item and draws the whole picture with the current fields and settings.
  // Prints one "[RENDER] viewport=..." line to standard output; when the board holds stones but
  // the fragment view drew none, widens the viewport to the full board and draws every stone.
  void draw_board();

  // Draws one stone centred on canvas position (cx, cy): nothing for none() or "Empty"; a disc of
  // radius cell_size / 2 − 2 (tag "stone"); a numbered stone is black for an odd and white for an
  // even number, with its number in the other colour (tag "text").
  void draw_stone(double cx, double cy, Stone stone);

  // Draws one markup centred on (cx, cy): "Triangle", "Square", "Circle", "Cross" or "Label:"
  // text, in red (a label in the colour that reads on the stone below it, blue on an empty
  // point), over a board-coloured disc hiding the grid crossing when the point holds no stone.
  void draw_markup_at(double cx, double cy, const std::string& markup);

  // Erases the items tagged "markup" and draws the marks of an SGF node: TR, SQ, CR, MA and LB
  // ("point:text"), at points inside the viewport's size, counted from the viewport's origin.
  void draw_markup(const SGFNode& node);

  // "Black Stone", "White Stone" and "Move:" texts go to draw_stone, anything else to
  // draw_markup_at.
  void draw_tool(double cx, double cy, const std::string& tool);

  // The board point nearest to a canvas pixel (halves go to the even neighbour), or absent off
  // the board. The viewport offset and transformations are not applied (full-board views).
  std::optional<BoardPoint> get_board_coordinates(double canvas_x, double canvas_y) const;
  // The canvas position of a board point, or absent off the board.
  std::optional<QPointF> get_canvas_coordinates(int x, int y) const;
  // get_board_coordinates without the bounds test.
  BoardPoint screen_to_board(double px, double py) const;
  // Zero-based (row, column) relative to the viewport, each absent outside the viewport.
  std::pair<std::optional<int>, std::optional<int>> get_board_pos(double px, double py) const;

  // Stores the viewport size, cell size and margin and redraws (draw_board recomputes the
  // viewport from the settings).
  void resize_board(int new_num_x, int new_num_y, int new_cell_size = 30, int new_margin = 40);

  // Absent clears the transformation list; a name is appended to it.
  void set_transformation(const std::optional<std::string>& name);
  // Applies every listed transformation in order: "h_flip", "v_flip", "rot90", "rot180",
  // "rot270", "diag", "anti_diag"; other names change nothing.
  BoardPoint transform_coordinates(int x, int y) const;

  // The star points of the current view: the board's size table for "Full Board", else the
  // 19×19 star points inside the fragment's ranges on a 19-line board.
  std::vector<BoardPoint> get_hoshi_points() const;

 private:
  void compute_viewport();
  void draw_grid();
  void draw_stubs();
  void draw_star_points();
  void draw_stones_and_markup();
  void draw_coordinates();
  void draw_move_numbers();
  bool in_viewport(int x, int y) const;
  QPointF canvas_position(int x, int y) const;
  // The stone shown at the viewport's global point (x, y), transformations applied.
  Stone shown_stone(int x, int y) const;
  // The corner or side part name, unknown names replaced by the default of the view.
  std::string effective_part() const;
};

// The label of the n-th line (1-based) of the screen coordinates: "1".."9", "A".."J" up to 19,
// then the decimal number.
QString coordinate_label(int n);

}  // namespace vemu

/*
 * Draws a Go board, whole or as a cut-out, on a canvas and maps between pixels and points.
 * draw_board() clears the canvas and turns the settings into a viewport, the first line and the
 * number of lines each way, which the later steps read to place grid, stones, markup and labels.
 * Stones and markup are looked up through a list of transformations, so the content turns while
 * the grid stays. Points are 1-based, but the SGF markup and get_board_pos() work with zero-based
 * rows and columns.
 */
#include "gui/board/board_renderer.h"

#include <QFont>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string_view>

#include "core/sgf/sgf_node.h"
#include "core/util/logging.h"
#include "gui/toolkit/canvas.h"

namespace vemu {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// The colour a stone shows: numbered stones are black when odd and white when even.
bool shows_black(Stone stone) {
  return stone.is_black() || (stone.is_numbered() && stone.number() % 2 == 1);
}
bool shows_white(Stone stone) {
  return stone.is_white() || (stone.is_numbered() && stone.number() % 2 == 0);
}
bool is_drawn(Stone stone) { return stone.is_black() || stone.is_white() || stone.is_numbered(); }

QFont arial(int size, bool bold) {
  QFont font(QStringLiteral("Arial"));
  // QFont needs a size above 0, and a very small cell would otherwise give 0: a cell of 2 times
  // 0.43 truncates to 0.
  font.setPointSize(std::max(1, size));
  font.setBold(bold);
  return font;
}

// The nearest integer, halves to the even neighbour, kept inside the int range.
int nearest(double value) {
  const double rounded = std::nearbyint(value);
  // Written as a negated comparison so that NaN, which fails every comparison, also ends here
  // instead of reaching the cast. The cast is undefined for values outside the int range.
  if (!(rounded > INT_MIN)) return INT_MIN;
  if (!(rounded < INT_MAX)) return INT_MAX;
  return static_cast<int>(rounded);
}

// The star points of the three usual square sizes, 1-based; other sizes and boards that are not
// square get an empty list. The lists are static, so the returned reference stays valid.
const std::vector<BoardPoint>& star_points_of(int w, int h) {
  static const std::vector<BoardPoint> none;
  static const std::vector<BoardPoint> nineteen{{4, 4},   {4, 10}, {4, 16},  {10, 4}, {10, 10},
                                                {10, 16}, {16, 4}, {16, 10}, {16, 16}};
  static const std::vector<BoardPoint> thirteen{{4, 4}, {4, 10}, {7, 7}, {10, 4}, {10, 10}};
  static const std::vector<BoardPoint> nine{{3, 3}, {3, 7}, {5, 5}, {7, 3}, {7, 7}};
  if (w != h) return none;
  if (w == 19) return nineteen;
  if (w == 13) return thirteen;
  if (w == 9) return nine;
  return none;
}

}  // namespace

QString coordinate_label(int n) {
  // Nineteen one-character labels: 10 becomes A and 19 becomes J. Numbers outside 1 to 19 are
  // written in decimal.
  static const QString alphabet = QStringLiteral("123456789ABCDEFGHIJ");
  if (n >= 1 && n <= alphabet.size()) return alphabet.mid(n - 1, 1);
  return QString::number(n);
}

// The board must not be null, as its size is read here. A cell size or base board size in the
// settings wins over the argument or the board's height. Both are read from the settings member,
// because the parameter has been moved from; that member must therefore be declared before them.
GoBoardRenderer::GoBoardRenderer(Canvas* canvas_, GoBoard* board_, BoardRendererSettings settings_,
                                 int cell_size_, int margin_)
    : canvas(canvas_),
      board(board_),
      settings(std::move(settings_)),
      cell_size(settings.cell_size.value_or(cell_size_)),
      margin(margin_),
      base_board_size(settings.base_board_size.value_or(board_->num_y())),
      num_x(board_->num_x()),
      num_y(board_->num_y()) {
  // An empty colour string counts as not set and leaves the default in place.
  if (settings.board_color && !settings.board_color->empty()) {
    appearance.board_color = *settings.board_color;
  }
}

// Makes the part fit the board type, so that callers need not handle a mismatch. A Corner with
// part "Left" becomes "Top Left", and any other type with part "Top Left" becomes "Top".
std::string GoBoardRenderer::effective_part() const {
  const std::string& part = settings.board_part;
  if (settings.board_type == "Corner") {
    if (part == "Top Right" || part == "Bottom Left" || part == "Bottom Right") return part;
    return "Top Left";
  }
  if (part == "Left" || part == "Right" || part == "Bottom") return part;
  return "Top";
}

// Sets start_x, start_y, num_x and num_y from the settings. Sizes are clamped to the board, so the
// viewport has at least one line each way and does not reach past the edge. It must run before
// anything that places items by viewport.
void GoBoardRenderer::compute_viewport() {
  const int w = board->num_x();
  const int h = board->num_y();
  const std::string& type = settings.board_type;
  if (type == "Full Board") {
    start_x = 1;
    start_y = 1;
    num_x = w;
    num_y = h;
  } else if (type == "Corner") {
    num_x = std::clamp(settings.corner_size.first, 1, w);
    num_y = std::clamp(settings.corner_size.second, 1, h);
    const std::string part = effective_part();
    start_x = (part == "Top Right" || part == "Bottom Right") ? w - num_x + 1 : 1;
    start_y = (part == "Bottom Left" || part == "Bottom Right") ? h - num_y + 1 : 1;
  } else if (type == "Side") {
    // Clamped to the longer side first, then cut to the side it applies to: a width of 11 on a
    // board 13 wide and 9 high shows 11 columns at the left, but 9 rows at the top.
    const int width = std::clamp(settings.side_width, 1, std::max(w, h));
    const std::string part = effective_part();
    if (part == "Left" || part == "Right") {
      num_x = std::min(width, w);
      num_y = h;
      start_x = part == "Right" ? w - num_x + 1 : 1;
      start_y = 1;
    } else {
      num_x = w;
      num_y = std::min(width, h);
      start_x = 1;
      start_y = part == "Bottom" ? h - num_y + 1 : 1;
    }
  } else {
    const int c = std::clamp(settings.center_size, 1, std::min(w, h));
    num_x = c;
    num_y = c;
    start_x = (w - c) / 2 + 1;
    start_y = (h - c) / 2 + 1;
  }
}

bool GoBoardRenderer::in_viewport(int x, int y) const {
  return x >= start_x && x < start_x + num_x && y >= start_y && y < start_y + num_y;
}

// The first viewport line lies on the margin: with margin 30, cell size 25 and start_x 10, column
// 12 is at 30 + 2 * 25 = 80. Points outside the viewport are not refused, so callers check
// in_viewport() where that matters.
QPointF GoBoardRenderer::canvas_position(int x, int y) const {
  return {static_cast<double>(margin + (x - start_x) * cell_size),
          static_cast<double>(margin + (y - start_y) * cell_size)};
}

// Takes a point as seen on screen and reads the board at its transformed place.
Stone GoBoardRenderer::shown_stone(int x, int y) const {
  const BoardPoint p = transform_coordinates(x, y);
  return board->get_stone(p.x, p.y);
}

void GoBoardRenderer::draw_board() {
  canvas->delete_all();
  // Comes before the drawing steps because they all read the viewport. The grid is then drawn
  // before the stones and markup that have to cover its lines.
  compute_viewport();
  draw_grid();
  draw_stubs();
  draw_star_points();
  draw_stones_and_markup();
  if (settings.show_coordinates) draw_coordinates();
  if (settings.show_move_numbers) {
    // The overlay is an extra: when it throws, the failure is logged and the board drawn so far
    // stays.
    try {
      draw_move_numbers();
    } catch (const std::exception& e) {
      log("renderer").warn("Move-number overlay failed: {}", e.what());
    }
  }
}

void GoBoardRenderer::draw_grid() {
  const double left = margin;
  const double top = margin;
  const double right = margin + (num_x - 1) * cell_size;
  const double bottom = margin + (num_y - 1) * cell_size;
  canvas->create_rectangle(left, top, right, bottom,
                           {.fill = q(appearance.board_color), .outline = "", .tags = {"board"}});
  const QString line_color = q(appearance.line_color);
  const double inner = appearance.grid_line_width;
  const double edge = appearance.grid_line_width * settings.border_thickness;
  for (int i = 0; i < num_x; ++i) {
    const int x = start_x + i;
    const double px = margin + i * cell_size;
    const bool real_edge = x == 1 || x == board->num_x();
    canvas->create_line(px, top, px, bottom,
                        {.fill = line_color, .width = real_edge ? edge : inner, .tags = {"grid"}});
  }
  for (int j = 0; j < num_y; ++j) {
    const int y = start_y + j;
    const double py = margin + j * cell_size;
    const bool real_edge = y == 1 || y == board->num_y();
    canvas->create_line(left, py, right, py,
                        {.fill = line_color, .width = real_edge ? edge : inner, .tags = {"grid"}});
  }
}

// Continues the grid by half a cell past each cut side, to show that the board goes on there. A
// side that is a true edge gets no stubs, so a full board has none.
void GoBoardRenderer::draw_stubs() {
  const QString line_color = q(appearance.line_color);
  const double half = cell_size / 2.0;
  const double left = margin;
  const double top = margin;
  const double right = margin + (num_x - 1) * cell_size;
  const double bottom = margin + (num_y - 1) * cell_size;
  const ItemOptions stub{.fill = line_color, .width = 1, .tags = {"stub"}};
  if (start_x > 1) {
    for (int j = 0; j < num_y; ++j) {
      canvas->create_line(left, top + j * cell_size, left - half, top + j * cell_size, stub);
    }
  }
  if (start_x + num_x - 1 < board->num_x()) {
    for (int j = 0; j < num_y; ++j) {
      canvas->create_line(right, top + j * cell_size, right + half, top + j * cell_size, stub);
    }
  }
  if (start_y > 1) {
    for (int i = 0; i < num_x; ++i) {
      canvas->create_line(left + i * cell_size, top, left + i * cell_size, top - half, stub);
    }
  }
  if (start_y + num_y - 1 < board->num_y()) {
    for (int i = 0; i < num_x; ++i) {
      canvas->create_line(left + i * cell_size, bottom, left + i * cell_size, bottom + half, stub);
    }
  }
}

// Picks the star points for the shown part. A full board uses the list for its own size; a part
// filters the 19×19 points by the range of lines it shows. Sizes need no clamping here, since a
// range wider than the board lets in no further points.
std::vector<BoardPoint> GoBoardRenderer::get_hoshi_points() const {
  const std::string& type = settings.board_type;
  if (type == "Full Board") return star_points_of(board->num_x(), board->num_y());
  int x_min = 1;
  int x_max = 19;
  int y_min = 1;
  int y_max = 19;
  if (type == "Corner") {
    const auto [cw, ch] = settings.corner_size;
    const std::string part = effective_part();
    const bool right = part == "Top Right" || part == "Bottom Right";
    const bool low = part == "Bottom Left" || part == "Bottom Right";
    x_min = right ? 20 - cw : 1;
    x_max = right ? 19 : cw;
    y_min = low ? 20 - ch : 1;
    y_max = low ? 19 : ch;
  } else if (type == "Side") {
    const int sw = settings.side_width;
    const std::string part = effective_part();
    if (part == "Left") x_max = sw;
    if (part == "Right") x_min = 20 - sw;
    if (part == "Top") y_max = sw;
    if (part == "Bottom") y_min = 20 - sw;
  } else {
    const int c = settings.center_size;
    const int s = (19 - c) / 2 + 1;
    x_min = y_min = s;
    x_max = y_max = s + c - 1;
  }
  std::vector<BoardPoint> points;
  for (const BoardPoint& p : star_points_of(19, 19)) {
    if (p.x >= x_min && p.x <= x_max && p.y >= y_min && p.y <= y_max) points.push_back(p);
  }
  return points;
}

void GoBoardRenderer::draw_star_points() {
  const ItemOptions dot{.fill = q(appearance.line_color), .outline = "", .tags = {"star"}};
  for (const BoardPoint& p : get_hoshi_points()) {
    // A fragment of a board other than 19×19 may filter in points it does not show.
    if (!in_viewport(p.x, p.y)) continue;
    const QPointF c = canvas_position(p.x, p.y);
    canvas->create_oval(c.x() - 3, c.y() - 3, c.x() + 3, c.y() + 3, dot);
  }
}

// Goes through the viewport and draws each point's stone and then its markup, so that the markup
// lies on the stone. It also gathers figures for the log line, and these decide whether the
// fallback at the end is needed.
void GoBoardRenderer::draw_stones_and_markup() {
  int drawn = 0;
  std::string sample;
  int sampled = 0;
  for (int x = start_x; x < start_x + num_x; ++x) {
    for (int y = start_y; y < start_y + num_y; ++y) {
      // The loop runs over screen points; content comes from the transformed point, while the
      // position comes from the untransformed one.
      const BoardPoint source = transform_coordinates(x, y);
      const Stone stone = board->get_stone(source.x, source.y);
      const QPointF c = canvas_position(x, y);
      if (is_drawn(stone)) {
        draw_stone(c.x(), c.y(), stone);
        ++drawn;
        // The log line names the first ten stones at most, which keeps it short on a full board.
        if (sampled < 10) {
          if (sampled > 0) sample += ", ";
          sample += "(" + std::to_string(x) + "," + std::to_string(y) + "," +
                    stone.text().value_or("") + ")";
          ++sampled;
        }
      }
      const std::optional<std::string> markup = board->get_markup(source.x, source.y);
      if (markup && !markup->empty()) draw_markup_at(c.x(), c.y(), *markup);
    }
  }

  const int w = board->num_x();
  const int h = board->num_y();
  int black = 0;
  int white = 0;
  // Counts the whole board, not just the viewport, so that stones lying wholly outside the shown
  // part can be noticed below.
  for (int x = 1; x <= w; ++x) {
    for (int y = 1; y <= h; ++y) {
      const Stone stone = board->get_stone(x, y);
      black += shows_black(stone) ? 1 : 0;
      white += shows_white(stone) ? 1 : 0;
    }
  }
  std::printf("[RENDER] viewport=(%d, %d, %d, %d) drawn=%d black=%d white=%d sample=[%s]\n",
              start_x, start_y, num_x, num_y, drawn, black, white, sample.c_str());

  // The fallback runs only if the board has stones, none of them was drawn and the viewport hides
  // part of the board.
  if (black + white == 0 || drawn > 0 || (num_x >= w && num_y >= h)) return;
  try {
    std::printf("[RENDER] Fallback expand viewport -> full board\n");
    // Widened before the stones are placed, because canvas_position() counts from start_x and
    // start_y. The wider viewport stays in force for the labels and move numbers drawn afterwards,
    // until compute_viewport() runs again.
    start_x = 1;
    start_y = 1;
    num_x = w;
    num_y = h;
    for (int x = 1; x <= w; ++x) {
      for (int y = 1; y <= h; ++y) {
        const Stone stone = board->get_stone(x, y);
        if (!is_drawn(stone)) continue;
        const QPointF c = canvas_position(x, y);
        draw_stone(c.x(), c.y(), stone);
      }
    }
  } catch (const std::exception& e) {
    log("renderer").warn("Fallback drawing failed: {}", e.what());
  }
}

void GoBoardRenderer::draw_stone(double cx, double cy, Stone stone) {
  if (!is_drawn(stone)) return;
  // Two pixels less than half a cell, so stones on neighbouring points stay 4 pixels apart: a cell
  // of 30 gives a radius of 13.
  const double r = cell_size / 2.0 - 2;
  const QString black = q(appearance.black_stone_color);
  const QString white = q(appearance.white_stone_color);
  const double width = appearance.stone_outline_width;
  if (stone.is_black()) {
    canvas->create_oval(cx - r, cy - r, cx + r, cy + r,
                        {.fill = black, .outline = black, .width = width, .tags = {"stone"}});
    return;
  }
  if (stone.is_white()) {
    canvas->create_oval(cx - r, cy - r, cx + r, cy + r,
                        {.fill = white, .outline = "black", .width = width, .tags = {"stone"}});
    return;
  }
  const long long n = stone.number();
  const bool odd = n % 2 == 1;
  canvas->create_oval(
      cx - r, cy - r, cx + r, cy + r,
      {.fill = odd ? black : white, .outline = "black", .width = width, .tags = {"stone"}});
  const QString digits = QString::number(n);
  // Longer numbers get a smaller font so that they fit in the stone: with a cell of 40 the sizes
  // are 17, 16 and 12 for one, two and three or more digits.
  const double factor = digits.size() == 1 ? 0.43 : digits.size() == 2 ? 0.41 : 0.3;
  canvas->create_text(cx, cy, digits,
                      {.fill = odd ? white : black,
                       .font = arial(static_cast<int>(cell_size * factor), true),
                       .tags = {"text"}});
}

// Draws one mark around a pixel position. The point is worked out back from the pixels, to learn
// whether a stone lies under the mark. A position off the viewport counts as having no stone,
// which lets draw_tool() use it anywhere on the canvas. An unknown markup name draws no shape.
void GoBoardRenderer::draw_markup_at(double cx, double cy, const std::string& markup) {
  constexpr std::string_view kLabel = "Label:";
  const bool is_label = markup.starts_with(kLabel);
  const int x = nearest((cx - margin) / cell_size) + start_x;
  const int y = nearest((cy - margin) / cell_size) + start_y;
  const bool on_point = in_viewport(x, y);
  const Stone under = on_point ? shown_stone(x, y) : Stone::none();

  // The marks reach h pixels from the centre, a fifth of the cell: a cell of 30 gives s = 12 and h
  // = 6, so a square is 12 pixels wide.
  const double s = cell_size / 2.0 * 0.8;
  const double h = s / 2;
  // On an empty point a disc in the board colour hides the crossing lines, so that the mark can be
  // read. On a stone it would only spoil the stone.
  if (on_point && !is_drawn(under)) {
    canvas->create_oval(cx - h, cy - h, cx + h, cy + h,
                        {.fill = q(appearance.board_color), .outline = "", .tags = {"markup"}});
  }
  const ItemOptions red{.fill = "", .outline = "red", .width = 2, .tags = {"markup"}};
  if (is_label) {
    const std::string text = markup.substr(kLabel.size());
    if (text.empty()) return;
    // Blue on an empty point; on a stone the label takes the opposite stone colour, so that it
    // stands out.
    QString color = QStringLiteral("blue");
    if (shows_black(under)) color = q(appearance.white_stone_color);
    if (shows_white(under)) color = q(appearance.black_stone_color);
    canvas->create_text(cx, cy, q(text),
                        {.fill = color,
                         .font = arial(static_cast<int>(cell_size * 0.5), false),
                         .tags = {"markup"}});
  } else if (markup == "Triangle") {
    canvas->create_polygon({cx, cy - h, cx - h, cy + h, cx + h, cy + h}, red);
  } else if (markup == "Square") {
    canvas->create_rectangle(cx - h, cy - h, cx + h, cy + h, red);
  } else if (markup == "Circle") {
    canvas->create_oval(cx - h, cy - h, cx + h, cy + h, red);
  } else if (markup == "Cross") {
    const ItemOptions line{.fill = "red", .width = 2, .tags = {"markup"}};
    canvas->create_line(cx - h, cy - h, cx + h, cy + h, line);
    canvas->create_line(cx - h, cy + h, cx + h, cy - h, line);
  }
}

void GoBoardRenderer::draw_markup(const SGFNode& node) {
  // Removes the earlier marks first, or repeated calls would pile them up. Marks from
  // draw_stones_and_markup() carry the same tag and go too.
  canvas->delete_tag(QStringLiteral("markup"));
  const auto draw_at = [this](std::string_view point, const std::string& shape) {
    const auto [row, col] = GoBoard::from_sgf_coord(point);
    // Row and column are zero-based and counted from the margin. A point that gave no row or
    // column, or that lies beyond the shown lines, is skipped; the null checks must come before
    // the values are read.
    if (!row || !col || *col < 0 || *col >= num_x || *row < 0 || *row >= num_y) return;
    draw_markup_at(margin + *col * cell_size, margin + *row * cell_size, shape);
  };
  static const std::pair<const char*, const char*> shapes[] = {
      {"TR", "Triangle"}, {"SQ", "Square"}, {"CR", "Circle"}, {"MA", "Cross"}};
  for (const auto& [id, shape] : shapes) {
    for (std::string_view value : node.values(id)) draw_at(value, shape);
  }
  for (std::string_view value : node.values("LB")) {
    // Splits at the first colon only, so the text may hold further colons: "dd:a:b" puts "a:b" at
    // dd. A value without a colon has no text to show and is skipped.
    const std::size_t colon = value.find(':');
    if (colon == std::string_view::npos) continue;
    draw_at(value.substr(0, colon), "Label:" + std::string(value.substr(colon + 1)));
  }
}

// Draws a tool's picture at a free pixel position. The two stone names and "Move:" texts become
// stones, and everything else is handed on as markup.
void GoBoardRenderer::draw_tool(double cx, double cy, const std::string& tool) {
  if (tool == "Black Stone" || tool == "White Stone" || tool.starts_with("Move:")) {
    draw_stone(cx, cy, Stone::from_text(tool));
  } else {
    draw_markup_at(cx, cy, tool);
  }
}

// Chooses the sides that get labels, then the numbering, then the positions. Apart from the full
// board, a side is labelled only where the viewport touches the true edge.
void GoBoardRenderer::draw_coordinates() {
  const std::string& mode = settings.coordinates_mode;
  if (mode == "No") return;
  const bool two_side = mode == "2 side";
  const int w = board->num_x();
  const int h = board->num_y();
  const int end_x = start_x + num_x - 1;
  const int end_y = start_y + num_y - 1;
  const bool at_left = start_x == 1;
  const bool at_right = end_x == w;
  const bool at_top = start_y == 1;
  const bool at_bottom = end_y == h;
  const std::string& type = settings.board_type;
  const bool full = type == "Full Board";
  const bool counted = type == "Corner" || type == "Side";

  bool left = at_left;
  // In one-sided mode the right is used only when the left edge is cut off, and the bottom only
  // when the top is. A viewport that reaches both edges is labelled once, at the left or the top.
  bool right = two_side ? at_right : at_right && !at_left;
  bool top = at_top;
  bool bottom = two_side ? at_bottom : at_bottom && !at_top;
  // A full board touches all four edges, so the rule above would choose left and top; this
  // replaces it with left and bottom, or all four sides in two-sided mode.
  if (full) {
    left = true;
    bottom = true;
    right = two_side;
    top = two_side;
  }
  const auto column_label = [&](int x) {
    if (!counted) return coordinate_label(x);
    // Corners and sides count from the true edge inwards. With columns 10 to 19 at the right,
    // column 19 is labelled 1 and column 10 is the tenth, labelled A. Other types use the board's
    // own numbers.
    return coordinate_label(at_right && !at_left ? end_x - x + 1 : x - start_x + 1);
  };
  const auto row_label = [&](int y) {
    if (!counted) return coordinate_label(y);
    return coordinate_label(at_bottom && !at_top ? end_y - y + 1 : y - start_y + 1);
  };

  const ItemOptions label{.fill = "black", .font = arial(10, false), .tags = {"coordinate"}};
  // The labels stand beyond the stones of the outer lines, so that no stone covers them: their
  // centres lie 9 pixels (sideways) or 11 pixels (above and below, for the taller text) past a
  // stone's edge, and at least 15 pixels from the line; 10 pixels more where a cut edge's stubs
  // are drawn.
  const double stone_radius = cell_size / 2.0 - 2;
  // With a cell of 30 the radius is 13, so the distances are 22 and 24; with a cell of 12 the
  // radius is 4 and both come to the minimum of 15.
  const double side = std::max(15.0, stone_radius + 9);
  const double above = std::max(15.0, stone_radius + 11);
  const double left_x = margin - side - (start_x > 1 ? 10 : 0);
  const double right_x = margin + (num_x - 1) * cell_size + side + (end_x < w ? 10 : 0);
  const double top_y = margin - above;
  const double bottom_y = margin + (num_y - 1) * cell_size + above;
  for (int y = start_y; y <= end_y; ++y) {
    const double py = margin + (y - start_y) * cell_size;
    if (left) canvas->create_text(left_x, py, row_label(y), label);
    if (right) canvas->create_text(right_x, py, row_label(y), label);
  }
  for (int x = start_x; x <= end_x; ++x) {
    const double px = margin + (x - start_x) * cell_size;
    if (top) canvas->create_text(px, top_y, column_label(x), label);
    if (bottom) canvas->create_text(px, bottom_y, column_label(x), label);
  }
}

void GoBoardRenderer::draw_move_numbers() {
  // Small cells keep a readable size: a cell of 20 gives 7, which is raised to 8.
  const ItemOptions base{.font = arial(std::max(8, static_cast<int>(cell_size * 0.38)), true),
                         .tags = {"move_number"}};
  int number = settings.move_sequence_start_number;
  for (const BoardPoint& p : settings.move_sequence) {
    // Counts on even for moves that are skipped below, so that each shown number matches the
    // move's place in the sequence. From a start of 5, the third move is 7 whether or not the
    // second is shown.
    const int n = number++;
    if (!in_viewport(p.x, p.y)) continue;
    const Stone stone = board->get_stone(p.x, p.y);
    // A point without a stone, for instance after a capture, gets no number.
    if (!is_drawn(stone)) continue;
    ItemOptions options = base;
    options.fill =
        q(shows_black(stone) ? appearance.white_stone_color : appearance.black_stone_color);
    const QPointF c = canvas_position(p.x, p.y);
    canvas->create_text(c.x(), c.y(), QString::number(n), options);
  }
}

BoardPoint GoBoardRenderer::screen_to_board(double px, double py) const {
  const int x = nearest((px - margin) / cell_size);
  const int y = nearest((py - margin) / cell_size);
  // Adding 1 to INT_MAX would overflow, so a position clamped by nearest() stays as it is.
  return {x == INT_MAX ? x : x + 1, y == INT_MAX ? y : y + 1};
}

std::optional<BoardPoint> GoBoardRenderer::get_board_coordinates(double canvas_x,
                                                                 double canvas_y) const {
  // A click up to half a cell outside the outer lines still rounds to a point on the board;
  // further out there is no result.
  const BoardPoint p = screen_to_board(canvas_x, canvas_y);
  if (p.x < 1 || p.y < 1 || p.x > board->num_x() || p.y > board->num_y()) return std::nullopt;
  return p;
}

std::optional<QPointF> GoBoardRenderer::get_canvas_coordinates(int x, int y) const {
  if (x < 1 || y < 1 || x > board->num_x() || y > board->num_y()) return std::nullopt;
  return QPointF(margin + (x - 1) * cell_size, margin + (y - 1) * cell_size);
}

// Gives the row first and then the column, both zero-based within the shown lines. Each is checked
// by itself, so a position left of the board but level with a row has a row and no column.
std::pair<std::optional<int>, std::optional<int>> GoBoardRenderer::get_board_pos(double px,
                                                                                 double py) const {
  const int row = nearest((py - margin) / cell_size);
  const int col = nearest((px - margin) / cell_size);
  std::pair<std::optional<int>, std::optional<int>> result;
  if (row >= 0 && row < num_y) result.first = row;
  if (col >= 0 && col < num_x) result.second = col;
  return result;
}

void GoBoardRenderer::resize_board(int new_num_x, int new_num_y, int new_cell_size,
                                   int new_margin) {
  num_x = new_num_x;
  num_y = new_num_y;
  cell_size = new_cell_size;
  margin = new_margin;
  draw_board();
}

// Names add up over several calls, and no name clears the list. Nothing is redrawn here; the
// change shows at the next draw_board().
void GoBoardRenderer::set_transformation(const std::optional<std::string>& name) {
  if (!name) {
    transformations.clear();
    return;
  }
  transformations.push_back(*name);
}

// Applies the names in the order they were added, each to the result of the one before. On 19×19,
// rot90 turns (3, 5) into (15, 3), and a following h_flip makes that (15, 17). An unknown name
// leaves the point as it is.
BoardPoint GoBoardRenderer::transform_coordinates(int x, int y) const {
  const int w = board->num_x();
  const int h = board->num_y();
  for (const std::string& name : transformations) {
    // Both old values are kept because some cases swap the axes: without them y would be worked
    // out from the new x.
    const int ox = x;
    const int oy = y;
    if (name == "h_flip") {
      y = h - oy + 1;
    } else if (name == "v_flip") {
      x = w - ox + 1;
    } else if (name == "rot90") {
      x = h - oy + 1;
      y = ox;
    } else if (name == "rot180") {
      x = w - ox + 1;
      y = h - oy + 1;
    } else if (name == "rot270") {
      x = oy;
      y = w - ox + 1;
    } else if (name == "diag") {
      x = oy;
      y = ox;
    } else if (name == "anti_diag") {
      x = h - oy + 1;
      y = w - ox + 1;
    }
  }
  return {x, y};
}

}  // namespace vemu

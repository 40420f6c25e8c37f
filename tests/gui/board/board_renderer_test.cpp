/*
 * Tests how a Go board is drawn on a canvas and how pixels map back to board points. The tests set
 * stones, markup or settings, call draw, then look up canvas items by tag and compare their pixel
 * positions, colours and fonts. Points count from 1, so with the default geometry line n lies at
 * pixel 40 + (n - 1) * 30. Settings are read when drawing, so a change shows after the next draw.
 * The renderer also prints a trace line, which some tests check.
 */
#include "gui/board/board_renderer.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "core/sgf/sgf_parser.h"
#include "gui/toolkit/canvas.h"

namespace vemu {
namespace {

// A canvas, a board and a renderer with the default geometry (cell 30, margin 40).
class RendererTest : public ::testing::Test {
 protected:
  // The trace goes to standard output, so it is captured around the call. Each draw replaces the
  // earlier trace.
  void draw() {
    testing::internal::CaptureStdout();
    renderer.draw_board();
    trace = testing::internal::GetCapturedStdout();
  }
  // The items with `tag` whose centre is the canvas position (cx, cy).
  std::vector<CanvasItemInfo> items_at(const QString& tag, double cx, double cy) const {
    std::vector<CanvasItemInfo> found;
    for (ItemId id : canvas.find_withtag(tag)) {
      const CanvasItemInfo info = canvas.item(id);
      const std::vector<double>& c = info.coords;
      // Four coordinates are the two corners of a box, whose middle is taken. Other items are
      // placed by their first pair: the position of a text, or the first corner of a polygon.
      const double x = c.size() == 4 ? (c[0] + c[2]) / 2 : c[0];
      const double y = c.size() == 4 ? (c[1] + c[3]) / 2 : c[1];
      if (std::abs(x - cx) < 0.01 && std::abs(y - cy) < 0.01) found.push_back(info);
    }
    return found;
  }
  std::vector<QString> texts(const QString& tag) const {
    std::vector<QString> result;
    for (ItemId id : canvas.find_withtag(tag)) result.push_back(canvas.item(id).text);
    return result;
  }

  Canvas canvas{nullptr, 700, 700};
  GoBoard board;
  // The renderer keeps pointers to the canvas and the board, so it is declared after them and
  // destroyed before them.
  GoBoardRenderer renderer{&canvas, &board};
  std::string trace;
};

TEST_F(RendererTest, ClickPixelsMapToPointsWithHalvesToEven) {
  struct Case {
    double px;
    double py;
    std::optional<BoardPoint> expected;
  };
  // The offset from the margin is divided by 30 and rounded, with halves going to the even number.
  // Pixel 55 gives 0.5, rounded to 0, so column 1; pixel 85 gives 1.5, rounded to 2, so column 3.
  // Pixel 595 gives 18.5 and still reaches column 19, while 596 falls off the board.
  const Case cases[] = {
      {54, 40, BoardPoint{1, 1}},     {56, 40, BoardPoint{2, 1}}, {55, 40, BoardPoint{1, 1}},
      {85, 40, BoardPoint{3, 1}},     {25, 40, BoardPoint{1, 1}}, {24, 40, std::nullopt},
      {40, 55, BoardPoint{1, 1}},     {40, 56, BoardPoint{1, 2}}, {580, 580, BoardPoint{19, 19}},
      {595, 580, BoardPoint{19, 19}}, {596, 580, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(renderer.get_board_coordinates(c.px, c.py), c.expected) << c.px << "," << c.py;
  }
  // This conversion does not check the range, so the pixel refused above comes back as column 0.
  EXPECT_EQ(renderer.screen_to_board(24, 40), (BoardPoint{0, 1}));
  EXPECT_EQ(renderer.get_canvas_coordinates(2, 3), QPointF(70, 100));
  EXPECT_EQ(renderer.get_canvas_coordinates(20, 3), std::nullopt);
  // The pair is row first, then column, both from 0. The y of 86 gives 1.53 and rounds to row 2,
  // and the x of 55 gives 0.5 and rounds to column 0. A coordinate off the board is left empty on
  // its own.
  EXPECT_EQ(renderer.get_board_pos(55, 86),
            (std::pair<std::optional<int>, std::optional<int>>{2, 0}));
  EXPECT_EQ(renderer.get_board_pos(-10, 40).second, std::nullopt);

  // A real click on the canvas goes through the same conversion.
  canvas.show();
  std::optional<BoardPoint> clicked;
  QObject::connect(&canvas, &Canvas::clicked,
                   [&](int x, int y) { clicked = renderer.get_board_coordinates(x, y); });
  // The event goes to the viewport, the child widget of a scrolling view that receives the mouse.
  QTest::mouseClick(canvas.viewport(), Qt::LeftButton, {}, QPoint(56, 40));
  EXPECT_EQ(clicked, (BoardPoint{2, 1}));
}

TEST_F(RendererTest, NumberedStonesTakeParityColoursAndDigitFontSizes) {
  renderer.cell_size = 50;
  struct Case {
    long long number;
    const char* disc;
    const char* digits;
    int font_size;
  };
  // Odd numbers are black stones with white digits and even numbers the reverse. The font shrinks
  // as digits are added, from 21 to 20 to 15, so that the number fits the disc.
  const Case cases[] = {{7, "#000000", "#FFFFFF", 21},
                        {12, "#FFFFFF", "#000000", 20},
                        {105, "#000000", "#FFFFFF", 15}};
  double cx = 100;
  for (const Case& c : cases) {
    renderer.draw_stone(cx, 100, Stone::numbered(c.number));
    const auto discs = items_at("stone", cx, 100);
    const auto numbers = items_at("text", cx, 100);
    ASSERT_EQ(discs.size(), 1u);
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_EQ(discs[0].fill, c.disc);
    EXPECT_EQ(discs[0].outline, "black");
    // With cells of 50 pixels the radius is 23, so the box runs from 77 to 123 around the centre
    // at 100.
    EXPECT_EQ(discs[0].coords, (std::vector<double>{cx - 23, 77, cx + 23, 123}));
    EXPECT_EQ(numbers[0].text, QString::number(c.number));
    EXPECT_EQ(numbers[0].fill, c.digits);
    EXPECT_EQ(numbers[0].font.family(), "Arial");
    EXPECT_TRUE(numbers[0].font.bold());
    EXPECT_EQ(numbers[0].font.pointSize(), c.font_size) << c.number;
    // Moving by two cells keeps the discs apart, so each lookup finds just the stone of its own
    // case.
    cx += 100;
  }
  // Plain stones: a black outline on white, the stone's own colour on black; nothing for "Empty".
  renderer.draw_stone(500, 500, Stone::white());
  renderer.draw_stone(600, 500, Stone::black());
  renderer.draw_stone(650, 500, Stone::empty_text());
  renderer.draw_stone(650, 500, Stone::none());
  EXPECT_EQ(items_at("stone", 500, 500)[0].outline, "black");
  EXPECT_EQ(items_at("stone", 600, 500)[0].outline, "#000000");
  EXPECT_TRUE(items_at("stone", 650, 500).empty());
}

TEST_F(RendererTest, LabelsAndMarkupOverEmptyPointsAndStones) {
  // Points 3, 4, 5 and 7 lie at pixels 100, 130, 160 and 220, the positions looked up below. The
  // label colour depends on what is underneath: blue on an empty point, white on black and black
  // on white.
  board.board.markup(3, 3) = "Label:A";
  board.board.markup(4, 4) = "Label:B";
  board.board.stone(4, 4) = Stone::black();
  board.board.markup(5, 5) = "Label:C";
  board.board.stone(5, 5) = Stone::white();
  board.board.markup(7, 7) = "Triangle";
  draw();

  const auto a = items_at("markup", 100, 100);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].type, ItemType::Oval);  // the disc hiding the grid crossing comes first
  EXPECT_EQ(a[0].fill, "#E8B06F");
  EXPECT_EQ(a[0].outline, "");
  EXPECT_EQ(a[0].coords, (std::vector<double>{94, 94, 106, 106}));
  EXPECT_EQ(a[1].text, "A");
  EXPECT_EQ(a[1].fill, "blue");
  EXPECT_EQ(a[1].font.pointSize(), 15);

  const auto b = items_at("markup", 130, 130);
  ASSERT_EQ(b.size(), 1u);  // no disc on a stone
  EXPECT_EQ(b[0].fill, "#FFFFFF");
  const auto c = items_at("markup", 160, 160);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].fill, "#000000");

  const auto triangle = items_at("markup", 220, 220);
  ASSERT_EQ(triangle.size(), 1u);  // the disc is centred, the polygon's first point is the apex
  EXPECT_EQ(triangle[0].fill, "#E8B06F");
  std::vector<CanvasItemInfo> polygons;
  // The triangle is searched for by type, because items_at would place it by its apex at (220,
  // 214) and not by the centre of the point.
  for (ItemId id : canvas.find_withtag("markup")) {
    if (canvas.item(id).type == ItemType::Polygon) polygons.push_back(canvas.item(id));
  }
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_EQ(polygons[0].coords, (std::vector<double>{220, 214, 214, 226, 226, 226}));
  EXPECT_EQ(polygons[0].outline, "red");
  EXPECT_EQ(polygons[0].fill, "");
  EXPECT_EQ(polygons[0].width, 2.0);
}

TEST_F(RendererTest, DrawMarkupReadsAnSgfNode) {
  draw();
  // This stands for markup left from an earlier node. It is added after the draw, which would have
  // erased it, and draw_markup must remove it before drawing its own items.
  canvas.create_rectangle(0, 0, 5, 5, {.tags = {"markup"}});
  const auto root = SGFParser::read_tree("(;TR[aa][cb]SQ[bb]LB[dd:X]MA[zz])");
  ASSERT_TRUE(root);
  renderer.draw_markup(*root);
  int polygons = 0;
  int rectangles = 0;
  QStringList labels;
  for (ItemId id : canvas.find_withtag("markup")) {
    const CanvasItemInfo info = canvas.item(id);
    polygons += info.type == ItemType::Polygon ? 1 : 0;
    rectangles += info.type == ItemType::Rectangle ? 1 : 0;
    if (info.type == ItemType::Text) labels << info.text;
  }
  // The two TR points give two triangles. A leftover rectangle would raise the next count to 2, as
  // SQ has one point.
  EXPECT_EQ(polygons, 2);
  EXPECT_EQ(rectangles, 1);  // the old markup item is gone, "zz" is off the board
  EXPECT_EQ(labels, QStringList{"X"});
  // "cb" is column 2, row 1 (zero-based): a board-coloured disc centred there.
  const auto cb = items_at("markup", 100, 70);
  ASSERT_EQ(cb.size(), 1u);
  EXPECT_EQ(cb[0].type, ItemType::Oval);
}

TEST(RendererStarPoints, CountPerBoardSize) {
  struct Case {
    int w;
    int h;
    std::size_t stars;
  };
  // Star points appear on the square sizes 19, 13 and 9. A 15x15 board has none, and neither does
  // 19x17, although one of its sides is 19.
  for (const Case& c :
       {Case{19, 19, 9}, Case{13, 13, 5}, Case{9, 9, 5}, Case{15, 15, 0}, Case{19, 17, 0}}) {
    Canvas canvas(nullptr, 700, 700);
    GoBoard board(c.w, c.h);
    GoBoardRenderer renderer(&canvas, &board);
    // The trace is captured and dropped, to keep it out of the test output.
    testing::internal::CaptureStdout();
    renderer.draw_board();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(canvas.find_withtag("star").size(), c.stars) << c.w << "x" << c.h;
    for (ItemId id : canvas.find_withtag("star")) {
      const auto coords = canvas.coords(id);
      EXPECT_EQ(coords[2] - coords[0], 6.0);
      EXPECT_EQ(canvas.item(id).fill, "#000000");
    }
  }
}

TEST_F(RendererTest, GridAreaLinesAndHeavierRealEdges) {
  renderer.settings.border_thickness = 2;
  draw();
  const auto area = canvas.find_withtag("board");
  ASSERT_EQ(area.size(), 1u);
  // The area reaches from the first line to the last, 40 + 18 * 30 = 580.
  EXPECT_EQ(canvas.coords(area[0]), (std::vector<double>{40, 40, 580, 580}));
  EXPECT_EQ(canvas.item(area[0]).outline, "");
  const auto lines = canvas.find_withtag("grid");
  // 19 columns and 19 rows make 38 lines. On the full board the outermost line on each side is a
  // real edge, which gives the 4 heavy lines counted below.
  ASSERT_EQ(lines.size(), 38u);
  int heavy = 0;
  for (ItemId id : lines) heavy += canvas.item(id).width == 2.0 ? 1 : 0;
  EXPECT_EQ(heavy, 4);
  EXPECT_TRUE(canvas.find_withtag("stub").empty());
  // Searching backwards from position 0 can match just at the start, so this tests that the trace
  // begins with the text.
  EXPECT_EQ(trace.rfind("[RENDER] viewport=(1, 1, 19, 19) drawn=0", 0), 0u) << trace;
}

TEST_F(RendererTest, ViewportsOfFragmentViews) {
  struct Case {
    const char* type;
    const char* part;
    int start_x, start_y, num_x, num_y;
  };
  // A corner shows 12 lines, a side 11 across its depth and the centre 9. Views at the far end
  // start at 19 - 12 + 1 = 8 or 19 - 11 + 1 = 9, and the centre starts at 6, with five lines
  // hidden on either side. An unknown corner name is treated as the top left.
  const Case cases[] = {
      {"Corner", "Top Left", 1, 1, 12, 12},
      {"Corner", "Bottom Right", 8, 8, 12, 12},
      {"Corner", "Bottom Left", 1, 8, 12, 12},
      {"Corner", "Elsewhere", 1, 1, 12, 12},
      {"Side", "Left", 1, 1, 11, 19},
      {"Side", "Right", 9, 1, 11, 19},
      {"Side", "Top", 1, 1, 19, 11},
      {"Side", "Bottom", 1, 9, 19, 11},
      {"Centre", "", 6, 6, 9, 9},
  };
  for (const Case& c : cases) {
    renderer.settings.board_type = c.type;
    renderer.settings.board_part = c.part;
    // The board is empty here, and the fragment keeps its size: widening to the full board needs a
    // stone that the view fails to show.
    draw();
    EXPECT_EQ(renderer.start_x, c.start_x) << c.type << " " << c.part;
    EXPECT_EQ(renderer.start_y, c.start_y) << c.type << " " << c.part;
    EXPECT_EQ(renderer.num_x, c.num_x) << c.type << " " << c.part;
    EXPECT_EQ(renderer.num_y, c.num_y) << c.type << " " << c.part;
  }
  // A centre view of 9 lines shows only the star point within lines 6..14.
  EXPECT_EQ(canvas.find_withtag("star").size(), 1u);
}

TEST_F(RendererTest, TopRightCornerHasStubsAndCountsLabelsFromTheRight) {
  renderer.settings.board_type = "Corner";
  renderer.settings.board_part = "Top Right";
  draw();
  EXPECT_EQ(renderer.start_x, 8);
  EXPECT_EQ(renderer.start_y, 1);
  // Stubs: one per row on the left (cut side), one per column below; none above or right.
  int left = 0;
  int below = 0;
  for (ItemId id : canvas.find_withtag("stub")) {
    const auto c = canvas.coords(id);
    EXPECT_EQ(canvas.item(id).width, 1.0);
    // A stub continues a line by 15 pixels, half a cell, past the cut. On the left it runs from 40
    // to 25; below, from the twelfth row at 40 + 11 * 30 = 370 to 385.
    if (c[0] == 40 && c[2] == 25) ++left;
    if (c[1] == 370 && c[3] == 385) ++below;
  }
  EXPECT_EQ(left, 12);
  EXPECT_EQ(below, 12);
  // The total equals the two counts together, so no stub lies on the real edges above and to the
  // right.
  EXPECT_EQ(canvas.find_withtag("stub").size(), 24u);

  // Labels on the top (y = 40 − 24) and right (x = 40 + 11 × 30 + 22 = 392) only: beyond the
  // stones of the outer lines (radius 13), 9 pixels sideways and 11 above.
  int top = 0;
  int right = 0;
  for (ItemId id : canvas.find_withtag("coordinate")) {
    const CanvasItemInfo info = canvas.item(id);
    if (info.coords[1] == 16) {
      ++top;
      // Column labels count from the right edge: the board's last column is "1".
      if (info.coords[0] == 370) {
        EXPECT_EQ(info.text, "1");
      }
      // The leftmost column shown is the twelfth from the right. Labels use digits up to 9 and
      // then letters, with A for 10, so 12 is written C.
      if (info.coords[0] == 40) {
        EXPECT_EQ(info.text, "C");
      }
    } else if (info.coords[0] == 392) {
      ++right;
      if (info.coords[1] == 40) {
        EXPECT_EQ(info.text, "1");
      }
    } else {
      // A label on the left or below, along the cut sides, would end up here and fail the test.
      ADD_FAILURE() << "label at " << info.coords[0] << "," << info.coords[1];
    }
    EXPECT_EQ(info.fill, "black");
    EXPECT_EQ(info.font.pointSize(), 10);
  }
  EXPECT_EQ(top, 12);
  EXPECT_EQ(right, 12);
  // Star points of the corner: (10,4), (16,4), (10,10), (16,10).
  EXPECT_EQ(canvas.find_withtag("star").size(), 4u);
}

TEST_F(RendererTest, CoordinateModesOnTheFullBoard) {
  struct Case {
    const char* mode;
    bool show;
    std::size_t labels;
  };
  // Two sides label both ends of 19 rows and 19 columns, 4 * 19 = 76, and one side gives half of
  // that. Either the mode No or the switched-off flag is enough to hide the labels.
  for (const Case& c : {Case{"2 side", true, 76}, Case{"1 side", true, 38}, Case{"No", true, 0},
                        Case{"2 side", false, 0}}) {
    renderer.settings.coordinates_mode = c.mode;
    renderer.settings.show_coordinates = c.show;
    draw();
    EXPECT_EQ(canvas.find_withtag("coordinate").size(), c.labels) << c.mode;
  }
  renderer.settings.coordinates_mode = "1 side";
  renderer.settings.show_coordinates = true;
  draw();
  // One side: rows on the left at x = 40 − 22, columns at the bottom at y = 40 + 18 × 30 + 24,
  // clear of the stones on the first and last lines.
  for (ItemId id : canvas.find_withtag("coordinate")) {
    const auto c = canvas.coords(id);
    EXPECT_TRUE(c[0] == 18 || c[1] == 604) << c[0] << "," << c[1];
  }
  const auto labels = texts("coordinate");
  // On the full board A stands for 10 and J for 19, the last line. The letters end there, so 20 is
  // written as a plain number.
  EXPECT_NE(std::find(labels.begin(), labels.end(), "A"), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), "J"), labels.end());
  EXPECT_EQ(coordinate_label(20), "20");
}

TEST_F(RendererTest, Rot90ShowsPointOneOneAtTheBottomLeft) {
  board.board.stone(1, 1) = Stone::black();
  renderer.set_transformation("rot90");
  // The conversion goes from the place shown to the point on the board: column 1, row 19 of the
  // picture shows board point (1, 1). That is why the stone is looked for at the bottom left,
  // pixel (40, 580).
  EXPECT_EQ(renderer.transform_coordinates(1, 19), (BoardPoint{1, 1}));
  draw();
  EXPECT_EQ(items_at("stone", 40, 580).size(), 1u);
  EXPECT_TRUE(items_at("stone", 40, 40).empty());
  renderer.set_transformation(std::nullopt);
  EXPECT_TRUE(renderer.transformations.empty());

  struct Case {
    const char* name;
    BoardPoint result;
  };
  // The sides differ, so a transformation that used the width where the height belongs would give
  // another result. For point (2, 1), h_flip mirrors the row, 3 + 1 - 1 = 3, and v_flip the
  // column, 5 + 1 - 2 = 4.
  GoBoard wide(5, 3);
  GoBoardRenderer other(&canvas, &wide);
  for (const Case& c : {Case{"h_flip", {2, 3}}, Case{"v_flip", {4, 1}}, Case{"rot180", {4, 3}},
                        Case{"rot270", {1, 4}}, Case{"diag", {1, 2}}, Case{"anti_diag", {3, 4}},
                        Case{"unknown", {2, 1}}}) {
    // Clearing first lets each case start from the untransformed board, whatever the case before
    // it set.
    other.set_transformation(std::nullopt);
    other.set_transformation(c.name);
    EXPECT_EQ(other.transform_coordinates(2, 1), c.result) << c.name;
  }
}

TEST_F(RendererTest, MoveNumberOverlayOnStonesOnly) {
  board.board.stone(4, 4) = Stone::black();
  board.board.stone(5, 5) = Stone::white();
  // The number is the start number plus the position in the list, so these points would be 10, 11
  // and 12. The third has no stone, so its number is not drawn and two items remain.
  renderer.settings.move_sequence = {{4, 4}, {5, 5}, {6, 6}};
  renderer.settings.move_sequence_start_number = 10;
  draw();
  const auto ten = items_at("move_number", 130, 130);
  const auto eleven = items_at("move_number", 160, 160);
  ASSERT_EQ(ten.size(), 1u);
  ASSERT_EQ(eleven.size(), 1u);
  EXPECT_EQ(ten[0].text, "10");
  EXPECT_EQ(ten[0].fill, "#FFFFFF");
  EXPECT_EQ(eleven[0].text, "11");
  EXPECT_EQ(eleven[0].fill, "#000000");
  EXPECT_EQ(ten[0].font.pointSize(), 11);
  EXPECT_EQ(canvas.find_withtag("move_number").size(), 2u);
  renderer.settings.show_move_numbers = false;
  draw();
  EXPECT_TRUE(canvas.find_withtag("move_number").empty());
}

TEST_F(RendererTest, FallbackWidensAFragmentThatShowsNoStone) {
  // The only stone is outside the 12x12 corner view. The first pass therefore draws nothing, and
  // the renderer widens the view to the full board and draws again.
  board.board.stone(19, 19) = Stone::white();
  renderer.settings.board_type = "Corner";
  draw();
  EXPECT_NE(trace.find("[RENDER] viewport=(1, 1, 12, 12) drawn=0 black=0 white=1"),
            std::string::npos)
      << trace;
  EXPECT_NE(trace.find("[RENDER] Fallback expand viewport -> full board"), std::string::npos);
  EXPECT_EQ(items_at("stone", 580, 580).size(), 1u);
  // The widened size stays in the renderer after the draw.
  EXPECT_EQ(renderer.num_x, 19);
}

TEST_F(RendererTest, RedrawErasesOtherItemsAndConstructionSettings) {
  // The item carries a tag of its own and was not made by the renderer, yet a redraw clears it as
  // well. Anything laid over the board has to be added again after each draw.
  canvas.create_rectangle(0, 0, 10, 10, {.stipple = true, .tags = {"hint"}});
  draw();
  EXPECT_TRUE(canvas.find_withtag("hint").empty());

  BoardRendererSettings settings;
  settings.cell_size = 24;
  settings.board_color = "#DDBB77";
  // The cell size of 24 in the settings is the one that ends up in the renderer, in spite of the
  // numbers passed beside them.
  GoBoardRenderer custom(&canvas, &board, settings, 30, 20);
  EXPECT_EQ(custom.cell_size, 24);
  EXPECT_EQ(custom.appearance.board_color, "#DDBB77");
  EXPECT_EQ(custom.base_board_size, 19);
  settings.board_color = "";
  EXPECT_EQ(GoBoardRenderer(&canvas, &board, settings).appearance.board_color, "#E8B06F");
}

}  // namespace
}  // namespace vemu

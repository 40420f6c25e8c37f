/*
 * Pins down how the canvas behaves as a drawing surface with numbered items, tags, stacking order,
 * embedded widgets and click signals. Most tests create items, change them by identifier or tag,
 * and read the stored state back; a few render the widget and look at single pixels, because
 * stored options do not prove what is painted. Each fixture test starts with its own empty canvas
 * of 200 by 150 pixels, so identifiers and counts do not carry over between tests.
 */
#include "gui/toolkit/canvas.h"

#include <QApplication>
#include <QGraphicsItem>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

namespace vemu {
namespace {

// The scene items that draw something (the canvas keeps one empty root item).
int drawn_scene_items(const Canvas& canvas) {
  // Counting scene items separately from item_count() shows whether deleted items have really left
  // the scene.
  int count = 0;
  for (const QGraphicsItem* item : canvas.scene()->items()) {
    count += item->flags().testFlag(QGraphicsItem::ItemHasNoContents) ? 0 : 1;
  }
  return count;
}

class CanvasTest : public ::testing::Test {
 protected:
  Canvas canvas{nullptr, 200, 150};
};

TEST_F(CanvasTest, SceneMatchesViewportWithoutScrolling) {
  EXPECT_EQ(canvas.width(), 200);
  EXPECT_EQ(canvas.height(), 150);
  EXPECT_EQ(canvas.sceneRect(), QRectF(0, 0, 200, 150));
  // One scene unit is one viewport pixel with no offset, so item coordinates and mouse positions
  // can be used interchangeably.
  EXPECT_EQ(canvas.mapToScene(QPoint(37, 91)), QPointF(37, 91));
  canvas.show();
  canvas.resize(300, 120);
  EXPECT_EQ(canvas.sceneRect(), QRectF(0, 0, 300, 120));
  // Resizing changes the scene but not the size asked for at construction.
  EXPECT_EQ(canvas.requested_width(), 200);
}

TEST_F(CanvasTest, ItemsKeepOptionsAndTypeDefaults) {
  const ItemId line = canvas.create_line(0, 0, 10, 10);
  const ItemId rect = canvas.create_rectangle(5, 6, 25, 26, {.fill = "#E8B06F", .outline = ""});
  const ItemId oval = canvas.create_oval(1, 2, 3, 4, {.fill = "black", .width = 2});
  const ItemId poly = canvas.create_polygon({0, 0, 10, 0, 5, 8}, {.fill = "", .outline = "red"});
  QFont bold("Arial", 12);
  bold.setBold(true);
  const ItemId text = canvas.create_text(50, 60, "7", {.fill = "white", .font = bold});

  // No options were given for the line, so this is the default; the oval below likewise gets its
  // black outline by default, while an empty string stays empty and means no colour.
  EXPECT_EQ(canvas.item(line).fill, "black");
  EXPECT_EQ(canvas.item(rect).fill, "#E8B06F");
  EXPECT_EQ(canvas.item(rect).outline, "");
  EXPECT_EQ(canvas.item(oval).outline, "black");
  EXPECT_EQ(canvas.item(oval).width, 2.0);
  EXPECT_EQ(canvas.item(poly).fill, "");
  EXPECT_EQ(canvas.item(poly).type, ItemType::Polygon);
  const CanvasItemInfo info = canvas.item(text);
  EXPECT_EQ(info.text, "7");
  EXPECT_EQ(info.fill, "white");
  EXPECT_EQ(info.font.family(), "Arial");
  EXPECT_EQ(info.font.pointSize(), 12);
  EXPECT_TRUE(info.font.bold());
  EXPECT_EQ(canvas.coords(rect), (std::vector<double>{5, 6, 25, 26}));
  EXPECT_EQ(canvas.coords(poly), (std::vector<double>{0, 0, 10, 0, 5, 8}));
}

TEST_F(CanvasTest, RejectsBadColoursAndCoordinates) {
  EXPECT_THROW(canvas.create_rectangle(0, 0, 1, 1, {.fill = "no-such-colour"}),
               std::invalid_argument);
  // A line needs at least two points and a polygon at least three; these calls pass one and two.
  EXPECT_THROW(canvas.create_line(std::vector<double>{1, 2}), std::invalid_argument);
  EXPECT_THROW(canvas.create_polygon({0, 0, 1, 1}), std::invalid_argument);
  EXPECT_THROW(canvas.item(12345), std::invalid_argument);
  // A rejected call must leave nothing behind, not even a half-made item.
  EXPECT_EQ(canvas.item_count(), 0);
}

TEST(CanvasColour, ReadsTkColourNames) {
  EXPECT_EQ(Canvas::parse_color("#fffacd"), QColor(0xff, 0xfa, 0xcd));
  EXPECT_EQ(Canvas::parse_color("#fff"), QColor(255, 255, 255));
  EXPECT_EQ(Canvas::parse_color("Red"), QColor(255, 0, 0));
  // Tk follows the X11 names, where gray is 0xBE per channel and green is full 255; the CSS
  // colours of the same names are darker.
  EXPECT_EQ(Canvas::parse_color("gray"), QColor(0xBE, 0xBE, 0xBE));
  EXPECT_EQ(Canvas::parse_color("green"), QColor(0, 255, 0));
  EXPECT_EQ(Canvas::parse_color("grey0"), QColor(0, 0, 0));
  EXPECT_EQ(Canvas::parse_color("gray100"), QColor(255, 255, 255));
  // Numbered greys run from 0, black, to 100, white; one step beyond is an error and is not
  // clamped.
  EXPECT_THROW(Canvas::parse_color("gray101"), std::invalid_argument);
}

TEST_F(CanvasTest, TagsFindAndDeleteByTag) {
  const ItemId a = canvas.create_oval(0, 0, 10, 10, {.tags = {"stone", "black"}});
  const ItemId b = canvas.create_oval(10, 0, 20, 10, {.tags = {"stone"}});
  const ItemId hint = canvas.create_rectangle(0, 0, 30, 30, {.stipple = true, .tags = {"hint"}});
  const ItemId c = canvas.create_text(5, 5, "1", {.tags = {"text"}});
  canvas.add_tag(c, "stone");

  // Results come in stacking order, and a tag added after creation counts like one given at
  // creation.
  EXPECT_EQ(canvas.find_withtag("stone"), (std::vector<ItemId>{a, b, c}));
  EXPECT_EQ(canvas.find_withtag("black"), (std::vector<ItemId>{a}));
  EXPECT_EQ(canvas.find_withtag("all").size(), 4u);
  EXPECT_TRUE(canvas.find_withtag("missing").empty());

  canvas.delete_tag("stone");
  EXPECT_EQ(canvas.find_all(), (std::vector<ItemId>{hint}));
  EXPECT_FALSE(canvas.exists(a));
  // Asking for the coordinates of a deleted item gives an empty list, whereas item() throws for an
  // unknown identifier.
  EXPECT_TRUE(canvas.coords(a).empty());
  EXPECT_EQ(drawn_scene_items(canvas), 1);

  // Identifiers are never reused.
  const ItemId d = canvas.create_line(0, 0, 1, 1);
  EXPECT_GT(d, c);
  canvas.delete_item(d);
  // Deleting the same item twice is allowed and the second call does nothing; the hint square is
  // the one item left.
  canvas.delete_item(d);
  EXPECT_EQ(canvas.item_count(), 1);
}

TEST_F(CanvasTest, RaiseAndLowerChangeStackingOrder) {
  const ItemId a = canvas.create_rectangle(0, 0, 1, 1, {.tags = {"hint"}});
  const ItemId b = canvas.create_oval(0, 0, 1, 1, {.tags = {"stone"}});
  const ItemId c = canvas.create_oval(0, 0, 1, 1, {.tags = {"stone"}});
  // The order goes from bottom to top, so a, b, c becomes b, c, a.
  canvas.raise("hint");
  EXPECT_EQ(canvas.find_all(), (std::vector<ItemId>{b, c, a}));
  // Both stones are already at the bottom; lowering them as a group must keep b below c and not
  // reverse them.
  canvas.lower("stone");
  EXPECT_EQ(canvas.find_all(), (std::vector<ItemId>{b, c, a}));
  canvas.lower("hint");
  EXPECT_EQ(canvas.find_all(), (std::vector<ItemId>{a, b, c}));
}

TEST_F(CanvasTest, MoveAndSetCoords) {
  const ItemId line = canvas.create_line(std::vector<double>{0, 0, 10, 0, 10, 10}, {.tags = {"m"}});
  const ItemId text = canvas.create_text(20, 20, "A", {.anchor = Anchor::NW, .tags = {"m"}});
  // Every point is shifted, so (10, 10) becomes (15, 9). The move by tag that follows shifts both
  // items, taking the text from 20, 20 to 21, 21.
  canvas.move(line, 5, -1);
  EXPECT_EQ(canvas.coords(line), (std::vector<double>{5, -1, 15, -1, 15, 9}));
  canvas.move(QString("m"), 1, 1);
  EXPECT_EQ(canvas.coords(text), (std::vector<double>{21, 21}));
  // With a north-west anchor the item's point is the top-left corner of its box, so the box must
  // follow each move.
  EXPECT_EQ(canvas.bbox(text).topLeft(), QPointF(21, 21));
  canvas.set_coords(text, {40, 40});
  EXPECT_EQ(canvas.bbox(text).topLeft(), QPointF(40, 40));
  // A text has one anchor point, so four numbers are refused.
  EXPECT_THROW(canvas.set_coords(text, {1, 2, 3, 4}), std::invalid_argument);
}

TEST_F(CanvasTest, TextAnchorPlacesTheBox) {
  const ItemId center = canvas.create_text(100, 50, "12");
  // The same point now marks the top-right corner, while the item above uses the default anchor,
  // its centre.
  const ItemId ne = canvas.create_text(100, 50, "12", {.anchor = Anchor::NE});
  const QRectF c = canvas.bbox(center);
  EXPECT_NEAR(c.center().x(), 100, 0.01);
  EXPECT_NEAR(c.center().y(), 50, 0.01);
  const QRectF r = canvas.bbox(ne);
  EXPECT_NEAR(r.right(), 100, 0.01);
  EXPECT_NEAR(r.top(), 50, 0.01);
}

TEST_F(CanvasTest, DeleteAllErasesEverything) {
  canvas.create_line(0, 0, 5, 5);
  canvas.create_text(1, 1, "x");
  auto* label = new QLabel("panel");
  const ItemId window = canvas.create_window(10, 10, label);
  canvas.delete_all();
  EXPECT_EQ(canvas.item_count(), 0);
  EXPECT_EQ(drawn_scene_items(canvas), 0);
  EXPECT_FALSE(canvas.exists(window));
  // The embedded widget survives the erase, hidden, and can be embedded again.
  EXPECT_TRUE(label->isHidden());
  // Embedding the label again must also undo the hiding that the erase caused.
  const ItemId again = canvas.create_window(10, 10, label);
  EXPECT_EQ(canvas.item(again).window, label);
  EXPECT_FALSE(label->isHidden());
}

// Renders the canvas and returns the image, for checks of what is actually painted.
QImage render(Canvas& canvas) {
  // RGB32 pixels are read as fully opaque, so they can be compared directly with QColor::rgb().
  return canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST_F(CanvasTest, StippleFillsHalfThePixels) {
  canvas.set_background("white");
  canvas.create_rectangle(20, 20, 60, 60, {.fill = "gray", .outline = "", .stipple = true});
  canvas.create_rectangle(100, 20, 140, 60, {.fill = "gray", .outline = ""});
  const QImage image = render(canvas);
  int stippled = 0;
  int solid = 0;
  // The 20 by 20 sample lies well inside both squares, away from their edges; x + 80 takes the
  // same spot in the solid one. That gives 400 solid pixels and 200 in the stippled square.
  for (int y = 30; y < 50; ++y) {
    for (int x = 30; x < 50; ++x) {
      stippled += image.pixel(x, y) == QColor(0xBE, 0xBE, 0xBE).rgb() ? 1 : 0;
      solid += image.pixel(x + 80, y) == QColor(0xBE, 0xBE, 0xBE).rgb() ? 1 : 0;
    }
  }
  EXPECT_EQ(solid, 400);
  EXPECT_EQ(stippled, 200);
  // The first item of a new canvas has identifier 1.
  EXPECT_TRUE(canvas.item(1).stipple);
}

TEST_F(CanvasTest, HiddenItemsKeepPlaceAndAreNotPainted) {
  canvas.set_background("white");
  const ItemId dot = canvas.create_rectangle(10, 10, 30, 30, {.fill = "black", .tags = {"mark"}});
  canvas.set_hidden(dot, true);
  EXPECT_TRUE(canvas.is_hidden(dot));
  EXPECT_TRUE(canvas.item(dot).hidden);
  // Hiding affects painting only: the item can still be found by its tag and is shown again
  // through it.
  EXPECT_EQ(canvas.find_withtag("mark"), (std::vector<ItemId>{dot}));
  EXPECT_EQ(render(canvas).pixel(20, 20), QColor("white").rgb());
  canvas.set_hidden(QString("mark"), false);
  EXPECT_FALSE(canvas.is_hidden(dot));
  EXPECT_EQ(render(canvas).pixel(20, 20), QColor("black").rgb());
}

TEST_F(CanvasTest, OneSharpPixelForGridLines) {
  canvas.set_background("white");
  canvas.create_line(40, 10, 40, 100);
  const QImage image = render(canvas);
  // The neighbours on both sides must stay pure white; a line smoothed across two columns would
  // fail here.
  EXPECT_EQ(image.pixel(40, 50), QColor("black").rgb());
  EXPECT_EQ(image.pixel(39, 50), QColor("white").rgb());
  EXPECT_EQ(image.pixel(41, 50), QColor("white").rgb());
}

TEST_F(CanvasTest, EmbeddedWindowFollowsAnchorHideAndMove) {
  canvas.show();
  auto* panel = new QWidget;
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* title = new QLabel("Overlaps:");
  layout->addWidget(title);
  const ItemId item = canvas.create_window(190, 10, panel, {.anchor = Anchor::NE, .tags = {"ov"}});

  EXPECT_EQ(canvas.item(item).type, ItemType::Window);
  EXPECT_EQ(canvas.item(item).window, panel);
  // The viewport becomes the panel's parent, so Qt deletes the panel together with the canvas.
  EXPECT_EQ(panel->parentWidget(), canvas.viewport());
  // QRect::right() is the last column inside the rectangle, one less than the edge, hence the
  // added 1.
  EXPECT_EQ(panel->geometry().right() + 1, 190);
  EXPECT_EQ(panel->geometry().top(), 10);
  EXPECT_TRUE(panel->isVisible());

  // Growing content keeps the top-right corner in place.
  layout->addWidget(new QLabel("89 at 14, and a much longer second line"));
  // The layout adjusts the panel's size through posted events, so they have to run before the
  // geometry is read.
  QApplication::processEvents();
  EXPECT_EQ(panel->geometry().right() + 1, 190);

  canvas.set_hidden(item, true);
  EXPECT_FALSE(panel->isVisible());
  canvas.set_hidden(item, false);
  EXPECT_TRUE(panel->isVisible());

  // The anchor goes from 190, 10 to 140, 30, and the panel's top-right corner goes with it.
  canvas.move(item, -50, 20);
  EXPECT_EQ(canvas.coords(item), (std::vector<double>{140, 30}));
  EXPECT_EQ(panel->geometry().right() + 1, 140);
  EXPECT_EQ(panel->geometry().top(), 30);

  // A press on the embedded widget is not a click on the drawing below it.
  QSignalSpy clicks(&canvas, &Canvas::clicked);
  // A plain label ignores mouse presses and Qt passes them on to its parents, which would reach
  // the viewport unless they are stopped on the way.
  QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(clicks.count(), 0);
}

TEST_F(CanvasTest, ClickReportsCanvasPixel) {
  canvas.show();
  QSignalSpy clicks(&canvas, &Canvas::clicked);
  QSignalSpy right(&canvas, &Canvas::right_clicked);
  // Mouse events are sent to the viewport because that is the widget which receives them in a
  // scroll area. The second click, at y = 149, covers the last row of a canvas 150 pixels high.
  QTest::mouseClick(canvas.viewport(), Qt::LeftButton, {}, QPoint(55, 40));
  QTest::mouseClick(canvas.viewport(), Qt::LeftButton, {}, QPoint(0, 149));
  QTest::mouseClick(canvas.viewport(), Qt::RightButton, {}, QPoint(7, 8));
  // Still two after the right click, so each mouse button reports through its own signal only.
  ASSERT_EQ(clicks.count(), 2);
  EXPECT_EQ(clicks.at(0).at(0).toInt(), 55);
  EXPECT_EQ(clicks.at(0).at(1).toInt(), 40);
  EXPECT_EQ(clicks.at(1).at(0).toInt(), 0);
  EXPECT_EQ(clicks.at(1).at(1).toInt(), 149);
  ASSERT_EQ(right.count(), 1);
  EXPECT_EQ(right.at(0).at(0).toInt(), 7);
}

}  // namespace
}  // namespace vemu

/*
 * Checks the overlap panel in two hosts: a canvas that holds it as a window item, and a plain
 * parent widget. The canvas tests share a fixture with one 600 by 500 canvas and one panel, and
 * compare the item's stored coordinates with the widget's real geometry, because the two must move
 * together. Synthetic mouse events drag the panel by its title, and the next update must bring it
 * back to the corner.
 */
#include "gui/board/overlap_overlay.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "gui/toolkit/canvas.h"

namespace vemu {
namespace {

void send_mouse(QWidget* target, QEvent::Type type, QPoint pos) {
  // A move changes no button, so it carries NoButton here while the button state passed below
  // still says left is held.
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

class OverlayTest : public ::testing::Test {
 protected:
  // The canvas pixel of the panel's top-right corner.
  QPoint top_right() const { return overlay->geometry().topRight() + QPoint(1, 0); }

  Canvas canvas{nullptr, 600, 500};
  // Members are built in declaration order, so the canvas has to stay above the overlay that takes
  // its address.
  OverlapOverlay* overlay = new OverlapOverlay(&canvas);
};

TEST_F(OverlayTest, StartsHiddenInTheTopRightCorner) {
  ASSERT_TRUE(overlay->canvas_window().has_value());
  const ItemId item = *overlay->canvas_window();
  EXPECT_EQ(canvas.item(item).window, overlay);
  EXPECT_EQ(canvas.item(item).anchor, Anchor::NE);
  EXPECT_TRUE(canvas.is_hidden(item));
  EXPECT_EQ(canvas.coords(item), (std::vector<double>{590, 10}));
  EXPECT_EQ(overlay->title_label()->text(), "Overlaps:");
  EXPECT_TRUE(overlay->title_label()->font().bold());
  EXPECT_EQ(overlay->title_label()->cursor().shape(), Qt::SizeAllCursor);

  // With no size given, the corner lands at x = 890, the same 10 pixel margin measured from a
  // width of 900.
  Canvas unsized;
  OverlapOverlay on_unsized(&unsized);
  EXPECT_EQ(unsized.coords(*on_unsized.canvas_window()), (std::vector<double>{890, 10}));
}

TEST_F(OverlayTest, UpdateShowsOneLinePerFootnoteAndHidesWhenEmpty) {
  // A child widget counts as visible only while its ancestors are shown, so the checks below need
  // this.
  canvas.show();
  overlay->update_overlaps({});
  EXPECT_FALSE(overlay->isVisible());
  overlay->update_overlaps({"89 at 14", "93 at 14"});
  EXPECT_TRUE(overlay->isVisible());
  EXPECT_EQ(overlay->footnotes(), (QStringList{"89 at 14", "93 at 14"}));
  EXPECT_EQ(top_right(), QPoint(590, 10));
  overlay->update_overlaps({"120 at 7"});
  EXPECT_EQ(overlay->footnotes(), QStringList{"120 at 7"});
  overlay->update_overlaps({});
  EXPECT_FALSE(overlay->isVisible());
  EXPECT_TRUE(overlay->footnotes().isEmpty());
}

TEST_F(OverlayTest, DraggedPanelReturnsToTheCornerOnTheNextUpdate) {
  canvas.show();
  overlay->update_overlaps({"89 at 14"});
  QLabel* title = overlay->title_label();
  send_mouse(title, QEvent::MouseButtonPress, QPoint(5, 5));
  EXPECT_TRUE(overlay->is_dragging());
  // The press was at (5, 5), so this is a shift of (-100, +40): the corner goes from (590, 10) to
  // (490, 50).
  send_mouse(title, QEvent::MouseMove, QPoint(-95, 45));
  EXPECT_EQ(canvas.coords(*overlay->canvas_window()), (std::vector<double>{490, 50}));
  EXPECT_EQ(top_right(), QPoint(490, 50));
  // The panel has followed the pointer, so the pointer is back at (5, 5) in the title's own
  // coordinates.
  send_mouse(title, QEvent::MouseButtonRelease, QPoint(5, 5));
  EXPECT_FALSE(overlay->is_dragging());
  // This move still reports the left button as held, so the panel must go by its own drag state,
  // which the release ended.
  send_mouse(title, QEvent::MouseMove, QPoint(50, 50));
  EXPECT_EQ(top_right(), QPoint(490, 50));

  overlay->update_overlaps({"89 at 14", "101 at 3"});
  EXPECT_EQ(top_right(), QPoint(590, 10));
}

TEST_F(OverlayTest, RecreatedWindowAfterEraseShowsAgain) {
  canvas.show();
  overlay->update_overlaps({"89 at 14"});
  const ItemId first = *overlay->canvas_window();
  canvas.delete_all();
  EXPECT_FALSE(overlay->isVisible());
  overlay->recreate_canvas_window();
  const ItemId second = *overlay->canvas_window();
  EXPECT_NE(first, second);
  EXPECT_TRUE(canvas.is_hidden(second));
  EXPECT_FALSE(overlay->isVisible());
  overlay->update_overlaps({"89 at 14", "93 at 14"});
  EXPECT_TRUE(overlay->isVisible());
  EXPECT_EQ(top_right(), QPoint(590, 10));
  // The new item is the sole one left, so erasing and recreating leaves no stale entry.
  EXPECT_EQ(canvas.find_all(), std::vector<ItemId>{second});
}

TEST(OverlayWithoutCanvas, PlacesItselfInTheParentsCorner) {
  QWidget parent;
  parent.resize(400, 300);
  auto* overlay = new OverlapOverlay(&parent);
  EXPECT_FALSE(overlay->canvas_window().has_value());
  parent.show();
  overlay->update_overlaps({"5 at 2"});
  EXPECT_TRUE(overlay->isVisible());
  EXPECT_EQ(overlay->geometry().topRight() + QPoint(1, 0), QPoint(390, 10));
  // With the NW anchor the given point is the top-left corner, so it equals pos() directly.
  overlay->set_position(20, 30, Anchor::NW);
  EXPECT_EQ(overlay->pos(), QPoint(20, 30));
  overlay->update_overlaps({});
  EXPECT_FALSE(overlay->isVisible());
}

}  // namespace
}  // namespace vemu

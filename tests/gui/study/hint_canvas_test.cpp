/*
 * Checks the hint square drawn on a board canvas: its geometry, its look, its place above earlier
 * items, and that clearing touches only items tagged "hint".
 */
#include "gui/study/hint_canvas.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vemu {
namespace {

using ::testing::ElementsAre;

TEST(HintCanvasTest, DrawsAStippledGreySquareAroundTheRegion) {
  Canvas canvas(nullptr, 900, 900);
  // Columns 6 to 10 and rows 9 to 13 on a board of margin 27 and cell 47.
  const HintRegion region(8, 11, 5);
  const ItemId id = draw_hint_on_canvas(canvas, region, 900, 19, 27, 47.0);
  const auto info = canvas.item(id);
  EXPECT_EQ(info.type, ItemType::Rectangle);
  // The square reaches half a cell, 23.5, beyond the outer lines, less one pixel at the right and
  // bottom. For x that is 27 + 6 * 47 - 23.5 = 285.5 and 27 + 10 * 47 + 22.5 = 519.5.
  EXPECT_THAT(info.coords, ElementsAre(285.5, 27 + 9 * 47 - 23.5, 519.5, 27 + 13 * 47 + 22.5));
  EXPECT_EQ(info.fill, "gray");
  EXPECT_EQ(info.outline, "gray");
  EXPECT_DOUBLE_EQ(info.width, 2.0);
  EXPECT_TRUE(info.stipple);
  EXPECT_THAT(info.tags, ElementsAre("hint"));
  // Drawn over what was there before.
  const ItemId stone = canvas.create_oval(300, 450, 340, 490);
  // A region of size 1 covers a single point, here with the default board measures.
  const ItemId second = draw_hint_on_canvas(canvas, HintRegion(0, 0, 1), 900);
  EXPECT_THAT(canvas.find_all(), ElementsAre(id, stone, second));
  EXPECT_THAT(canvas.coords(second), ElementsAre(7.0, 7.0, 52.0, 52.0));
}

TEST(HintCanvasTest, ClearRemovesOnlyHintItems) {
  Canvas canvas(nullptr, 600, 600);
  const ItemId line = canvas.create_line(0, 0, 100, 100);
  draw_hint_on_canvas(canvas, HintRegion(3, 3, 4), 600, 19, 20, 31.0);
  // Another colour does not change the tag, so both squares are found and cleared together.
  draw_hint_on_canvas(canvas, HintRegion(15, 15, 2), 600, 19, 20, 31.0, "red");
  EXPECT_EQ(canvas.find_withtag("hint").size(), 2u);
  clear_hint_from_canvas(canvas);
  EXPECT_TRUE(canvas.find_withtag("hint").empty());
  EXPECT_THAT(canvas.find_all(), ElementsAre(line));
  clear_hint_from_canvas(canvas);  // nothing left to clear
  EXPECT_EQ(canvas.item_count(), 1);
}

}  // namespace
}  // namespace vemu

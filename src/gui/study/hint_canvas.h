#pragma once

#include <QString>

#include "core/study/hint_system.h"
#include "gui/toolkit/canvas.h"

namespace vemu {

// Draws the region on a board canvas as a grey see-through square tagged "hint", over whatever
// the canvas holds. The board point (x, y) lies at pixel (margin + x * cell_size,
// margin + y * cell_size); the square reaches half a cell beyond the outer points of the region
// (one pixel less on the right and bottom). canvas_size and board_size are accepted for the
// callers' convenience; the geometry comes from margin and cell_size, which every caller passes
// for its own board. Returns the rectangle's item.
ItemId draw_hint_on_canvas(Canvas& canvas, const HintRegion& region, int canvas_size,
                           int board_size = 19, double margin = 30, double cell_size = 46.0,
                           const QString& color = "gray");

// Deletes every item tagged "hint".
void clear_hint_from_canvas(Canvas& canvas);

}  // namespace vemu

/*
 * Turns a hint region in board points into one tagged rectangle in pixels, and removes it again by
 * that tag.
 */
#include "gui/study/hint_canvas.h"

namespace vemu {

ItemId draw_hint_on_canvas(Canvas& canvas, const HintRegion& region, int /*canvas_size*/,
                           int /*board_size*/, double margin, double cell_size,
                           const QString& color) {
  const double half = cell_size / 2.0;
  // With margin 30 and cell_size 46, columns 3 to 5 run from 30 + 138 - 23 = 145 to 30 + 230 + 23
  // - 1 = 282.
  const double x1 = margin + region.min_x * cell_size - half;
  const double y1 = margin + region.min_y * cell_size - half;
  const double x2 = margin + region.max_x * cell_size + half - 1.0;
  const double y2 = margin + region.max_y * cell_size + half - 1.0;
  ItemOptions options;
  options.fill = color;
  options.outline = color;
  options.width = 2.0;
  options.stipple = true;
  options.tags = QStringList{QStringLiteral("hint")};
  return canvas.create_rectangle(x1, y1, x2, y2, options);
}

void clear_hint_from_canvas(Canvas& canvas) { canvas.delete_tag(QStringLiteral("hint")); }

}  // namespace vemu

/*
 * Holds the cells, an optional region and the letters of a 19x19 board and paints them on a canvas
 * it creates. After the constructor's first drawing, the setters change only this state, and the
 * owner must call redraw to show it. Clicks go the other way: point_at turns the canvas pixel into
 * a board point, which on_click receives.
 */
#include "gui/search/search_board_view.h"

#include <QFont>

#include <cmath>

#include "gui/toolkit/canvas.h"

namespace vemu {

SearchBoardView::SearchBoardView(QWidget* parent, int size, const QString& name)
    : QObject(parent), size_(size) {
  canvas_ = new Canvas(parent, size, size);
  canvas_->setFixedSize(size, size);
  canvas_->set_background("#DCB35C");
  canvas_->setAccessibleName(name);
  canvas_->setObjectName(name.toLower().replace(' ', '_'));
  // The 19 lines leave 18 gaps to share what the margins leave: size 450 gives margin 18 and cell
  // (450 - 36) / 18 = 23. Below size 300 the 12 pixel minimum takes over.
  margin_ = std::max(12.0, size * 0.04);
  cell_ = (size - 2 * margin_) / 18.0;
  connect(canvas_, &Canvas::clicked, this, [this](int px, int py) {
    int x = 0;
    int y = 0;
    if (on_click && point_at(px, py, x, y)) on_click(x, y);
  });
  redraw();
}

// Both coordinates must lie in 0 to 18. Cells are stored column by column, as at() reads them: (3,
// 15) is index 3 * 19 + 15 = 72.
void SearchBoardView::set(int x, int y, Cell cell) {
  cells_[static_cast<std::size_t>(x * 19 + y)] = cell;
}

// The region stays; only stones, marks and letters go.
void SearchBoardView::clear() {
  cells_.fill(kEmpty);
  letters_.clear();
}

void SearchBoardView::set_region(const std::optional<Region>& region) { region_ = region; }

void SearchBoardView::set_letters(std::vector<Letter> letters) { letters_ = std::move(letters); }

// Rounds to the nearest crossing. With margin 18 and cell 23, pixel 98 gives 80 / 23 = 3.48, so 3,
// while pixel 6 gives -0.52, which rounds to -1 and is off the board. The outputs are written even
// when the result is false.
bool SearchBoardView::point_at(int px, int py, int& x, int& y) const {
  x = static_cast<int>(std::lround((px - margin_) / cell_));
  y = static_cast<int>(std::lround((py - margin_) / cell_));
  return x >= 0 && x < 19 && y >= 0 && y < 19;
}

void SearchBoardView::redraw() {
  canvas_->delete_all();
  const double low = pixel(0);
  const double high = pixel(18);
  for (int i = 0; i < 19; ++i) {
    canvas_->create_line(pixel(i), low, pixel(i), high, {.tags = {"grid"}});
    canvas_->create_line(low, pixel(i), high, pixel(i), {.tags = {"grid"}});
  }
  for (int sx : {3, 9, 15}) {
    for (int sy : {3, 9, 15}) {
      canvas_->create_oval(pixel(sx) - 2, pixel(sy) - 2, pixel(sx) + 2, pixel(sy) + 2,
                           {.fill = "black", .tags = {"grid"}});
    }
  }
  const double r = cell_ * 0.47;
  QFont mark_font("Arial");
  mark_font.setPixelSize(std::max(8, static_cast<int>(cell_ * 0.6)));
  mark_font.setBold(true);
  for (int x = 0; x < 19; ++x) {
    for (int y = 0; y < 19; ++y) {
      const Cell c = at(x, y);
      const double cx = pixel(x);
      const double cy = pixel(y);
      if (c == kBlack || c == kWhite) {
        canvas_->create_oval(
            cx - r, cy - r, cx + r, cy + r,
            {.fill = c == kBlack ? "black" : "white", .outline = "black", .tags = {"stone"}});
      } else if (c == kAny) {
        canvas_->create_text(cx, cy, "?", {.fill = "#1f4fbf", .font = mark_font, .tags = {"any"}});
      }
    }
  }
  if (region_) {
    const double half = cell_ / 2;
    canvas_->create_rectangle(pixel(region_->x0) - half, pixel(region_->y0) - half,
                              pixel(region_->x1) + half, pixel(region_->y1) + half,
                              {.outline = "#c00000", .width = 2, .tags = {"region"}});
  }
  for (const Letter& l : letters_) {
    if (l.move.is_pass()) continue;
    const double cx = pixel(l.move.x);
    const double cy = pixel(l.move.y);
    const Cell under = at(l.move.x, l.move.y);
    // Without a stone below, a disc in the canvas background colour hides the grid lines and any
    // "?" so that the letter can be read.
    if (under != kBlack && under != kWhite) {
      canvas_->create_oval(cx - r * 0.8, cy - r * 0.8, cx + r * 0.8, cy + r * 0.8,
                           {.fill = "#DCB35C", .outline = "", .tags = {"letter"}});
    }
    canvas_->create_text(cx, cy, QString(QChar(l.letter)),
                         {.fill = l.move.color == 'B' ? "#0000b0" : "#b00000",
                          .font = mark_font,
                          .tags = {"letter"}});
  }
}

}  // namespace vemu

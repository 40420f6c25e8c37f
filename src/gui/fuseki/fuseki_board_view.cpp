/*
 * Draws a Go position and its markings on a square canvas and turns canvas pixels back into board
 * points. A refresh replays the picture's moves into board_, which the renderer reads through a
 * pointer, then lays the markers, letters, ring and notice over the grid. The replay has to come
 * first, because occupied() answers from board_ and decides which markers appear. Callers use
 * zero-based points while the renderer and the board model count from one, and the three small
 * lookups at the end convert between them.
 */
#include "gui/fuseki/fuseki_board_view.h"

#include <QFont>
#include <QFontMetrics>

namespace vemu {
namespace {

QFont arial_bold(int size) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(std::max(1, size));
  font.setBold(true);
  return font;
}

}  // namespace

// renderer_ takes canvas_ and the address of board_, so both must stay declared before it in the
// class. The canvas size follows from the grid: 18 gaps of 20 pixels plus two margins of 25 make
// 410.
FusekiBoardView::FusekiBoardView(QWidget* parent)
    : canvas_(new Canvas(parent, kCanvasSize, kCanvasSize)),
      renderer_(canvas_, &board_, BoardRendererSettings{}, kCellSize, kMargin) {
  canvas_->setObjectName("fuseki_canvas");
  canvas_->setAccessibleName("Fuseki board");
  canvas_->set_background("#DCB35C");
  canvas_->setFixedSize(kCanvasSize, kCanvasSize);
  renderer_.settings.show_move_numbers = false;
  // The lists name points as Go players write them (Q16); the board leaves coordinates out.
  renderer_.settings.show_coordinates = false;
}

void FusekiBoardView::refresh(const FusekiBoardPicture& picture) {
  fuseki::replay(picture.moves, board_);
  renderer_.draw_board();
  if (!picture.moves.empty()) {
    const fuseki::Move& last = picture.moves.back();
    // The square needs a stone to sit on; a last move that left none on its point gets no marker.
    if (occupied(last.x, last.y)) {
      if (const auto center = pixel_of(last.x, last.y)) {
        canvas_->create_rectangle(center->x() - 4, center->y() - 4, center->x() + 4,
                                  center->y() + 4,
                                  {.outline = "red", .width = 2, .tags = {"last_move"}});
      }
    }
  }
  draw_letters(picture.continuations);
  if (picture.ring) {
    if (const auto center = pixel_of(picture.ring->x, picture.ring->y)) {
      // 0.6 of a 20-pixel cell is a radius of 12, which reaches 2 pixels past the half cell.
      const double r = kCellSize * 0.6;
      canvas_->create_oval(center->x() - r, center->y() - r, center->x() + r, center->y() + r,
                           {.outline = picture.ring_good ? "#27ae60" : "#c0392b",
                            .width = 3,
                            .tags = {"practice_ring"}});
    }
  }
  // Drawn after the other items so that it covers them.
  if (!picture.notice.isEmpty()) {
    draw_notice(picture.notice);
  }
  canvas_->viewport()->update();
}

void FusekiBoardView::draw_letters(const std::vector<fuseki::Continuation>& continuations) {
  const QFont font = arial_bold(static_cast<int>(kCellSize * 0.45));
  for (const fuseki::Continuation& c : continuations) {
    if (c.letter < 'A' || c.letter > 'Z') {
      continue;
    }
    const auto center = pixel_of(c.move.x, c.move.y);
    if (!center || occupied(c.move.x, c.move.y)) {
      continue;
    }
    const QString letter(QChar(c.letter));
    const double cx = center->x();
    const double cy = center->y();
    // A board-coloured disc hides the grid crossing under the letter.
    const double r = kCellSize * 0.42;
    canvas_->create_oval(cx - r, cy - r, cx + r, cy + r,
                         {.fill = "#DCB35C", .outline = "", .tags = {"move_label"}});
    static constexpr int kHalo[8][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1},
                                        {-1, 0},  {1, 0},  {0, -1}, {0, 1}};
    // Eight white copies, each one pixel off, form the halo; the coloured letter must follow them
    // or they would cover it.
    for (const auto& offset : kHalo) {
      canvas_->create_text(cx + offset[0], cy + offset[1], letter,
                           {.fill = "white", .font = font, .tags = {"move_label"}});
    }
    canvas_->create_text(cx, cy, letter,
                         {.fill = kLetterColor, .font = font, .tags = {"move_label"}});
  }
}

void FusekiBoardView::draw_notice(const QString& text) {
  const QStringList lines = text.split('\n');
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(11);
  const double line_height = QFontMetrics(font).lineSpacing();
  const double middle = kCanvasSize / 2.0;
  // Half the text height plus 14 pixels of padding: two lines give one line height plus 14 above
  // and below the middle.
  const double half_height = line_height * static_cast<double>(lines.size()) / 2.0 + 14;
  canvas_->create_rectangle(30, middle - half_height, kCanvasSize - 30, middle + half_height,
                            {.fill = "white", .outline = "#7f8c8d", .tags = {"board_notice"}});
  // Centre of the first line. With three lines it lies one line height above the middle, so the
  // second line falls exactly on it.
  double y = middle - line_height * (static_cast<double>(lines.size()) - 1) / 2.0;
  for (const QString& line : lines) {
    canvas_->create_text(middle, y, line,
                         {.fill = "#2c3e50", .font = font, .tags = {"board_notice"}});
    y += line_height;
  }
}

std::optional<fuseki::Move> FusekiBoardView::point_at(int px, int py) const {
  const std::optional<BoardPoint> point = renderer_.get_board_coordinates(px, py);
  if (!point) {
    return std::nullopt;
  }
  // The colour is a fixed filler, since a pixel has none; callers should read just x and y.
  return fuseki::Move{'B', point->x - 1, point->y - 1};
}

std::optional<QPointF> FusekiBoardView::pixel_of(int x, int y) const {
  return renderer_.get_canvas_coordinates(x + 1, y + 1);
}

bool FusekiBoardView::occupied(int x, int y) const {
  const Stone stone = board_.get_stone(x + 1, y + 1);
  return stone.is_black() || stone.is_white();
}

}  // namespace vemu
